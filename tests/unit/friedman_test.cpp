// Friedman's statistic, exactly: against brute-force enumeration of every
// ordering within every case (with and without ties), and at the edges of
// the designs it takes.
#include "suite.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using suite::friedman_upper_tail;

namespace {

TEST(Friedman, BruteForce)
{
    auto rows = reference_rows("exact_ranks_reference.txt", "friedman");
    ASSERT_FALSE(rows.empty());
    for (const auto &w : rows) {
        int k = std::atoi(w[0].c_str()), n = std::atoi(w[1].c_str());
        std::vector<int> ranks;
        for (int i = 0; i < n * k; i++)
            ranks.push_back(std::atoi(w[2 + i].c_str()));
        double want = std::strtod(w[2 + n * k].c_str(), nullptr);
        double got = friedman_upper_tail(ranks.data(), k, n);
        EXPECT_TRUE(close_to(got, want)) << "k " << k << " n " << n << ": " << got << " against "
                                         << want;
    }
}

struct EdgeCase {
    const char *what;
    int k, n;
    std::vector<int> ranks;
    double want;
};

const EdgeCase edges[] = {
    {"one condition", 1, 2, {2, 2}, -1.0},
    {"no cases", 3, 0, {}, -1.0},
    {"two conditions, every case tied", 2, 3, {3, 3, 3, 3, 3, 3}, 1.0},
    {"two conditions, balanced", 2, 2, {2, 4, 4, 2}, 1.0},
    {"two conditions, one case", 2, 1, {2, 4}, 1.0},
    {"two conditions, 3 of 3 one way", 2, 3, {2, 4, 2, 4, 2, 4}, 0.25},
    {"three conditions, every case tied", 3, 2, {4, 4, 4, 4, 4, 4}, 1.0},
    {"three conditions, one case", 3, 1, {2, 4, 6}, 1.0},
    {"three conditions, two cases alike", 3, 2, {2, 4, 6, 2, 4, 6}, 1.0 / 6.0},
};

TEST(Friedman, Edges)
{
    for (const EdgeCase &c : edges)
        EXPECT_TRUE(close_to(friedman_upper_tail(c.ranks.data(), c.k, c.n), c.want)) << c.what;
}

// The largest designs whose table is needed are found; a far larger one is
// refused, not slow. Every case ranking the conditions alike gives the
// largest statistic: k!^(1 - n) arrangements reach it.
TEST(Friedman, DesignsAtTheLimits)
{
    struct Design {
        int k, n;
        double want;
    } designs[] = {{3, 9, 1.0 / 1679616.0}, {4, 4, 1.0 / 13824.0}, {2, 32767, -2.0}};
    for (const Design &d : designs) {
        std::vector<int> ranks;
        for (int c = 0; c < d.n; c++)
            for (int j = 1; j <= d.k; j++)
                ranks.push_back(2 * j);
        double got = friedman_upper_tail(ranks.data(), d.k, d.n);
        if (d.want > 0)
            EXPECT_TRUE(close_to(got, d.want)) << d.k << " x " << d.n << ": " << got;
        else
            EXPECT_TRUE(close_to(got, 2.0 * suite::sign_test_tail(d.n, d.n))) << got;
    }
    std::vector<int> big(20 * 20, 2);
    EXPECT_EQ(friedman_upper_tail(big.data(), 20, 20), -1.0);
}

}  // namespace
