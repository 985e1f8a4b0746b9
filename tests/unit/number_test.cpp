// Tests of module number: the kind of a word (not a number, integer, real,
// real with exponent), the integer test, and the saturating conversion.
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>
#include <cstring>

#include <gtest/gtest.h>

#include "suite.h"

using namespace suite;

namespace {

struct KindCase {
    const char *word;
    int kind;
};

TEST(Number, NotNumbers)
{
    const KindCase cases[] = {
        {"", 0},       {"   ", 0},     {" \t\n\v\f\r", 0}, {"+", 0},     {"-", 0},
        {"+ 5", 0},    {"- 5", 0},     {".", 0},           {"+.", 0},    {"-.", 0},
        {"+-5", 0},    {"--5", 0},     {"5e", 0},          {"5e+", 0},   {"5E-", 0},
        {".e3", 0},    {"e3", 0},      {"5.0 x", 0},       {"5 5", 0},   {"1,000", 0},
        {"0x10", 0},   {"5-", 0},      {"5.5.5", 0},       {"1e5x", 0},  {"5e3.0", 0},
        {"1e 5", 0},   {"abc", 0},     {"5\xa0", 0},       {"\xa0" "5", 0}, {"NA", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(number(c.word), c.kind) << "word=[" << c.word << "]";
}

TEST(Number, Integers)
{
    const KindCase cases[] = {
        {"5", 1},    {"+5", 1},     {"-5", 1},   {"05", 1},     {"00", 1},
        {"\t7\n", 1}, {"5.", 1},    {"5.0", 1},  {".0", 1},     {"5.00 ", 1},
        {"-0", 1},   {"+.0", 1},    {"-5.000", 1}, {"0.", 1},   {"\r12\r", 1},
        {"99999999999999999999999999", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(number(c.word), c.kind) << "word=[" << c.word << "]";
}

TEST(Number, Reals)
{
    const KindCase cases[] = {
        {".5", 2},  {"+.5", 2},    {"5.05", 2},  {"-0.001", 2}, {"5.50", 2},
        {"0.10 ", 2}, {"5.001", 2},
        {"5e3", 3}, {"5E-3", 3},   {"5.e3", 3},  {"5.0e0", 3},  {".0e1", 3},
        {"1.5e+10", 3}, {"-2e-300", 3}, {" 1e5 ", 3}, {".5E5", 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(number(c.word), c.kind) << "word=[" << c.word << "]";
}

TEST(Number, WordIsOnlyRead)
{
    const char word[] = " 5.0 ";
    char copy[sizeof word];
    memcpy(copy, word, sizeof word);
    EXPECT_EQ(number(copy), 1);
    EXPECT_EQ(memcmp(copy, word, sizeof word), 0);
}

TEST(Wholenumber, OnlyIntegerKind)
{
    const KindCase cases[] = {
        {"5", 1}, {"5.0", 1}, {" -12 ", 1}, {"5.5", 0}, {"5e3", 0}, {"", 0}, {"x", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wholenumber(c.word), c.kind) << "word=[" << c.word << "]";
}

struct SatCase {
    const char *word;
    int value;
};

TEST(AtoiSat, ConvertsAndSaturates)
{
    const SatCase cases[] = {
        {"0", 0},
        {"42", 42},
        {" +42 ", 42},
        {"-17", -17},
        {"007", 7},
        {"5.0", 5},
        {"-0", 0},
        {"000000000000000000000001", 1},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999", INT_MAX},
        {"-2147483647", -INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"-99999999999999999999", INT_MIN},
    };
    for (const auto &c : cases)
        EXPECT_EQ(atoi_sat(c.word), c.value) << "word=[" << c.word << "]";
}

}  // namespace

// number_value must give exactly the double that atof gives, bit for bit,
// on every kind of word that number accepts: its fast path is only a
// shortcut.
TEST(NumberValue, SameDoubleAsAtof)
{
    std::vector<std::string> words = {
        "0", "-0", "+0", "0.0", "-0.0", "+.0", "5.", ".5", "-.5", "72.3", "0.1", "0.3",
        "123456789012345", "1234567890123456", "12345678901234567890", "0.000000000000000000001",
        "0.0000000000000000000001", "0.00000000000000000000001", "9007199254740993",
        "3.4028235e38", "1e-45", "4.9e-324", "1e999", " \t7.25 \n", "99999999999999999999",
        "1.7976931348623157", "0.30000000000000004", "100000000000000000000000",
    };
    // Random decimals of every length up to 25 digits, the point anywhere.
    unsigned state = 12345;
    auto next = [&state]() { return (state = state * 1103515245u + 12345u) >> 16; };
    for (int i = 0; i < 200000; i++) {
        std::string w;
        if (next() % 3 == 0)
            w += next() % 2 ? "-" : "+";
        int len = next() % 25 + 1;
        int point = next() % (len + 1);
        for (int k = 0; k < len; k++) {
            if (k == point)
                w += '.';
            w += static_cast<char>('0' + next() % 10);
        }
        words.push_back(w);
    }
    for (const auto &w : words) {
        ASSERT_NE(number(w.c_str()), NOT_NUMBER) << w;
        double fast = number_value(w.c_str()), slow = atof(w.c_str());
        EXPECT_EQ(std::memcmp(&fast, &slow, sizeof fast), 0) << w << ": " << fast << " vs " << slow;
    }
}
