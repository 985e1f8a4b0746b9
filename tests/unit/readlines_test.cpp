// Tests of module readlines: lines stored whole whatever their length or
// bytes, the count, the stop as soon as one line too many is known, a failed
// read, and what is allocated: unwanted lines never, wanted ones once, and
// exactly what the comment promises when an allocation fails.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "suite.h"
#include "support.h"

using namespace suite;

// This test is linked with --wrap for malloc, calloc, realloc and free: the
// library's allocations (and this file's) come here first, so that the
// test can watch how much the line store holds and make one allocation fail.
extern "C" {
void *__real_malloc(size_t size);
void *__real_calloc(size_t count, size_t size);
void *__real_realloc(void *p, size_t size);
void __real_free(void *p);
}

namespace {

struct Watch {
    bool on = false;
    int calls = 0;        // allocations since the watch began
    int fail_at = 0;      // this allocation (1 = the first) fails; 0: none
    bool failed = false;
    bool failed_shrink = false;   // the failed one would only have shrunk a block
    size_t live = 0;      // bytes held in blocks allocated under the watch
    size_t peak = 0;
} W;

void watch(int fail_at)
{
    W = Watch();
    W.on = true;
    W.fail_at = fail_at;
}

bool fails_now(bool shrink)
{
    if (!W.on)
        return false;
    if (++W.calls != W.fail_at)
        return false;
    W.failed = true;
    W.failed_shrink = shrink;
    return true;
}

void held(void *p, long change)
{
    if (!W.on || p == nullptr)
        return;
    W.live += change;
    if (W.live > W.peak)
        W.peak = W.live;
}

}  // namespace

extern "C" void *__wrap_malloc(size_t size)
{
    if (fails_now(false))
        return nullptr;
    void *p = __real_malloc(size);
    held(p, p ? static_cast<long>(malloc_usable_size(p)) : 0);
    return p;
}

extern "C" void *__wrap_calloc(size_t count, size_t size)
{
    if (fails_now(false))
        return nullptr;
    void *p = __real_calloc(count, size);
    held(p, p ? static_cast<long>(malloc_usable_size(p)) : 0);
    return p;
}

extern "C" void *__wrap_realloc(void *old, size_t size)
{
    size_t before = old ? malloc_usable_size(old) : 0;
    if (fails_now(old != nullptr && size <= before))
        return nullptr;
    void *p = __real_realloc(old, size);
    if (p)
        held(p, static_cast<long>(malloc_usable_size(p)) - static_cast<long>(before));
    return p;
}

extern "C" void __wrap_free(void *p)
{
    if (p)
        held(p, -static_cast<long>(malloc_usable_size(p)));
    __real_free(p);
}

