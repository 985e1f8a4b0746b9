// Tests of module number: the kind of a word (not a number, integer, real,
// real with exponent), the integer test, and the saturating conversion.
#include <climits>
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
