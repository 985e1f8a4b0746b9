// Tests of module number: the kind of a word (not a number, integer, real,
// real with exponent), the integer test, the saturating conversion, and the
// value of a word against strtod's (NUMBER_SWEEP=full: longer sweeps).
#include <climits>
#include <cstdint>
#include <cstdio>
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

namespace {

// The fast path of number_value is exact only while the digits make an
// integer up to 2^53 and the power of ten is at most 10^22 either way; these
// words sit on both sides of each of those edges, and of the 19 digits
// past which the integer could wrap.
TEST(NumberValue, EdgesOfTheExactCases)
{
    std::vector<std::string> words = {
        "9007199254740991", "9007199254740992", "9007199254740993", "9007199254740994",
        "9007199254740995", "-9007199254740993", "9999999999999999", "9999999999999999999",
        "18446744073709551617", "18446744073709551616.5", "000000000000000000000001.5",
        "0.000000000000000000000000000001234", "1e22", "1e23", "-1e22", "1e-22", "1e-23",
        "9007199254740992e22", "9007199254740993e22", "9007199254740991e-22",
        "9007199254740993e-22", "123e-25", "123.45e-20", "12345e-27", "0e99999", "-0e-99999",
        "0.0e5", "1e99999", "1e-99999", "1e0000000000000000000005", "1e+400", "-1e-400",
        "4.9406564584124654e-324", "2.2250738585072014e-308", "1.7976931348623157e308",
        "1.7976931348623159e308", "5e-324", "2.5e-324", "0.1e1", ".1e-0", "7.E+3", " 1e5 ",
    };
    // 2^53 plus or minus a little, with the point at every place and an
    // exponent that moves it back or further.
    for (const char *digits : {"9007199254740991", "9007199254740993", "9007199254740995",
                               "4503599627370497", "1000000000000000000"}) {
        std::string d = digits;
        for (size_t at = 0; at <= d.size(); at++) {
            std::string w = d.substr(0, at) + "." + d.substr(at);
            words.push_back(w);
            for (int e : {-23, -22, -7, 3, 22, 23})
                words.push_back(w + "e" + std::to_string(e));
        }
    }
    for (const auto &w : words) {
        ASSERT_NE(number(w.c_str()), NOT_NUMBER) << w;
        double fast = number_value(w.c_str()), slow = strtod(w.c_str(), nullptr);
        EXPECT_EQ(std::memcmp(&fast, &slow, sizeof fast), 0) << w << ": " << fast << " vs " << slow;
    }
}

bool full_sweep()
{
    const char *v = std::getenv("NUMBER_SWEEP");
    return v && std::strcmp(v, "full") == 0;
}

// Counts the words whose value differs from strtod's, reporting the first few.
struct Tally {
    long tried = 0;
    long wrong = 0;

    void check(const char *word)
    {
        tried++;
        double fast = number_value(word), slow = strtod(word, nullptr);
        if (std::memcmp(&fast, &slow, sizeof fast) != 0 && ++wrong <= 10)
            ADD_FAILURE() << "[" << word << "]: " << fast << " vs " << slow;
    }
};

// The numbers the programs read most: every probability with six decimals,
// as tailcalc prints and is given them (both signs, with and without the
// leading zero), and every statistic with four decimals up to 100 (up to
// 10000 in the full sweep, NUMBER_SWEEP=full).
TEST(NumberValue, EveryShortDecimal)
{
    Tally t;
    char word[32];
    for (int k = 0; k < 1000000; k++) {
        snprintf(word, sizeof word, "0.%06d", k);
        t.check(word);
        t.check(word + 1);
        word[0] = '-';
        t.check(word);
    }
    const long last = full_sweep() ? 100000000 : 1000000;
    for (long k = 0; k < last; k++) {
        snprintf(word, sizeof word, "%ld.%04ld", k / 10000, k % 10000);
        t.check(word);
    }
    EXPECT_EQ(t.wrong, 0) << "of " << t.tried;
}

// Random words of every shape number accepts: 1 to 24 digits with the point
// anywhere or nowhere, leading zeros, a sign, an exponent of either case and
// sign from -40 to 40, blanks around; each checked to be a number first.
TEST(NumberValue, RandomWordsWithExponents)
{
    const long count = full_sweep() ? 50000000 : 500000;
    uint64_t state = 0x2545f4914f6cdd1du;
    auto next = [&state]() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return (state * 0x9e3779b97f4a7c15u) >> 32;
    };
    Tally t;
    std::string w;
    for (long i = 0; i < count; i++) {
        w.clear();
        if (next() % 8 == 0)
            w += " ";
        if (next() % 3 == 0)
            w += next() % 2 ? "-" : "+";
        for (int z = next() % 4 == 0 ? next() % 4 : 0; z > 0; z--)
            w += '0';
        int len = next() % 24 + 1;
        int point = next() % (len + 3);
        for (int k = 0; k < len; k++) {
            if (k == point)
                w += '.';
            w += static_cast<char>('0' + next() % 10);
        }
        if (point == len)
            w += '.';
        if (next() % 2) {
            w += next() % 2 ? 'e' : 'E';
            int e = static_cast<int>(next() % 81) - 40;
            if (e >= 0 && next() % 2)
                w += '+';
            w += std::to_string(e);
        }
        if (next() % 8 == 0)
            w += "\t";
        if (number(w.c_str()) == NOT_NUMBER) {
            ADD_FAILURE() << "not a number: [" << w << "]";
            continue;
        }
        t.check(w.c_str());
    }
    EXPECT_EQ(t.wrong, 0) << "of " << t.tried;
}

}  // namespace

