// Tests of module getword: words read straight from a stream, every blank
// alike, the end of the stream, and words longer than the caller's buffer.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "suite.h"
#include "support.h"

using namespace suite;

namespace {

// A stream over a copy of the given bytes (which may hold anything).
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
    for (const auto &c : cases) {
        FILE *fp = stream_of(c.input);
        ASSERT_NE(fp, nullptr);
        // The buffer is followed by guard bytes that must stay untouched.
        std::vector<char> mem(c.bufsize + 4, '#');
        char *buf = mem.data();
        size_t n = 0;
        int toolong = -1;
        char *end;
        while ((end = getword(buf, c.bufsize, fp, &toolong)) != nullptr) {
            ASSERT_LT(n, c.words.size()) << c.what << ": extra word [" << buf << "]";
            EXPECT_EQ(std::string(buf), c.words[n].text) << c.what << " word " << n;
            EXPECT_EQ(end, buf + strlen(buf)) << c.what << " word " << n;
            EXPECT_EQ(toolong, c.words[n].toolong) << c.what << " word " << n;
            n++;
        }
        EXPECT_EQ(n, c.words.size()) << c.what;
        for (int i = c.bufsize; i < c.bufsize + 4; i++)
            EXPECT_EQ(mem[i], '#') << c.what << ": byte " << i << " overwritten";
        // Once at the end, the end is reported again.
        EXPECT_EQ(getword(buf, c.bufsize, fp, &toolong), nullptr) << c.what;
        fclose(fp);
    }
}

TEST(Getword, DropsOnlyTheBlankThatEndsTheWord)
{
    FILE *fp = stream_of("ab\n\ncd");
    ASSERT_NE(fp, nullptr);
    char buf[10];
    int toolong;
    ASSERT_NE(getword(buf, sizeof buf, fp, &toolong), nullptr);
    EXPECT_STREQ(buf, "ab");
    EXPECT_EQ(getc(fp), '\n');
    EXPECT_EQ(getc(fp), 'c');
    fclose(fp);
}

TEST(Getword, LongWordLeavesTheStreamAtTheNextWord)
{
    const std::string longword(5000, 'z');
    FILE *fp = stream_of(longword + " tail");
    ASSERT_NE(fp, nullptr);
    char buf[50];
    int toolong = 0;
    ASSERT_NE(getword(buf, sizeof buf, fp, &toolong), nullptr);
    EXPECT_EQ(toolong, 1);
    EXPECT_EQ(std::string(buf), std::string(49, 'z'));
    EXPECT_EQ(ftell(fp), 5001L);
    fclose(fp);
}

}  // namespace
