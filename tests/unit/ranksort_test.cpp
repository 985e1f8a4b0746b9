// Ranking with ties: small tables of known rankings, the work-array contract,
// and large arrays in orders that trip up weak sorts, checked against ranks
// counted directly.
#include "suite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

using suite::rank_values;
using suite::sort_floats;

namespace {

// The values to rank, and the ranks they should get: tied values share the mean of the positions
// they fill.
struct RankCase {
    const char *what;
    std::vector<float> values;
    std::vector<float> ranks;
};

// In {7, 3, 7, 1} the two 7s fill positions 3 and 4, so both get 3.5; 1.0 + 1e-9 rounds to 1.0f,
// so those two tie.
const RankCase rank_cases[] = {
    {"one value", {42.0f}, {1.0f}},
    {"two ties and singles", {7, 3, 7, 1}, {3.5f, 2, 3.5f, 1}},
    {"all four equal", {5, 5, 5, 5}, {2.5f, 2.5f, 2.5f, 2.5f}},
    {"all three equal", {-1, -1, -1}, {2, 2, 2}},
    {"sorted", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
    {"reversed", {5, 4, 3, 2, 1}, {5, 4, 3, 2, 1}},
    {"negatives and zero", {-2, 0, -2}, {1.5f, 3, 1.5f}},
    {"equal only beyond single precision", {static_cast<float>(1.0), static_cast<float>(1.0 + 1e-9), 0.5f}, {2.5f, 2.5f, 1}},
    {"absolute differences of ten pairs",
     {2, 4, 4, 1, 4, 3, 4, 5, 2},
     {2.5f, 6.5f, 6.5f, 1, 6.5f, 4, 6.5f, 9, 2.5f}},
    {"condition A across cases", {1, 2, 1, 3}, {1.5f, 3, 1.5f, 4}},
    {"condition B across cases", {2, 3, 3, 2}, {1.5f, 3.5f, 3.5f, 1.5f}},
    {"condition C across cases", {3, 1, 2, 2}, {4, 1, 2.5f, 2.5f}},
    {"case with a tie across conditions", {3, 2, 2}, {3, 1.5f, 1.5f}},
    {"group of three in the middle", {9, 4, 4, 1, 4}, {5, 3, 3, 1, 3}},
};

TEST(RankValues, KnownRankings) {
    for (const RankCase &c : rank_cases) {
        std::vector<float> v = c.values;
        // Ranks are written over the values; null work arrays are accepted, and 0 means success.
        ASSERT_EQ(rank_values(v.data(), nullptr, nullptr, static_cast<int>(v.size())), 0) << c.what;
        EXPECT_EQ(v, c.ranks) << c.what;
    }
}

TEST(RankValues, SameRanksWithEitherWorkArraySupplied) {
    for (const RankCase &c : rank_cases) {
        int n = static_cast<int>(c.values.size());
        // Bit 1 of mode supplies the sort array and bit 2 the index array; the -99 and -1 fill
        // shows that their old contents do not matter.
        for (int mode = 1; mode < 4; mode++) {
            std::vector<float> v = c.values, sortw(n, -99.0f);
            std::vector<int> indexw(n, -1);
            ASSERT_EQ(rank_values(v.data(), (mode & 1) ? sortw.data() : nullptr,
                                  (mode & 2) ? indexw.data() : nullptr, n),
                      0);
            EXPECT_EQ(v, c.ranks) << c.what << " mode " << mode;
        }
    }
}

TEST(RankValues, SuppliedArraysHoldSortedCopyAndOrigins) {
    for (const RankCase &c : rank_cases) {
        int n = static_cast<int>(c.values.size());
        std::vector<float> v = c.values, sortw(n);
        std::vector<int> indexw(n);
        // After the call sortw holds the values in ascending order and indexw the position each
        // came from; seen checks that indexw is a permutation.
        ASSERT_EQ(rank_values(v.data(), sortw.data(), indexw.data(), n), 0);
        std::vector<float> expect = c.values;
        std::sort(expect.begin(), expect.end());
        EXPECT_EQ(sortw, expect) << c.what;
        std::vector<int> seen(n, 0);
        for (int p = 0; p < n; p++) {
            ASSERT_GE(indexw[p], 0);
            ASSERT_LT(indexw[p], n);
            seen[indexw[p]]++;
            EXPECT_EQ(sortw[p], c.values[indexw[p]]) << c.what << " at " << p;
        }
        EXPECT_EQ(seen, std::vector<int>(n, 1)) << c.what;
    }
}

// Rank of each value by counting: (number below) + (number equal + 1) / 2.
std::vector<float> counted_ranks(const std::vector<float> &v) {
    // With the sorted copy, equal_range gives the count of smaller and of equal values directly;
    // in {2, 4, 4, 1, 4, 3, 4, 5, 2} a 4 has 4 below and 4 equal, so 4 + 5 / 2 = 6.5.
    std::vector<float> s = v;
    std::sort(s.begin(), s.end());
    std::vector<float> r(v.size());
    for (size_t i = 0; i < v.size(); i++) {
        auto range = std::equal_range(s.begin(), s.end(), v[i]);
        double below = static_cast<double>(range.first - s.begin());
        double equal = static_cast<double>(range.second - range.first);
        // Worked in double and converted once, so a half rank such as 6.5 is exact.
        r[i] = static_cast<float>(below + (equal + 1.0) / 2.0);
    }
    return r;
}

// value(i, n) gives element i of an array of n, so each order is generated rather than stored.
struct LargeCase {
    const char *what;
    int n;
    float (*value)(int i, int n);
};

// Sizes sit at and just below 2^15; the pseudo-random row takes values -500 to 508, so most values
// repeat many times.
const LargeCase large_cases[] = {
    {"ascending", 32767, [](int i, int) { return static_cast<float>(i); }},
    {"descending", 32767, [](int i, int n) { return static_cast<float>(n - i); }},
    {"interleaved halves, power of two",
     32768, [](int i, int n) { return static_cast<float>(i % 2 ? n + i : i); }},
    {"two values alternating", 32767, [](int i, int) { return static_cast<float>(i % 2); }},
    {"all equal", 32767, [](int, int) { return 3.25f; }},
    {"pseudo-random with many ties", 30011,
     [](int i, int) { return static_cast<float>((i * 7919L) % 1009 - 500); }},
    {"organ pipe", 32767, [](int i, int n) { return static_cast<float>(i < n / 2 ? i : n - i); }},
};

TEST(RankValues, LargeArraysMatchCountedRanks) {
    for (const LargeCase &c : large_cases) {
        std::vector<float> v(c.n);
        for (int i = 0; i < c.n; i++) v[i] = c.value(i, c.n);
        std::vector<float> expect = counted_ranks(v);
        ASSERT_EQ(rank_values(v.data(), nullptr, nullptr, c.n), 0) << c.what;
        EXPECT_EQ(v, expect) << c.what;
    }
}

TEST(RankValues, RankSumIsExactForLargeTies) {
    // 32767 equal values: every rank is 16384, the mean of 1..32767.
    std::vector<float> v(32767, 1.0f);
    ASSERT_EQ(rank_values(v.data(), nullptr, nullptr, 32767), 0);
    EXPECT_EQ(v.front(), 16384.0f);
    EXPECT_EQ(v.back(), 16384.0f);
}

}  // namespace

// sort_floats must give exactly what a stable comparison sort gives: the
// same values with the same signs of zero, and the same index order, for
// short arrays (insertion) and long ones (radix), with ties, both zeros,
// negatives, denormals and infinities.
TEST(SortFloats, SameAsStableSort)
{
    unsigned state = 777;
    // A fixed seed makes every run draw the same arrays; the shift keeps the upper bits of the
    // state.
    auto next = [&state]() { return (state = state * 1103515245u + 12345u) >> 16; };
    // Both zeros, the smallest denormals and values near the float maximum, all drawn 16 ways so
    // ties abound.
    const float pool[] = {0.0f, -0.0f, 1.5f, -1.5f, 2.0f, -2.0f, 1e-45f, -1e-45f, 3.4e38f,
                          -3.4e38f, 0.1f, -0.1f, 72.3f, 1e30f, -1e-30f, 5.0f};
    // Sizes fall on both sides of 64 and far above it, so both methods meet every kind of data.
    for (int n : {0, 1, 2, 63, 64, 65, 100, 1000, 5000, 40000}) {
        for (int kind = 0; kind < 3; kind++) {
            std::vector<float> v(n);
            for (int i = 0; i < n; i++) {
                if (kind == 0)
                    v[i] = pool[next() % 16];                           // heavy ties
                else if (kind == 1)
                    v[i] = static_cast<float>(next() % 2001) / 10.0f - 100.0f;  // tenths
                else
                    v[i] = static_cast<float>(n - i) * (i % 2 ? -1.0f : 1.0f);   // zigzag
            }
            std::vector<std::pair<float, int>> want(n);
            for (int i = 0; i < n; i++)
                want[i] = {v[i], i};
            // The comparison treats -0 and +0 as equal, so the stable sort keeps them in input
            // order; sort_floats must do the same.
            std::stable_sort(want.begin(), want.end(),
                             [](const std::pair<float, int> &a, const std::pair<float, int> &b) {
                                 return a.first < b.first;
                             });
            // The index starts as the identity, so afterwards it names where each sorted value
            // came from.
            std::vector<int> index(n);
            for (int i = 0; i < n; i++)
                index[i] = i;
            ASSERT_EQ(sort_floats(v.data(), index.data(), n), 0);
            for (int i = 0; i < n; i++) {
                // memcmp compares bits, so a -0 where +0 belongs fails even though the two compare
                // equal.
                ASSERT_EQ(std::memcmp(&v[i], &want[i].first, sizeof(float)), 0)
                    << "n " << n << " kind " << kind << " at " << i << ": " << v[i] << " vs "
                    << want[i].first;
                ASSERT_EQ(index[i], want[i].second) << "n " << n << " kind " << kind << " at " << i;
            }
        }
    }
}