namespace {

// One call of readlines, its store copied out and freed.
struct Result {
    int ret;
    std::vector<std::string> lines;   // built from the stored lengths
    std::vector<std::string> cstrs;   // the same lines read up to their NUL
};

Result read_all(Input *in, int maxlines)
{
    char **store = nullptr;
    size_t *lengths = nullptr;
    Result r;
    r.ret = readlines(&store, maxlines, in, &lengths);
    int stored = r.ret > maxlines ? maxlines : r.ret;
    for (int i = 0; i < stored; i++) {
        r.lines.emplace_back(store[i], lengths[i]);
        r.cstrs.emplace_back(store[i]);
        free(store[i]);
    }
    free(store);
    free(lengths);
    return r;
}

struct Case {
    const char *what;
    std::string input;
    int maxlines;
    int ret;
    std::vector<std::string> lines;
};

TEST(Readlines, CountsAndContents)
{
    const std::string l510(510, 'a'), l511(511, 'b'), l512(512, 'c'), l600(600, 'd');
    const Case cases[] = {
        {"empty stream", "", 3, 0, {}},
        {"fewer lines", "one\ntwo\n", 3, 2, {"one", "two"}},
        {"exactly full", "one\ntwo\nthree\n", 3, 3, {"one", "two", "three"}},
        {"one line too many", "one\ntwo\nthree\nfour\n", 3, 4, {"one", "two", "three"}},
        {"many lines too many", "1\n2\n3\n4\n5\n6\n", 3, 4, {"1", "2", "3"}},
        {"extra empty line counts", "one\ntwo\nthree\n\n", 3, 4, {"one", "two", "three"}},
        {"last line without newline", "one\ntwo", 3, 2, {"one", "two"}},
        {"full, last without newline", "1\n2\n3", 3, 3, {"1", "2", "3"}},
        {"empty lines", "\n\nx\n", 5, 3, {"", "", "x"}},
        {"blanks kept", "  a b \t\n", 5, 1, {"  a b \t"}},
        {"only the newline removed", "dos\r\n", 5, 1, {"dos\r"}},
        {"no room at all", "x\n", 0, 1, {}},
        {"no room, nothing to read", "", 0, 0, {}},
        {"line of 510", l510 + "\n", 5, 1, {l510}},
        {"line of 511", l511 + "\nnext\n", 5, 2, {l511, "next"}},
        {"line of 512", l512 + "\n", 5, 1, {l512}},
        {"line of 600", l600 + "\nnext\n", 5, 2, {l600, "next"}},
        {"line of 600 without newline", l600, 5, 1, {l600}},
        {"long line beyond the store", "a\n" + l600 + "\n", 1, 2, {"a"}},
    };
    // Each row again with blocks that end inside lines and at newlines.
    const size_t blocksizes[] = {1, 2, 5, 512, INPUT_BLOCK};
    for (const auto &c : cases) {
        for (size_t blocksize : blocksizes) {
            InputOf src(c.input, blocksize);
            ASSERT_NE(src.file, nullptr);
            Result r = read_all(&src.in, c.maxlines);
            EXPECT_EQ(r.ret, c.ret) << c.what << ", block " << blocksize;
            EXPECT_EQ(r.lines, c.lines) << c.what << ", block " << blocksize;
            EXPECT_EQ(r.cstrs, c.lines) << c.what;   // each ends with a NUL
            EXPECT_EQ(src.in.error, 0) << c.what;
        }
    }
}

TEST(Readlines, NulBytesKeepTheirLength)
{
    const std::string input("ab\0cd\n\0\nx\0\n", 11);
    InputOf src(input, 3);
    ASSERT_NE(src.file, nullptr);
    Result r = read_all(&src.in, 5);
    ASSERT_EQ(r.ret, 3);
    const std::vector<std::string> want = {std::string("ab\0cd", 5), std::string("\0", 1),
                                           std::string("x\0", 2)};
    EXPECT_EQ(r.lines, want);
}

TEST(Readlines, LengthsAreOptional)
{
    InputOf src("one\ntwo\n", 64);
    ASSERT_NE(src.file, nullptr);
    char **store = nullptr;
    ASSERT_EQ(readlines(&store, 4, &src.in), 2);
    EXPECT_STREQ(store[0], "one");
    EXPECT_STREQ(store[1], "two");
    free(store[0]);
    free(store[1]);
    free(store);
}

// Only the existence of the extra line is established: the input is left at
// its start, so nothing of it (nor after it) is consumed.
TEST(Readlines, ExtraLineIsLeftUnread)
{
    const std::string rest = "EXTRA " + std::string(700, 'e') + "\nmore\n";
    const std::string input = "l1\nl2\n" + rest;
    for (size_t blocksize : {size_t(1), size_t(6), size_t(7), INPUT_BLOCK}) {
        InputOf src(input, blocksize);
        ASSERT_NE(src.file, nullptr);
        char **store = nullptr;
        ASSERT_EQ(readlines(&store, 2, &src.in), 3);
        std::string after;
        while (input_fill(&src.in)) {
            after.append(src.in.next, src.in.end);
            input_take(&src.in, static_cast<size_t>(src.in.end - src.in.next));
        }
        EXPECT_EQ(after, rest) << "block " << blocksize;
        free(store[0]);
        free(store[1]);
        free(store);
    }
}

// Without the probe nothing is read after line maxlines: over a pipe whose
// writer is still there but has nothing more to say (non-blocking, so a
// read would fail with EAGAIN instead of waiting), the lines come back at
// once and no read fails; the probe does read, and that read fails.
TEST(Readlines, WithoutTheProbeNothingIsReadAfterTheLastLine)
{
    for (bool probe : {false, true}) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_EQ(write(fds[1], "a\nb\n", 4), 4);
        ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
        static char block[64];
        Input in;
        input_open(&in, fds[0], block, sizeof block);
        char **store = nullptr;
        size_t *lengths = nullptr;
        int ret = readlines(&store, 2, &in, &lengths, nullptr, probe);
        EXPECT_EQ(ret, 2) << "probe " << probe;
        EXPECT_EQ(in.error, probe ? EAGAIN : 0) << "probe " << probe;
        EXPECT_STREQ(store[1], "b");
        free(store[0]);
        free(store[1]);
        free(store);
        free(lengths);
        close(fds[0]);
        close(fds[1]);
    }
}

