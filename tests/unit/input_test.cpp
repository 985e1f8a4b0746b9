// Tests of module input: lines handed out whole or cut at the caller's
// buffer, skipped lines, bytes a caller scanned in place, wherever the
// reader's blocks end; a failed read told from the end of the input, and
// the message it ends a program with.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "suite.h"
#include "support.h"

using namespace suite;

namespace {

const size_t Blocksizes[] = {1, 2, 3, 7, 4096, INPUT_BLOCK};

struct Line {
    std::string text;
    int toolong;
};

// Lines into a fixed buffer: a line that does not fit comes back cut, with
// its rest left unread; this caller then skips the rest.
TEST(Input, LinesIntoABuffer)
{
    const std::string l9(9, 'a'), l10(10, 'b');
    struct Case {
        const char *what;
        std::string input;
        size_t bufsize;
        std::vector<Line> lines;
    } cases[] = {
        {"empty input", "", 10, {}},
        {"one line", "abc\n", 10, {{"abc", 0}}},
        {"last line without newline", "abc\nde", 10, {{"abc", 0}, {"de", 0}}},
        {"empty lines", "\n\nx\n", 10, {{"", 0}, {"", 0}, {"x", 0}}},
        {"a line that just fits", l9 + "\n" + "z\n", 10, {{l9, 0}, {"z", 0}}},
        {"a line that just fits, at the end", l9, 10, {{l9, 0}}},
        {"one character too many", l10 + "\nz\n", 10, {{l10.substr(0, 9), 1}, {"z", 0}}},
        {"too long, at the end", l10, 10, {{l10.substr(0, 9), 1}}},
        {"far too long", std::string(5000, 'c') + "\nz", 10,
         {{std::string(9, 'c'), 1}, {"z", 0}}},
        {"NUL bytes are counted", std::string("a\0b\n\0\n", 6), 10,
         {{std::string("a\0b", 3), 0}, {std::string("\0", 1), 0}}},
        {"carriage return kept", "dos\r\n", 10, {{"dos\r", 0}}},
        {"one-byte buffer", "\nx\n", 1, {{"", 0}, {"", 1}}},
    };
    for (const auto &c : cases) {
        for (size_t blocksize : Blocksizes) {
            InputOf src(c.input, blocksize);
            ASSERT_NE(src.file, nullptr);
            std::vector<char> buf(c.bufsize + 4, '#');
            std::vector<Line> got;
            int toolong = -1;
            ptrdiff_t len;
            while ((len = input_getline(&src.in, buf.data(), c.bufsize, &toolong)) >= 0) {
                ASSERT_LT(static_cast<size_t>(len), c.bufsize) << c.what;
                EXPECT_EQ(buf[len], '\0') << c.what;
                got.push_back({std::string(buf.data(), len), toolong});
                if (toolong) {
                    EXPECT_EQ(input_skip_line(&src.in), 1) << c.what;
                }
                ASSERT_LE(got.size(), c.lines.size() + 1) << c.what;
            }
            ASSERT_EQ(got.size(), c.lines.size()) << c.what << ", block " << blocksize;
            for (size_t i = 0; i < got.size(); i++) {
                EXPECT_EQ(got[i].text, c.lines[i].text) << c.what << ", block " << blocksize;
                EXPECT_EQ(got[i].toolong, c.lines[i].toolong) << c.what << ", block " << blocksize;
            }
            for (size_t i = c.bufsize; i < c.bufsize + 4; i++)
                EXPECT_EQ(buf[i], '#') << c.what << ": byte " << i << " overwritten";
            EXPECT_EQ(src.in.error, 0) << c.what;
        }
    }
}

// A caller that stops at a line too long must find its rest unread.
TEST(Input, RestOfALongLineStaysUnread)
{
    InputOf src("abcdefgh\n", 3);
    ASSERT_NE(src.file, nullptr);
    char buf[4];
    int toolong;
    ASSERT_EQ(input_getline(&src.in, buf, sizeof buf, &toolong), 3);
    EXPECT_EQ(toolong, 1);
    EXPECT_EQ(input_peek(&src.in), 'd');
}

// A caller that scans the waiting bytes in place takes what it scanned with
// input_take, wherever the blocks end; the reading routines go on after it.
TEST(Input, BytesTakenInPlace)
{
    for (size_t blocksize : Blocksizes) {
        InputOf src("head|rest of line\nnext\n", blocksize);
        ASSERT_NE(src.file, nullptr);
        std::string scanned;
        while (input_fill(&src.in)) {
            size_t avail = static_cast<size_t>(src.in.end - src.in.next);
            const char *bar = static_cast<const char *>(std::memchr(src.in.next, '|', avail));
            size_t n = bar ? static_cast<size_t>(bar - src.in.next) + 1 : avail;
            scanned.append(src.in.next, n);
            input_take(&src.in, n);
            if (bar)
                break;
        }
        EXPECT_EQ(scanned, "head|") << "block " << blocksize;
        EXPECT_EQ(input_peek(&src.in), 'r') << "block " << blocksize;
        char buf[32];
        int toolong;
        ASSERT_EQ(input_getline(&src.in, buf, sizeof buf, &toolong), 12) << "block " << blocksize;
        EXPECT_STREQ(buf, "rest of line");
        ASSERT_EQ(input_getline(&src.in, buf, sizeof buf, &toolong), 4) << "block " << blocksize;
        EXPECT_STREQ(buf, "next");
        EXPECT_EQ(input_getline(&src.in, buf, sizeof buf, &toolong), -1) << "block " << blocksize;
    }
}

// Lines of any length into a growing heap block, and the same lines skipped.
TEST(Input, WholeLinesAndSkippedLines)
{
    const std::string big(20000, 'q');
    const std::string nuls("\0x\0", 3);
    struct Case {
        const char *what;
        std::string input;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty input", "", {}},
        {"short lines", "a\nbc\n", {"a", "bc"}},
        {"last line without newline", "a\nbc", {"a", "bc"}},
        {"empty lines", "\n\n", {"", ""}},
        {"a long line among short ones", "x\n" + big + "\ny", {"x", big, "y"}},
        {"a long line at the end", big, {big}},
        {"NUL bytes", nuls + "\n" + nuls, {nuls, nuls}},
    };
    for (const auto &c : cases) {
        for (size_t blocksize : Blocksizes) {
            InputOf src(c.input, blocksize);
            ASSERT_NE(src.file, nullptr);
            std::vector<std::string> got;
            char *line = nullptr;
            size_t room = 0;
            ptrdiff_t len;
            while ((len = input_line(&src.in, &line, &room)) >= 0) {
                ASSERT_GT(room, static_cast<size_t>(len));
                EXPECT_EQ(line[len], '\0');
                got.emplace_back(line, len);
                ASSERT_LE(got.size(), c.lines.size()) << c.what;
            }
            free(line);
            EXPECT_EQ(len, -1) << c.what;
            EXPECT_EQ(got, c.lines) << c.what << ", block " << blocksize;

            InputOf again(c.input, blocksize);
            size_t skipped = 0;
            while (input_skip_line(&again.in))
                skipped++;
            EXPECT_EQ(skipped, c.lines.size()) << c.what << ", block " << blocksize;
            EXPECT_EQ(input_peek(&again.in), -1) << c.what;
            EXPECT_EQ(again.in.error, 0) << c.what;
        }
    }
}

// A program that stops early reads little more than it used: the reads
// start small and grow with what was read, never beyond the block.
TEST(Input, ReadsGrowWithWhatWasRead)
{
    std::string input;
    for (int i = 0; input.size() < 3 * INPUT_BLOCK; i++)
        input += std::to_string(i) + "\n";
    InputOf src(input, INPUT_BLOCK);
    ASSERT_NE(src.file, nullptr);
    int lines = 0;
    while (input_skip_line(&src.in)) {
        lines++;
        size_t used = src.in.total - static_cast<size_t>(src.in.end - src.in.next);
        ASSERT_LE(src.in.total, used + INPUT_FIRST_READ + used / 8) << "after line " << lines;
        ASSERT_LE(static_cast<size_t>(src.in.end - src.in.block), INPUT_BLOCK);
    }
    EXPECT_EQ(src.in.total, input.size());
}

// A failed read is no end of the input: the routines stop as at the end,
// drop a line the failure cut short, set the error, and read no more.
TEST(Input, FailedReads)
{
    enum Source { DIRECTORY, CLOSED, AFTER_BYTES };
    struct Case {
        const char *what;
        Source source;
        std::string before;    // delivered before the failure
        size_t blocksize;
        int error;
        std::vector<std::string> lines;   // whole lines handed out before it
    } cases[] = {
        {"a directory", DIRECTORY, "", 64, EISDIR, {}},
        {"a closed descriptor", CLOSED, "", 64, EBADF, {}},
        {"failure at the first read", AFTER_BYTES, "", 64, ECONNRESET, {}},
        {"failure inside a line", AFTER_BYTES, "one\ntw", 64, ECONNRESET, {"one"}},
        {"failure inside a line, small blocks", AFTER_BYTES, "one\ntw", 2, ECONNRESET, {"one"}},
        {"failure after a newline", AFTER_BYTES, "one\ntwo\n", 3, ECONNRESET, {"one", "two"}},
    };
    enum Routine { GETLINE, LINE, SKIP };
    for (const auto &c : cases) {
        for (Routine routine : {GETLINE, LINE, SKIP}) {
            int fd = -1;
            if (c.source == DIRECTORY)
                fd = open("/", O_RDONLY);
            else if (c.source == CLOSED)
                fd = INT_MAX;   // no such descriptor
            else
                fd = failing_descriptor(c.before);
            ASSERT_NE(fd, -1) << c.what;
            std::vector<char> block(c.blocksize);
            Input in;
            input_open(&in, fd, block.data(), block.size());
            std::vector<std::string> got;
            char buf[64];
            int toolong;
            char *line = nullptr;
            size_t room = 0;
            size_t skipped = 0;
            for (;;) {
                ptrdiff_t len = -1;
                if (routine == GETLINE)
                    len = input_getline(&in, buf, sizeof buf, &toolong);
                else if (routine == LINE)
                    len = input_line(&in, &line, &room);
                else
                    len = input_skip_line(&in) ? 0 : -1;
                if (len < 0)
                    break;
                got.emplace_back(routine == GETLINE ? buf : line, len);
                skipped++;
            }
            free(line);
            if (routine == SKIP)
                EXPECT_EQ(skipped, c.lines.size()) << c.what;
            else
                EXPECT_EQ(got, c.lines) << c.what << ", routine " << routine;
            EXPECT_EQ(in.error, c.error) << c.what << ", routine " << routine;
            // The failure is final, though the descriptor would now say "end".
            EXPECT_EQ(input_peek(&in), -1) << c.what;
            EXPECT_EQ(in.error, c.error) << c.what;
            if (c.source != CLOSED)
                close(fd);
        }
    }
}

TEST(Input, CheckEndsTheProgramOnlyAfterAFailedRead)
{
    Argv0 = "prog";
    InputOf fine("a\n", 64);
    ASSERT_NE(fine.file, nullptr);
    while (input_skip_line(&fine.in))
        ;
    input_check(&fine.in);   // returns: the input simply ended

    int fd = open("/", O_RDONLY);
    ASSERT_GE(fd, 0);
    char block[16];
    Input dir;
    input_open(&dir, fd, block, sizeof block);
    EXPECT_EQ(input_peek(&dir), -1);
    EXPECT_EXIT(input_check(&dir), testing::ExitedWithCode(1),
                "^prog: cannot read standard input: Is a directory\n$");
    close(fd);
}

}  // namespace

