// The fast binomial evaluation against the literal one: every term, tail and
// critical count must be the same double, bit for bit, for all trials up to
// the limit. Each literal term rebuilds and evaluates a product record.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "numeric.h"
#include "support.h"

using namespace suite;

namespace {

// Under the sanitizers a literal term costs a hundred times as much; there the
// sweep takes every 50th trial count (the optimised build takes all).
#if defined(__SANITIZE_ADDRESS__)
constexpr int NSTEP = 50;
#else
constexpr int NSTEP = 1;
#endif

struct Ratio {
    int r, s;
};

// Even odds, a die, a ratio not in lowest terms, parts with many distinct
// primes (r / (s - r) = 42 / 55, 2 * 3 * 7 over 5 * 11), and both extremes of
// the denominator limit. The literal record grows to the largest n or s seen,
// so the small denominators run first, while it is still small.
const Ratio Ratios[] = {{1, 2}, {1, 6}, {6, 8}, {42, 97}, {999, 1000}, {1, 1000}, {333, 1000}};

class Sameness : public ::testing::TestWithParam<Ratio> {};

TEST_P(Sameness, EveryTermInBothDirections)
{
    const Ratio q = GetParam();
    std::vector<double> literal(MAXFACTOR + 1), up(MAXFACTOR + 1), down(MAXFACTOR + 1);
    int bad = 0;
    for (int n = 0; n <= MAXFACTOR && bad < 10; n += NSTEP) {
        for (int k = 0; k <= n; k++)
            literal[k] = binomial_point_literal(n, q.r, q.s, k);
        ASSERT_EQ(binomial_terms(n, q.r, q.s, 0, n, up.data()), 0);
        ASSERT_EQ(binomial_terms(n, q.r, q.s, n, 0, down.data()), 0);
        for (int k = 0; k <= n; k++) {
            if (!same(up[k], literal[k]) || !same(down[k], literal[k])) {
                ADD_FAILURE() << "n " << n << " k " << k << " literal " << literal[k] << " up " << up[k]
                              << " down " << down[k];
                bad++;
            }
        }
        // Starting in the middle, as a tail from a given count does.
        int k = n / 3;
        double point = binomial_point(n, q.r, q.s, k);
        EXPECT_TRUE(same(point, literal[k])) << "point n " << n << " k " << k;
    }
}

TEST_P(Sameness, TailsAndCriticalCounts)
{
    const Ratio q = GetParam();
    const double probs[] = {0.05, 1e-6};
    for (int n = 0; n <= MAXFACTOR; n += NSTEP > 1 ? NSTEP : (n < 100 || n > 980 ? 1 : 29)) {
        double mean = static_cast<double>(n) * q.r / q.s;
        const int counts[] = {0, n / 2, static_cast<int>(mean + 2 * std::sqrt(mean) + 1), n};
        for (int k : counts) {
            if (k > n)
                continue;
            EXPECT_TRUE(same(binomial_tail(n, q.r, q.s, k), binomial_tail_literal(n, q.r, q.s, k)))
                << "tail n " << n << " k " << k;
        }
        for (double prob : probs) {
            double fast = prob, slow = prob;
            int kf = binomial_crit(n, q.r, q.s, &fast);
            int ks = binomial_crit_literal(n, q.r, q.s, &slow);
            EXPECT_EQ(kf, ks) << "crit n " << n << " p " << prob;
            EXPECT_TRUE(same(fast, slow)) << "crit n " << n << " p " << prob;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, Sameness, ::testing::ValuesIn(Ratios));

}  // namespace
