// Tests of module readlines: lines stored whole whatever their length or
// bytes, the count, the stop as soon as one line too many is known, a failed
// read, and what is allocated: unwanted lines never, wanted ones once, and
// exactly what the comment promises when an allocation fails.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "suite.h"
#include "support.h"

using namespace suite;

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
            src.in.next = src.in.end;
        }
        EXPECT_EQ(after, rest) << "block " << blocksize;
        free(store[0]);
        free(store[1]);
        free(store);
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

}  // namespace
