// The exact permutation distribution of Kruskal-Wallis H conditional on
// ties: the upper tail against brute-force enumeration
// (data/exact_reference.txt), the number of assignments counted, and the
// limits.
#include <gtest/gtest.h>

#include <vector>

#include "exact_reference.h"

using namespace suite;

namespace {

TEST(KruskalTail, AgainstEnumeration)
{
    std::vector<ExactRow> rows = exact_rows("kw");
    ASSERT_GE(rows.size(), 30u);
    int three = 0;
    for (const ExactRow &r : rows) {
        std::vector<long long> sums;
        std::vector<int> twice = doubled_ranks(r.groups, &sums);
        std::vector<int> sizes;
        for (const auto &g : r.groups)
            sizes.push_back(static_cast<int>(g.size()));
        int k = static_cast<int>(sizes.size());
        three += k == 3;
        double got = kruskal_tail(twice.data(), static_cast<int>(twice.size()), sizes.data(), k,
                                  sums.data());
        EXPECT_TRUE(near_exact(got, std::atof(r.results[0].c_str()))) << r.text << "got " << got;
    }
    EXPECT_GE(three, 10);
}

struct TotalCase {
    std::vector<int> sizes;
    double assignments;   // n! / (n_1! n_2! ...)
};

const TotalCase total_cases[] = {
    {{1, 1}, 2},
    {{3, 4}, 35},
    {{20, 20}, 137846528820},
    {{1, 1, 1}, 6},
    {{5, 5, 5}, 756756},
    {{1, 2, 5}, 168},
    {{6, 6, 6}, 17153136},
    {{2, 16}, 153},
};

// Every assignment is counted once, whatever the ties: the total is the
// multinomial coefficient, and all of them reach the least statistic.
TEST(KruskalCount, CountsEveryAssignmentOnce)
{
    for (const TotalCase &c : total_cases) {
        int n = 0;
        for (int s : c.sizes)
            n += s;
        int k = static_cast<int>(c.sizes.size());
        for (int tied = 0; tied <= 1; tied++) {
            std::vector<int> twice;
            for (int i = 1; i <= n; i++)
                twice.push_back(tied ? (i <= n / 2 ? n / 2 + 1 : n + n / 2 + 1) : 2 * i);
            std::vector<long long> none(k, 0);
            double total = -1;
            double hits = kruskal_count(twice.data(), n, c.sizes.data(), k, none.data(), &total);
            EXPECT_EQ(total, c.assignments) << n << " values, tied " << tied;
            EXPECT_EQ(hits, c.assignments) << n << " values, tied " << tied;
        }
    }
}

struct LimitCase {
    const char *what;
    std::vector<int> sizes;
    int n;
    long long first_sum;   // the first group's observed doubled rank sum
};

const LimitCase limit_cases[] = {
    {"three groups, one value too many", {6, 6, 7}, KRUSKAL_MAXN3 + 1, 0},
    {"two groups, one value too many", {50, 51}, RANKSUM_MAXN + 1, 0},
    {"four groups", {1, 1, 1, 1}, 4, 0},
    {"one group", {4}, 4, 0},
    {"an empty group", {0, 3, 3}, 6, 0},
    {"sizes short of the values", {2, 2}, 5, 0},
    {"an observed sum beyond all the ranks", {2, 2}, 4, 21},   // all: 2 + 4 + 6 + 8
    {"a negative observed sum", {2, 2}, 4, -1},
};

TEST(KruskalCount, RefusesWhatItCannotCount)
{
    for (const LimitCase &c : limit_cases) {
        std::vector<int> twice;
        for (int i = 1; i <= c.n; i++)
            twice.push_back(2 * i);
        std::vector<long long> sums(c.sizes.size(), 0);
        sums[0] = c.first_sum;
        double total = -1;
        int k = static_cast<int>(c.sizes.size());
        EXPECT_EQ(kruskal_count(twice.data(), c.n, c.sizes.data(), k, sums.data(), &total), -1.0)
            << c.what;
        EXPECT_EQ(total, 0.0) << c.what;
        EXPECT_EQ(kruskal_tail(twice.data(), c.n, c.sizes.data(), k, sums.data()), -1.0) << c.what;
    }
}

// The largest designs accepted still count: three groups of six, two of
// fifty.
TEST(KruskalCount, LargestDesigns)
{
    for (std::vector<int> sizes : {std::vector<int>{6, 6, 6}, std::vector<int>{50, 50}}) {
        int n = sizes.size() == 3 ? KRUSKAL_MAXN3 : RANKSUM_MAXN;
        std::vector<int> twice;
        for (int i = 1; i <= n; i++)
            twice.push_back(2 * i);
        // the first group the lowest ranks: the most extreme assignment
        std::vector<long long> sums;
        int at = 0;
        for (int s : sizes) {
            long long sum = 0;
            for (int i = 0; i < s; i++)
                sum += twice[at++];
            sums.push_back(sum);
        }
        double total = 0;
        double hits = kruskal_count(twice.data(), n, sizes.data(), static_cast<int>(sizes.size()),
                                    sums.data(), &total);
        // as extreme: the same three blocks in any groups' order (3! ways),
        // or either block of fifty
        EXPECT_EQ(hits, sizes.size() == 3 ? 6.0 : 2.0) << n;
    }
}

}  // namespace
