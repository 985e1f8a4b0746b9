// F with one or two denominator degrees of freedom and many numerator ones:
// the series is one long loop, evaluated two steps at a time, and its error
// bounds decide most of the searches' midpoints. The loop must give the
// literal series' double bit for bit; the bounds must hold against the
// exact tail and against the series evaluated in long double; and the
// critical values must be the literal search's over every draw (a stride
// of them unless CRIT_SWEEP=full).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "numeric.h"
#include "support.h"

using namespace suite;

namespace {

bool full()
{
    const char *s = std::getenv("CRIT_SWEEP");
    return s != nullptr && std::strcmp(s, "full") == 0;
}

// A fixed stream of pseudo-random numbers, the same on every run.
struct Stream {
    uint64_t state;
    double uniform()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) * 0x1p-53;
    }
    int below(int n) { return static_cast<int>(uniform() * n); }
};

// Random ratios (log-uniform from 1e-4 to 1e12, where the series runs
// whole and where it stops early) and degrees of freedom: df1 anywhere in
// 1 to 32767, uniform or log-uniform; df2 1 or 2 mostly, else anywhere.
TEST(FShortSeries, SameBitsAsTheLiteralLoop)
{
    Stream s = {12345};
    const int cases = 6000 / THIN;
    int bad = 0;
    for (int c = 0; c < cases; c++) {
        double F = std::pow(10.0, -4.0 + 16.0 * s.uniform());
        int df1 = c % 2 ? 1 + s.below(DFMAX) : static_cast<int>(std::exp(s.uniform() * std::log(32767.5)));
        int pick = s.below(10);
        int df2 = pick < 4 ? 1 : pick < 8 ? 2 : 1 + static_cast<int>(std::exp(s.uniform() * std::log(32767.5)));
        double fast = f_series(F, df1, df2), slow = f_series_literal(F, df1, df2);
        if (!same(fast, slow) && bad++ < 10)
            ADD_FAILURE() << "df " << df1 << " " << df2 << " F " << F << ": " << fast
                          << ", literal " << slow;
    }
    // The ends of the degrees of freedom, odd and even, over a grid of F.
    const int ends[][2] = {{DFMAX, 1}, {DFMAX - 1, 1}, {DFMAX, 2}, {DFMAX - 1, 2}, {3, 1},
                           {4, 2},     {5, 1},         {6, 2},    {DFMAX, 3},      {DFMAX, 4}};
    for (const auto &d : ends)
        for (double F = 1e-3; F < 1e15; F *= 1.7 + THIN) {
            double fast = f_series(F, d[0], d[1]), slow = f_series_literal(F, d[0], d[1]);
            if (!same(fast, slow) && bad++ < 10)
                ADD_FAILURE() << "df " << d[0] << " " << d[1] << " F " << F << ": " << fast
                              << ", literal " << slow;
        }
    EXPECT_EQ(bad, 0);
}

// The series as series_literal forms it (the second loop only, as with
// df2 <= 2), in long double from the same double w: far closer to the
// exact sum than the double series, so that their difference is the
// double's rounding.
long double wide_series(double F, int df1, int df2)
{
    const long double pi = 3.14159265358979323846264338327950288L;
    long double w = F * df1 / df2;  // the double the series forms
    long double z = 1.0L / (1.0L + w), p, d;
    bool odd1 = df1 % 2 != 0;
    if (odd1 && df2 == 1) {
        p = 2.0L / pi * atanl(sqrtl(w));
        d = z / (pi * sqrtl(w));
    } else if (odd1) {
        p = sqrtl(w * z);
        d = 0.5L * p * z / w;
    } else if (df2 == 1) {
        p = 1.0L - sqrtl(z);
        d = 0.5L * z * sqrtl(z);
    } else {
        d = z * z;
        p = w * z;
    }
    long double y = w * z, Z = 2.0L / z;
    for (int i = odd1 ? 3 : 4; i <= df1; i += 2) {
        int k = i + df2 - 2;
        d = d * y * k / (i - 2);
        p -= Z * d / k;
    }
    return 1.0L - p;
}

