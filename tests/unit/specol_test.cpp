// Tests of module specol: line-number ranges appended to the caller's array,
// prefixes and names, the capacity and value bounds, and the error texts.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "suite.h"

using namespace suite;

namespace {

const int UNSET = -999;

struct Case {
    const char *request;
    int count, maxcount, maxvalue;
    int ret;
    std::vector<int> stored;   // array entries from index `count` on
};

// Without names: no text may stand before the range.
TEST(Specol, RangesWithoutNames)
{
    const Case cases[] = {
        {"7", 0, 10, 100, 1, {7}},
        {"3-5", 0, 10, 100, 3, {3, 4, 5}},
        {"5-3", 0, 10, 100, 3, {5, 4, 3}},
        {"4-4", 0, 10, 100, 1, {4}},
        {"2-3", 4, 10, 100, 6, {2, 3}},
        {"+5", 0, 10, 100, 1, {5}},
        {"5.0", 0, 10, 100, 1, {5}},
        {"5 - 7", 0, 10, 100, 3, {5, 6, 7}},
        {" 9 ", 0, 10, 100, 1, {9}},
        // Malformed ranges and values below 1.
        {"0", 0, 10, 100, -5, {}},
        {"0-3", 0, 10, 100, -5, {}},
        {"3-0", 0, 10, 100, -5, {}},
        {"-", 0, 10, 100, -5, {}},
        {"3-", 0, 10, 100, -5, {}},
        {"-3", 0, 10, 100, -5, {}},
        {"1-2-3", 0, 10, 100, -5, {}},
        {"", 0, 10, 100, -5, {}},
        {"5x", 0, 10, 100, -5, {}},
        {"1.5", 0, 10, 100, -5, {}},
        {"ab5c6", 0, 10, 100, -5, {}},
        {"3..5", 0, 10, 100, -5, {}},
        {"3,5", 0, 10, 100, -5, {}},
        // Text before the range: the value is written, the count not advanced.
        {"x5", 0, 10, 100, -4, {5}},
        {"1x2", 0, 10, 100, -4, {2}},
        {"line3-4", 2, 10, 100, -4, {3}},
        {"2e1", 0, 10, 100, -4, {1}},
        // The value bound, at either end of a range; huge values never wrap.
        {"100", 0, 10, 100, 1, {100}},
        {"99-100", 0, 10, 100, 2, {99, 100}},
        {"101", 0, 10, 100, -3, {}},
        {"101-99", 0, 10, 100, -3, {}},
        {"99-101", 0, 10, 100, -3, {}},
        {"99999999999999999999", 0, 10, 100, -3, {}},
        {"4294967297", 0, 10, 100, -3, {}},
        {"1-99999999999999999999", 0, 10, 100, -3, {}},
        // The capacity: what fits is stored, then maxcount + 1.
        {"1-10", 995, 1000, 32767, 1001, {1, 2, 3, 4, 5}},
        {"5", 3, 3, 100, 4, {}},
        {"1-3", 0, 3, 100, 3, {1, 2, 3}},
        {"3-1", 1, 3, 100, 4, {3, 2}},
        // An earlier failure passes through.
        {"7", -3, 10, 100, -3, {}},
        {"7", -5, 10, 100, -5, {}},
        {"x7", -4, 10, 100, -4, {}},
    };
    for (const auto &c : cases) {
        std::vector<char> request(c.request, c.request + strlen(c.request) + 1);
        std::vector<int> array(c.maxcount + 2, UNSET);
        int ret = specol(request.data(), array.data(), nullptr, c.count, c.maxcount, c.maxvalue);
        EXPECT_EQ(ret, c.ret) << "request=[" << c.request << "]";
        int from = c.count < 0 ? 0 : c.count;
        for (int i = 0; i < c.maxcount + 2; i++) {
            int k = i - from;
            int want = (k >= 0 && k < static_cast<int>(c.stored.size())) ? c.stored[k] : UNSET;
            EXPECT_EQ(array[i], want) << "request=[" << c.request << "] index " << i;
        }
    }
}

struct NamedCase {
    const char *request;
    int ret;
    std::vector<int> stored;
    const char *prefix;   // what every stored name reads
};

TEST(Specol, RangesWithNames)
{
    const NamedCase cases[] = {
        {"x5", 1, {5}, "x"},
        {"abc3-4", 2, {3, 4}, "abc"},
        {"1x2", 1, {2}, "1x"},
        {"A9-7", 3, {9, 8, 7}, "A"},
        {"6", 1, {6}, ""},
    };
    for (const auto &c : cases) {
        std::vector<char> request(c.request, c.request + strlen(c.request) + 1);
        int array[10];
        char *names[10] = {};
        int ret = specol(request.data(), array, names, 0, 10, 100);
        ASSERT_EQ(ret, c.ret) << "request=[" << c.request << "]";
        for (int i = 0; i < ret; i++) {
            EXPECT_EQ(array[i], c.stored[i]) << "request=[" << c.request << "]";
            // The name is the caller's word, cut where the range began.
            EXPECT_EQ(names[i], request.data()) << "request=[" << c.request << "]";
            EXPECT_STREQ(names[i], c.prefix) << "request=[" << c.request << "]";
        }
        EXPECT_EQ(names[ret], nullptr) << "request=[" << c.request << "]";
    }
}

TEST(Specol, CallsAccumulate)
{
    int array[5];
    char a[] = "2-3", b[] = "9", c[] = "1-4";
    int n = specol(a, array, nullptr, 0, 5, 100);
    n = specol(b, array, nullptr, n, 5, 100);
    ASSERT_EQ(n, 3);
    n = specol(c, array, nullptr, n, 5, 100);
    EXPECT_EQ(n, 6);
    const int want[] = {2, 3, 9, 1, 2};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(array[i], want[i]) << "index " << i;
}

// A word as the two ends of its run: the same words and errors as specol's
// without names, and the open range N-, whose end is the last line.
TEST(Specrun, Ends)
{
    const int END = RANGE_TO_END;
    const struct {
        const char *request;
        int ret, low, high;
    } cases[] = {
        {"7", 0, 7, 7},
        {"3-5", 0, 3, 5},
        {"5-3", 0, 5, 3},
        {"+5", 0, 5, 5},
        {"5.0", 0, 5, 5},
        {"5 - 7", 0, 5, 7},
        {"100-1", 0, 100, 1},
        // Open ranges.
        {"3-", 0, 3, END},
        {"3 - ", 0, 3, END},
        {"1-", 0, 1, END},
        {"100-", 0, 100, END},
        // Malformed ranges and values below 1, open or not.
        {"-", -5, 0, 0},
        {" -", -5, 0, 0},
        {"0-", -5, 0, 0},
        {"-3", -5, 0, 0},
        {"-3-", -5, 0, 0},
        {"3--", -5, 0, 0},
        {"1-2-", -5, 0, 0},
        {"1-2-3", -5, 0, 0},
        {"1.5-", -5, 0, 0},
        {"", -5, 0, 0},
        {"5x-", -5, 0, 0},
        // Above the largest value, at either end or as an open range's start.
        {"101", -3, 0, 0},
        {"101-", -3, 0, 0},
        {"99-101", -3, 0, 0},
        {"99999999999999999999-", -3, 0, 0},
        // Text before the range.
        {"x5", -4, 0, 0},
        {"x5-", -4, 0, 0},
        {"1x2-", -4, 0, 0},
    };
    for (const auto &c : cases) {
        std::vector<char> request(c.request, c.request + strlen(c.request) + 1);
        int low = 0, high = 0;
        int ret = specrun(request.data(), 100, &low, &high);
        EXPECT_EQ(ret, c.ret) << "request=[" << c.request << "]";
        if (c.ret == 0) {
            EXPECT_EQ(low, c.low) << "request=[" << c.request << "]";
            EXPECT_EQ(high, c.high) << "request=[" << c.request << "]";
        }
    }
}

TEST(Specerr, Texts)
{
    const struct {
        int code;
        const char *text;
    } cases[] = {
        {-3, "range value exceeds maximum"},
        {-4, "extra information before range specification"},
        {-5, "illegal range specification"},
        {-1, "illegal range specification"},
        {0, "illegal range specification"},
        {7, "illegal range specification"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(specerr(c.code), c.text) << "code " << c.code;
}

}  // namespace