// A stale error number from some earlier call must not turn the end of the
// stream into an out-of-storage failure.
TEST(Readlines, EndOfStreamIsNotAnErrorWhateverErrnoHeld)
{
    InputOf src("a\nb\n", 64);
    ASSERT_NE(src.file, nullptr);
    errno = ENOMEM;
    Result r = read_all(&src.in, 5);
    EXPECT_EQ(r.ret, 2);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"a", "b"}));
}

// Only the wanted lines are stored; the others are still counted, so the
// line numbers stay right, and their entries stay null.
TEST(Readlines, OnlyWantedLinesAreStored)
{
    struct Case {
        const char *what;
        std::string input;
        int maxlines;
        std::vector<char> wanted;
        int ret;
        std::vector<const char *> stored;   // null where nothing is stored
    } cases[] = {
        {"every other line", "a\nb\nc\nd\n", 4, {1, 0, 1, 0}, 4, {"a", nullptr, "c", nullptr}},
        {"only the last", "a\nb\nc\n", 3, {0, 0, 1}, 3, {nullptr, nullptr, "c"}},
        {"stream shorter than the store", "a\nb\n", 4, {0, 1, 0, 1}, 2, {nullptr, "b"}},
        {"one line too many", "a\nb\nc\n", 2, {0, 1}, 3, {nullptr, "b"}},
        {"none wanted", "a\nb\n", 2, {0, 0}, 2, {nullptr, nullptr}},
    };
    for (const auto &c : cases) {
        InputOf src(c.input, 1);
        ASSERT_NE(src.file, nullptr);
        char **store = nullptr;
        size_t *lengths = nullptr;
        EXPECT_EQ(readlines(&store, c.maxlines, &src.in, &lengths, c.wanted.data()), c.ret)
            << c.what;
        for (size_t i = 0; i < c.stored.size(); i++) {
            if (c.stored[i] == nullptr) {
                EXPECT_EQ(store[i], nullptr) << c.what << " line " << i + 1;
                EXPECT_EQ(lengths[i], 0u) << c.what << " line " << i + 1;
            } else {
                ASSERT_NE(store[i], nullptr) << c.what << " line " << i + 1;
                EXPECT_EQ(std::string(store[i], lengths[i]), c.stored[i]) << c.what;
            }
            free(store[i]);
        }
        free(store);
        free(lengths);
    }
}

// A failed read ends the lines without being taken for the end: the lines
// before it are kept, a line it cut short is not, and the error is set.
TEST(Readlines, FailedReadIsNotTheEnd)
{
    struct Case {
        const char *what;
        std::string before;
        size_t blocksize;
        int maxlines;
        std::vector<char> wanted;   // empty: every line
        int ret;
        std::vector<std::string> lines;
    } cases[] = {
        {"at the first read", "", 64, 3, {}, 0, {}},
        {"inside a stored line", "one\ntw", 64, 3, {}, 1, {"one"}},
        {"inside a skipped line", "one\ntw", 2, 3, {1, 0, 1}, 1, {"one"}},
        {"after a newline", "one\ntwo\n", 3, 3, {}, 2, {"one", "two"}},
        {"while looking for one line more", "one\n", 64, 1, {}, 1, {"one"}},
    };
    for (const auto &c : cases) {
        int fd = failing_descriptor(c.before);
        ASSERT_GE(fd, 0) << c.what;
        std::vector<char> block(c.blocksize);
        Input in;
        input_open(&in, fd, block.data(), block.size());
        char **store = nullptr;
        size_t *lengths = nullptr;
        int ret = readlines(&store, c.maxlines, &in, &lengths,
                            c.wanted.empty() ? nullptr : c.wanted.data());
        EXPECT_EQ(ret, c.ret) << c.what;
        EXPECT_EQ(in.error, ECONNRESET) << c.what;
        std::vector<std::string> got;
        for (int i = 0; i < c.maxlines; i++) {
            if (store[i])
                got.emplace_back(store[i], lengths[i]);
            free(store[i]);
        }
        EXPECT_EQ(got, c.lines) << c.what;
        free(store);
        free(lengths);
        close(fd);
    }
}

