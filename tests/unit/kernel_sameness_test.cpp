// The cheaper chi-square and F series against the same series evaluated
// term by term as written: every result must be the same double, bit for
// bit, over sweeps of the statistic and of the degrees of freedom up to the
// largest count a request can give.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "numeric.h"
#include "support.h"

using namespace suite;

namespace {

// Every degree of freedom up to `dense`, then `count` spread evenly up to
// DFMAX, whose end and its odd neighbour always come last.
std::vector<int> df_sweep(int dense, int count)
{
    std::vector<int> v;
    for (int df = 1; df <= dense; df++)
        v.push_back(df);
    count /= THIN;
    for (int i = 1; i <= count; i++) {
        int df = dense + static_cast<int>(static_cast<long long>(DFMAX - 2 - dense) * i / count);
        if (df > v.back())
            v.push_back(df);
    }
    v.push_back(DFMAX - 1);
    v.push_back(DFMAX);
    return v;
}

// Statistics that reach every branch: zero, the smallest doubles, both
// sides of the switch to the log form at x = 40 and of the unchecked log
// form at x = 2^21, the search's top, beyond, and what is not a number.
std::vector<double> chisq_fixed()
{
    const double inf = std::numeric_limits<double>::infinity();
    return {0.0,     4.9e-324, 1e-300, 1e-10, 1e-6,  0.01,      0.5,  1.0,
            2.0,     5.0,      10.0,   20.0,  39.99, std::nextafter(40.0, 0.0),
            40.0,    std::nextafter(40.0, 100.0), 40.5, 60.0, 100.0, 1000.0, 99999.0,
            std::nextafter(2097152.0, 0.0), 2097152.0, 4e6, 1e300, DBL_MAX, inf,
            std::numeric_limits<double>::quiet_NaN()};
}

TEST(ChisqSeries, SameAsLiteralOverStatisticsAndDegreesOfFreedom)
{
    int bad = 0;
    std::vector<double> fixed = chisq_fixed();
    for (int df : df_sweep(160, 240)) {
        std::vector<double> xs = fixed;
        // Around the mean df, where the terms that count lie in the middle
        // of the sum, out to where the tail has long underflowed.
        double sd = std::sqrt(2.0 * df);
        for (int k = -48; k <= 48; k += 3)
            xs.push_back(df + k * sd);
        for (int k = -10; k <= 40; k++)
            xs.push_back(df * std::pow(1.25, k));
        for (double x : xs) {
            double fast = chisq_series(x, df), slow = chisq_series_literal(x, df);
            if (!same(fast, slow) && bad++ < 10)
                ADD_FAILURE() << "df " << df << " x " << x << " literal " << slow << " fast " << fast;
        }
    }
    EXPECT_EQ(bad, 0);
}

// The log-sum table grows with the largest df seen so far; a small df asked
// after a large one must read the same doubles.
TEST(ChisqSeries, SameWhicheverDegreesOfFreedomCameFirst)
{
    const int dfs[] = {DFMAX, 3, 4, 20001, 41, 42};
    const double xs[] = {45.0, 50.0, 100.0, 20000.0, 33000.0};
    for (int df : dfs)
        for (double x : xs)
            EXPECT_TRUE(same(chisq_series(x, df), chisq_series_literal(x, df)))
                << "df " << df << " x " << x;
}

// Degrees of freedom of both parities, small and up to the largest.
const int FDfs[] = {1, 2, 3, 4, 5, 6, 7, 10, 31, 32, 99, 100, 255, 1000, 1001, 4096, 9999, 16384, 32766, 32767};

// Ratios F where every branch runs: tiny and huge ones (where the ratio w
// leaves [2^-300, 2^300] and the term is renormalised at every step, and
// where 2w(1 + w) overflows), the smallest double, and ratios near 1.
std::vector<double> f_ratios(int df1, int df2)
{
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> v = {4.9e-324, 1e-300, 1e-100, 1e-20, 1e-6, 0.001, 0.1, 0.5,
                             2.0,      5.0,    30.0,   1000.0, 9999.0, 1e6, 1e20,
                             1e100,    1e150,  1e154, 1e160, 1e300, DBL_MAX, inf};
    // The ratios whose w is exactly 2^-300 and 2^300, and their neighbours.
    for (double w : {0x1p-300, 0x1p300}) {
        double F = w * df2 / df1;
        v.push_back(F);
        v.push_back(std::nextafter(F, 0.0));
        v.push_back(std::nextafter(F, inf));
    }
    double sd = std::sqrt(2.0 / std::min(df1, df2));
    for (int k = -8; k <= 8; k++)
        if (1.0 + k * 0.25 * sd > 0.0)
            v.push_back(1.0 + k * 0.25 * sd);
    return v;
}

TEST(FSeries, SameAsLiteralOverRatiosAndDegreesOfFreedom)
{
    int bad = 0;
    int step = 0;
    for (int df1 : FDfs) {
        for (int df2 : FDfs) {
            if (THIN > 1 && (step++ % THIN) != 0 && df1 > 10 && df2 > 10)
                continue;
            for (double F : f_ratios(df1, df2)) {
                double fast = f_series(F, df1, df2), slow = f_series_literal(F, df1, df2);
                if (!same(fast, slow) && bad++ < 10)
                    ADD_FAILURE() << "df " << df1 << " " << df2 << " F " << F << " literal " << slow
                                  << " fast " << fast;
            }
        }
    }
    EXPECT_EQ(bad, 0);
}

// t is F with 1 and df: every df, at the squares of the statistics a
// t request or search meets.
TEST(FSeries, SameAsLiteralForTOverEveryStep)
{
    int bad = 0;
    const double ts[] = {1e-3, 0.1, 0.5, 1.0, 1.96, 2.5, 4.0, 10.0, 100.0, 1e5};
    for (int df = 1; df <= DFMAX; df += df < 200 ? 1 : 97 * THIN) {
        for (double t : ts) {
            double fast = f_series(t * t, 1, df), slow = f_series_literal(t * t, 1, df);
            if (!same(fast, slow) && bad++ < 10)
                ADD_FAILURE() << "df " << df << " t " << t << " literal " << slow << " fast " << fast;
        }
    }
    EXPECT_EQ(bad, 0);
}

}  // namespace
