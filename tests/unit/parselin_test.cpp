// Tests of module parselin: splitting a line in place into blank-separated
// and quoted words, and the signal for a line with too many words.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "suite.h"

using namespace suite;

namespace {

struct Case {
    const char *line;
    int maxwords;
    int ret;
    std::vector<std::string> words;
};

TEST(Parselin, WordsAndCounts)
{
    const Case cases[] = {
        {"", 3, 0, {}},
        {"   ", 3, 0, {}},
        {" \t\n\v\f\r", 3, 0, {}},
        {"a", 3, 1, {"a"}},
        {"a b c", 3, 3, {"a", "b", "c"}},
        {"a b c   ", 3, 3, {"a", "b", "c"}},
        {"a b c d", 3, 4, {"a", "b", "c"}},
        {"a b c d e f", 3, 4, {"a", "b", "c"}},
        {"  lead\tand\r\ntrail\n", 5, 3, {"lead", "and", "trail"}},
        {"12 -3.5 NA 1e4", 20, 4, {"12", "-3.5", "NA", "1e4"}},
        {"one 'two three' four", 5, 3, {"one", "two three", "four"}},
        {"one \"two three\" four", 5, 3, {"one", "two three", "four"}},
        {"ab'cd ef", 5, 2, {"ab'cd", "ef"}},
        {"ab\"cd", 5, 1, {"ab\"cd"}},
        {"x 'never closed here", 5, 2, {"x", "never closed here"}},
        {"\"never closed  ", 5, 1, {"never closed  "}},
        {"'a''b'", 5, 2, {"a", "b"}},
        {"'a'\"b\"", 5, 2, {"a", "b"}},
        {"'a'b c", 5, 3, {"a", "b", "c"}},
        {"'' x", 5, 2, {"", "x"}},
        {"''", 5, 1, {""}},
        {"\"it's\" 'say \"hi\"'", 5, 2, {"it's", "say \"hi\""}},
        {"'a b' c", 1, 2, {"a b"}},
        {"'a b'  ", 1, 1, {"a b"}},
    };
    for (const auto &c : cases) {
        std::vector<char> line(c.line, c.line + strlen(c.line) + 1);
        // One slot beyond maxwords holds a marker that must survive.
        std::vector<char *> words(c.maxwords + 1, nullptr);
        char marker;
        words[c.maxwords] = &marker;
        int ret = parselin(line.data(), words.data(), c.maxwords);
        ASSERT_EQ(ret, c.ret) << "line=[" << c.line << "]";
        EXPECT_EQ(words[c.maxwords], &marker) << "line=[" << c.line << "]";
        size_t stored = c.words.size();
        for (size_t i = 0; i < stored; i++) {
            ASSERT_NE(words[i], nullptr);
            // Every word lives inside the caller's line.
            EXPECT_TRUE(words[i] >= line.data() && words[i] < line.data() + line.size());
            EXPECT_EQ(std::string(words[i]), c.words[i]) << "line=[" << c.line << "] word " << i;
        }
        for (size_t i = stored; i < static_cast<size_t>(c.maxwords); i++)
            EXPECT_EQ(words[i], nullptr) << "line=[" << c.line << "] slot " << i;
    }
}

TEST(Parselin, RestOfAnOverfullLineIsLeftAsItWas)
{
    char line[] = "a b c  d";
    char *words[2];
    ASSERT_EQ(parselin(line, words, 2), 3);
    // Only the blank after the last stored word was cut.
    EXPECT_STREQ(line + 4, "c  d");
}

}  // namespace