// The a priori bound (f_series_error) and the bounds on the series itself
// (f_series_bounds) against the exact tail, in long double with its own
// bound, and against the long double series; the largest share of each
// bound used is printed. Shares far below 1 are expected: the bound adds
// every rounding at its worst, where they mostly cancel.
TEST(FShortSeries, ErrorBoundsHold)
{
    const int dfs[] = {DFMAX, DFMAX - 1, 8000, 4001, 4000, 400, 399, 151, 150, 10, 3, 2, 1};
    double used_prior = 0.0, used_rounding = 0.0, used_bounds = 0.0;
    int checked = 0, bounded = 0;
    for (int df2 = 1; df2 <= 2; df2++)
        for (int df1 : dfs) {
            for (double F = 0.01; F < 1e9; F *= 1.09 + 0.2 * THIN) {
                double series = f_series(F, df1, df2);
                double bound = f_series_error(df1, df2);
                long double tail, wide;
                ASSERT_TRUE(f_tail_wide(F, df1, df2, &tail, &wide)) << df1 << " " << df2 << " " << F;
                double off = static_cast<double>(fabsl(series - tail) + wide);
                EXPECT_LE(off, bound) << "df " << df1 << " " << df2 << " F " << F;
                used_prior = std::fmax(used_prior, off / bound);
                double rounding = static_cast<double>(fabsl(series - wide_series(F, df1, df2)));
                used_rounding = std::fmax(used_rounding, rounding / bound);
                checked++;
                double lower, upper;
                if (f_series_bounds(F, df1, df2, &lower, &upper)) {
                    EXPECT_LE(lower, series) << "df " << df1 << " " << df2 << " F " << F;
                    EXPECT_GE(upper, series) << "df " << df1 << " " << df2 << " F " << F;
                    // The share of the half width the series' distance from
                    // the exact tail takes (the tail's own bound is some
                    // 1e-13 of it, far inside).
                    double half = 0.5 * (upper - lower);
                    used_bounds = std::fmax(used_bounds,
                                            static_cast<double>(fabsl(series - tail)) / half);
                    bounded++;
                }
            }
        }
    EXPECT_GT(checked, 1000 / THIN);
    EXPECT_GT(bounded, 800 / THIN);
    std::printf("largest share used: a priori bound %.3g (its rounding part %.3g), "
                "bounds on the series %.3g\n",
                used_prior, used_rounding, used_bounds);
}

// The short series' bound adds its relative errors to first order and
// widens the sum by 1.0001 to cover what compounding adds: the terms are
// off by (3 (n + 1) + 12) roundings of at most u each, which compound to
// (1 + u)^m - 1, a little more than m u. That, with the subtractions'
// n / 2 + 10 units, must lie inside the bound at every numerator degree
// of freedom and every sum; a bound that dropped the widening (or
// shrank the sum by it) would not hold.
TEST(FShortSeries, BoundCoversTheCompoundedRoundings)
{
    const long double u = 0x1p-53L;
    for (int df1 : {1, 2, 3, 4, 5, 101, 1000, 4001, 32766, 32767}) {
        long double n = (df1 - (df1 % 2 ? 1 : 2)) / 2;
        long double m = 3.0L * (n + 1.0L) + 12.0L;
        long double compounded = expm1l(m * log1pl(u));
        for (double S : {1.0, 0.75, 0.01, 1e-6, 1e-12, 0.0}) {
            long double bound = f_short_error(df1, S);
            long double subtractions = (0.5L * n + 10.0L) * u;
            EXPECT_GE(bound - subtractions, S * compounded) << "df1 " << df1 << " S " << S;
        }
    }
}

// f_crit against f_crit_literal, bit for bit, at the draws k / 32768 for
// the families the long loop costs most in.
TEST(FShortCrit, EveryDrawAgainstTheLiteralSearch)
{
    const int families[][2] = {{DFMAX, 1}, {DFMAX - 1, 1}, {8000, 1}, {4001, 1},
                               {400, 1},   {399, 1},       {DFMAX, 2}};
    const int draws = 32768;
    long cases = 0, differ = 0;
    for (const auto &f : families) {
        int stride = full() ? 1 : 97 * THIN;
        std::vector<int> ks;
        for (int k = 1 + f[0] % stride; k < draws; k += stride)
            ks.push_back(k);
        // The far draws, where the second, exact search runs.
        for (int k = 1; k < 300; k += full() ? draws : 7 * THIN)
            ks.push_back(k);
        ks.push_back(draws - 1);
        for (int k : ks) {
            double p = static_cast<double>(k) / draws;
            double fast = f_crit(p, f[0], f[1]), slow = f_crit_literal(p, f[0], f[1]);
            cases++;
            if (!same(fast, slow) && differ++ < 10)
                ADD_FAILURE() << "df " << f[0] << " " << f[1] << " k " << k << ": " << fast
                              << ", literal " << slow;
        }
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(cases, 2000 / THIN);
    std::printf("%ld critical values compared\n", cases);
}

}  // namespace
