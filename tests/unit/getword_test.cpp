// Tests of module getword: words read straight from the input reader, every
// blank alike, the end of the input, words longer than the caller's buffer,
// and words that straddle the reader's blocks or a failed read.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "suite.h"
#include "support.h"

using namespace suite;

namespace {

struct Word {
    std::string text;
    int toolong;
};

struct Case {
    const char *what;
    std::string input;
    int bufsize;
    std::vector<Word> words;   // every word until the end of the stream
};

TEST(Getword, WordStreams)
{
    const Case cases[] = {
        {"empty stream", "", 10, {}},
        {"only blanks", " \n\t\n\r\n\v\f  \n", 10, {}},
        {"one word with newline", "alpha\n", 10, {{"alpha", 0}}},
        {"last word without newline", "alpha beta", 10, {{"alpha", 0}, {"beta", 0}}},
        {"leading and repeated blanks", "\n\n  a   b\t\t c\n\n", 10,
         {{"a", 0}, {"b", 0}, {"c", 0}}},
        {"carriage-return line ends", "1 2\r\n3 4\r\n", 10,
         {{"1", 0}, {"2", 0}, {"3", 0}, {"4", 0}}},
        {"every blank separates", "a\tb\nc\vd\fe\rf g", 10,
         {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"e", 0}, {"f", 0}, {"g", 0}}},
        {"bytes beyond 7 bits belong to words", "\xe9t\xe9 \xa0x", 10,
         {{"\xe9t\xe9", 0}, {"\xa0x", 0}}},
        {"punctuation and quotes belong to words", "'a b' -1.5e3,NA", 10,
         {{"'a", 0}, {"b'", 0}, {"-1.5e3,NA", 0}}},
        {"word filling the buffer exactly", "abcd efghi", 5,
         {{"abcd", 0}, {"efgh", 1}}},
        {"long word consumed whole", "abcdefgh next\n", 5,
         {{"abcd", 1}, {"next", 0}}},
        {"long word at end of stream", "xy abcdefghij", 5,
         {{"xy", 0}, {"abcd", 1}}},
        {"flag cleared after a long word", "abcdefgh a abcde", 5,
         {{"abcd", 1}, {"a", 0}, {"abcd", 1}}},
        {"one-byte buffer holds nothing", "ab c", 1, {{"", 1}, {"", 1}}},
    };
    // Each table row again with blocks that end inside and between words.
    const size_t blocksizes[] = {1, 2, 3, 7, INPUT_BLOCK};
    for (const auto &c : cases) {
        for (size_t blocksize : blocksizes) {
            InputOf src(c.input, blocksize);
            ASSERT_NE(src.file, nullptr);
            // The buffer is followed by guard bytes that must stay untouched.
            std::vector<char> mem(c.bufsize + 4, '#');
            char *buf = mem.data();
            size_t n = 0;
            int toolong = -1;
            char *end;
            while ((end = getword(buf, c.bufsize, &src.in, &toolong)) != nullptr) {
                ASSERT_LT(n, c.words.size())
                    << c.what << ", block " << blocksize << ": extra word [" << buf << "]";
                EXPECT_EQ(std::string(buf), c.words[n].text)
                    << c.what << ", block " << blocksize << ", word " << n;
                EXPECT_EQ(end, buf + strlen(buf)) << c.what << " word " << n;
                EXPECT_EQ(toolong, c.words[n].toolong)
                    << c.what << ", block " << blocksize << ", word " << n;
                n++;
            }
            EXPECT_EQ(n, c.words.size()) << c.what << ", block " << blocksize;
            EXPECT_EQ(src.in.error, 0) << c.what;
            for (int i = c.bufsize; i < c.bufsize + 4; i++)
                EXPECT_EQ(mem[i], '#') << c.what << ": byte " << i << " overwritten";
            // Once at the end, the end is reported again.
            EXPECT_EQ(getword(buf, c.bufsize, &src.in, &toolong), nullptr) << c.what;
        }
    }
}

TEST(Getword, DropsOnlyTheBlankThatEndsTheWord)
{
    InputOf src("ab\n\ncd", 64);
    ASSERT_NE(src.file, nullptr);
    char buf[10];
    int toolong;
    ASSERT_NE(getword(buf, sizeof buf, &src.in, &toolong), nullptr);
    EXPECT_STREQ(buf, "ab");
    EXPECT_EQ(input_peek(&src.in), '\n');
    ASSERT_NE(getword(buf, sizeof buf, &src.in, &toolong), nullptr);
    EXPECT_STREQ(buf, "cd");
}

TEST(Getword, LongWordLeavesTheInputAtTheNextWord)
{
    const std::string longword(5000, 'z');
    for (size_t blocksize : {size_t(7), size_t(4096), INPUT_BLOCK}) {
        InputOf src(longword + " tail", blocksize);
        ASSERT_NE(src.file, nullptr);
        char buf[50];
        int toolong = 0;
        ASSERT_NE(getword(buf, sizeof buf, &src.in, &toolong), nullptr);
        EXPECT_EQ(toolong, 1);
        EXPECT_EQ(std::string(buf), std::string(49, 'z'));
        EXPECT_EQ(input_peek(&src.in), 't') << "block " << blocksize;
    }
}

// A read that fails in the middle of a word must not hand out the part of
// the word read before it, nor take the failure for the end of the input.
TEST(Getword, FailedReadIsNotTheEndOfTheInput)
{
    struct Case {
        const char *what;
        std::string before;                 // bytes delivered before the failure
        size_t blocksize;
        std::vector<std::string> words;     // the words handed out before it
    } cases[] = {
        {"failure at the first read", "", 8, {}},
        {"failure inside a word", "12 345", 8, {"12"}},
        {"failure inside a word at a block's end", "12 345", 3, {"12"}},
        {"failure after a blank", "12 345 ", 8, {"12", "345"}},
    };
    for (const auto &c : cases) {
        int fd = failing_descriptor(c.before);
        ASSERT_GE(fd, 0) << c.what;
        std::vector<char> block(c.blocksize);
        Input in;
        input_open(&in, fd, block.data(), block.size());
        std::vector<std::string> got;
        char buf[20];
        int toolong;
        while (getword(buf, sizeof buf, &in, &toolong) != nullptr)
            got.push_back(buf);
        EXPECT_EQ(got, c.words) << c.what;
        EXPECT_EQ(in.error, ECONNRESET) << c.what;
        // The failure is final: nothing is read after it.
        EXPECT_EQ(getword(buf, sizeof buf, &in, &toolong), nullptr) << c.what;
        EXPECT_EQ(in.error, ECONNRESET) << c.what;
        close(fd);
    }
}

}  // namespace