// A byte-order mark is skipped only when all three of its bytes lead the
// input, also when a pipe hands them over one at a time; any other start,
// a part of the mark included, is left for the reader.
TEST(Input, ByteOrderMarkSkipped)
{
    struct Case {
        std::string text;
        int skipped;
        std::string rest;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBF" "12 10\n", 1, "12 10\n"},
        {"\xEF\xBB\xBF", 1, ""},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" "x", 1, "\xEF\xBB\xBF" "x"},
        {"\xEF\xBBx", 0, "\xEF\xBBx"},
        {"\xEF\xBB", 0, "\xEF\xBB"},
        {"\xEF", 0, "\xEF"},
        {"x\xEF\xBB\xBF", 0, "x\xEF\xBB\xBF"},
        {"", 0, ""},
    };
    for (const Case &c : cases) {
        for (bool piecewise : {false, true}) {
            int fd[2];
            ASSERT_EQ(pipe(fd), 0);
            // One byte at a time from a child, so that reads see a part of the mark.
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(fd[0]);
                for (size_t i = 0; i < c.text.size(); i++) {
                    if (write(fd[1], &c.text[i], piecewise ? 1 : c.text.size() - i) < 0)
                        _exit(1);
                    if (!piecewise)
                        break;
                    usleep(2000);
                }
                _exit(0);
            }
            close(fd[1]);
            char block[4096];
            Input in;
            input_open(&in, fd[0], block, sizeof block);
            EXPECT_EQ(input_skip_bom(&in), c.skipped) << c.text << " piecewise " << piecewise;
            std::string rest;
            int b;
            while ((b = input_peek(&in)) >= 0) {
                rest += static_cast<char>(b);
                input_take(&in, 1);
            }
            EXPECT_EQ(rest, c.rest) << c.text << " piecewise " << piecewise;
            close(fd[0]);
            int status;
            waitpid(child, &status, 0);
        }
    }
}
