// The exact distribution of a rank sum conditional on ties: the counts of
// small designs worked by hand, the tails against brute-force enumeration
// and R's exact wilcox.test (data/exact_reference.txt), and the limits.
#include <gtest/gtest.h>

#include <vector>

#include "exact_reference.h"

using namespace suite;

namespace {

struct CountCase {
    const char *what;
    std::vector<int> twice;
    int k;
    std::vector<double> count;   // count[s] for s = 0 ... span
};

const CountCase count_cases[] = {
    // ranks 1 2 3 4, two drawn: sums 3 4 5 5 6 7, doubled
    {"no ties, 2 of 4", {2, 4, 6, 8}, 2, {0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 2, 0, 1, 0, 1}},
    // ranks 1 2.5 2.5 4: the tied pair counts twice wherever one of it does
    {"a tied pair", {2, 5, 5, 8}, 2, {0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 2, 0, 0, 2}},
    {"all tied", {5, 5, 5, 5}, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6}},
    {"none drawn", {2, 4, 6}, 0, {1}},
    {"all drawn", {2, 4, 6}, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {"one value", {2}, 1, {0, 0, 1}},
};

TEST(RanksumCounts, SmallDesignsByHand)
{
    for (const CountCase &c : count_cases) {
        int n = static_cast<int>(c.twice.size());
        long span = ranksum_span(c.twice.data(), n, c.k);
        ASSERT_EQ(span + 1, static_cast<long>(c.count.size())) << c.what;
        std::vector<double> got(span + 1, -1.0);
        ASSERT_EQ(ranksum_counts(c.twice.data(), n, c.k, got.data()), 0) << c.what;
        EXPECT_EQ(got, c.count) << c.what;
    }
}

TEST(RanksumTail, AgainstEnumerationAndR)
{
    std::vector<ExactRow> rows = exact_rows("mw");
    ASSERT_GE(rows.size(), 20u);
    int with_r = 0;
    for (const ExactRow &r : rows) {
        std::vector<long long> sums;
        std::vector<int> twice = doubled_ranks(r.groups, &sums);
        int n = static_cast<int>(twice.size());
        int k = static_cast<int>(r.groups[0].size());
        double lower = ranksum_tail(twice.data(), n, k, sums[0], 0);
        double upper = ranksum_tail(twice.data(), n, k, sums[0], 1);
        EXPECT_TRUE(near_exact(lower, std::atof(r.results[0].c_str())))
            << r.text << "lower tail " << lower;
        EXPECT_TRUE(near_exact(upper, std::atof(r.results[1].c_str())))
            << r.text << "upper tail " << upper;
        if (r.results[2] != "-") {
            with_r++;
            EXPECT_TRUE(near_exact(lower, std::atof(r.results[2].c_str()))) << r.text << "R, lower";
            EXPECT_TRUE(near_exact(upper, std::atof(r.results[3].c_str()))) << r.text << "R, upper";
        }
    }
    EXPECT_GE(with_r, 3);
}

// The extremes of a sum are its only drawing: 1 / C(n, k), exact.
TEST(RanksumTail, ExtremesOfTheLargestDesign)
{
    std::vector<int> twice;
    for (int i = 1; i <= RANKSUM_MAXN; i++)
        twice.push_back(2 * i);
    int n = RANKSUM_MAXN, k = n / 2;
    long long least = static_cast<long long>(k) * (k + 1);   // ranks 1 ... k, doubled
    double ways = 1.0;   // C(100, 50), to a relative 1e-16
    for (int i = 1; i <= k; i++)
        ways = ways * (n - k + i) / i;
    double got = ranksum_tail(twice.data(), n, k, least, 0);
    EXPECT_NEAR(got * ways, 1.0, 1e-12);
    EXPECT_EQ(ranksum_tail(twice.data(), n, k, least - 1, 0), 0.0);
    EXPECT_EQ(ranksum_tail(twice.data(), n, k, least, 1), 1.0);
    // The largest sum of 60, counted over the complement of 40.
    long long most = 0;
    for (int i = n - 59; i <= n; i++)
        most += 2 * i;
    double ways60 = 1.0;   // C(100, 60)
    for (int i = 1; i <= 40; i++)
        ways60 = ways60 * (60 + i) / i;
    EXPECT_NEAR(ranksum_tail(twice.data(), n, 60, most, 1) * ways60, 1.0, 1e-12);
    EXPECT_EQ(ranksum_tail(twice.data(), n, 60, most + 1, 1), 0.0);
}

struct LimitCase {
    const char *what;
    int n, k, bad_rank;
};

const LimitCase limit_cases[] = {
    {"one value too many", RANKSUM_MAXN + 1, 3, 0},
    {"no values", 0, 0, 0},
    {"more drawn than there are", 5, 6, 0},
    {"a negative number drawn", 5, -1, 0},
    {"a negative rank", 5, 2, -2},
    {"a rank beyond any design", 5, 2, 2 * RANKSUM_MAXN + 1},
};

TEST(RanksumTail, RefusesWhatItCannotCount)
{
    for (const LimitCase &c : limit_cases) {
        std::vector<int> twice(c.n > 0 ? c.n : 1, 4);
        if (c.bad_rank != 0)
            twice[0] = c.bad_rank;
        EXPECT_EQ(ranksum_span(twice.data(), c.n, c.k), -1) << c.what;
        std::vector<double> count(4096);
        EXPECT_EQ(ranksum_counts(twice.data(), c.n, c.k, count.data()), -1) << c.what;
        EXPECT_EQ(ranksum_tail(twice.data(), c.n, c.k, 10, 0), -1.0) << c.what;
    }
}

}  // namespace