// A line nobody asked for is read past in pieces and never held; a wanted
// line is held once, in a block at most half as large again as the line.
TEST(Readlines, HoldsOnlyTheWantedLinesOnce)
{
    const size_t huge = 4 << 20;
    const std::string line(huge, 'h');
    struct Case {
        const char *what;
        std::vector<char> wanted;
        size_t most_held;   // bytes held at the peak, at most
        size_t least_held;  // and at least (the wanted data itself)
    } cases[] = {
        {"the huge line not wanted", {1, 0, 1}, 4096, 4},
        {"the huge line wanted", {0, 1, 0}, huge + huge / 2 + 4096, huge + 1},
    };
    for (const auto &c : cases) {
        for (size_t blocksize : {size_t(1) << 16, INPUT_BLOCK}) {
            InputOf src("a\n" + line + "\nb\n", blocksize);
            ASSERT_NE(src.file, nullptr);
            char **store = nullptr;
            size_t *lengths = nullptr;
            watch(0);
            int ret = readlines(&store, 3, &src.in, &lengths, c.wanted.data());
            W.on = false;
            EXPECT_EQ(ret, 3) << c.what;
            EXPECT_LE(W.peak, c.most_held) << c.what << ", block " << blocksize;
            EXPECT_GE(W.peak, c.least_held) << c.what << ", block " << blocksize;
            for (int i = 0; i < 3; i++) {
                if (c.wanted[i]) {
                    ASSERT_NE(store[i], nullptr) << c.what;
                    EXPECT_EQ(lengths[i], i == 1 ? huge : 1) << c.what;
                } else {
                    EXPECT_EQ(store[i], nullptr) << c.what;
                }
                free(store[i]);
            }
            free(store);
            free(lengths);
        }
    }
}

// Whichever allocation fails, readlines returns -1 with *store and *lengths
// set (null, or holding the lines stored before, the rest null), or, when
// only the trimming of a grown block failed, the whole answer.
TEST(Readlines, AllocationFailures)
{
    const std::string longline(3000, 'L');
    const std::string input = "ab\n" + longline + "\n\ncd\nextra\n";
    const std::vector<std::string> want = {"ab", longline, "", "cd"};
    for (bool with_lengths : {true, false}) {
        int fail_at = 1;
        for (;; fail_at++) {
            InputOf src(input, 64);
            ASSERT_NE(src.file, nullptr);
            char **store = reinterpret_cast<char **>(&src);   // must be overwritten
            size_t *lengths = reinterpret_cast<size_t *>(&src);
            watch(fail_at);
            int ret = readlines(&store, 4, &src.in, with_lengths ? &lengths : nullptr);
            W.on = false;
            if (!W.failed) {
                EXPECT_EQ(ret, 5);
                for (int i = 0; i < 4; i++)
                    free(store[i]);
                free(store);
                if (with_lengths)
                    free(lengths);
                break;
            }
            std::string at = "allocation " + std::to_string(fail_at) +
                             (with_lengths ? " with lengths" : " without lengths");
            if (W.failed_shrink) {
                EXPECT_EQ(ret, 5) << at;
            } else {
                EXPECT_EQ(ret, -1) << at;
            }
            EXPECT_EQ(store == nullptr, fail_at == 1) << at;
            if (with_lengths) {
                EXPECT_EQ(lengths == nullptr, fail_at <= 2) << at;
            }
            if (store == nullptr) {
                if (with_lengths)
                    free(lengths);
                continue;
            }
            // Stored lines are whole and come first; the rest stay null.
            bool gap = false;
            for (int i = 0; i < 4; i++) {
                if (store[i] == nullptr) {
                    gap = true;
                    continue;
                }
                EXPECT_FALSE(gap) << at << ": line " << i + 1 << " after a missing one";
                EXPECT_EQ(std::string(store[i]), want[i]) << at;
                if (with_lengths && lengths) {
                    EXPECT_EQ(lengths[i], want[i].size()) << at;
                }
                free(store[i]);
            }
            EXPECT_EQ(gap, ret == -1) << at;
            free(store);
            if (with_lengths)
                free(lengths);
        }
        // The store, the lengths, four lines and the growth of the long one.
        EXPECT_GE(fail_at, with_lengths ? 7 : 6);
    }
}

}  // namespace
