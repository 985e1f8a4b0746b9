// Tests of module f: the F upper tail (and t through it) and its inverse.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numeric.h"
#include "suite.h"
#include "support.h"

using namespace suite;

namespace {

struct ProbCase {
    double F;
    int df1, df2;
    const char *printed;
};

// One case for each parity pair of the two degrees of freedom.
TEST(FProb, PrintedValuesForEachParityPair)
{
    const ProbCase cases[] = {
        {1.0, 1, 1, "0.500000"},   // odd, odd
        {4.0, 1, 10, "0.073388"},  // odd, even
        {4.10, 2, 10, "0.050078"}, // even, even
        {3.0, 3, 7, "0.104570"},   // odd, odd
        {2.0, 4, 6, "0.213661"},   // even, even
    };
    for (const auto &c : cases)
        EXPECT_EQ(six(f_prob(c.F, c.df1, c.df2)), c.printed)
            << c.F << " " << c.df1 << "," << c.df2;
}

TEST(FProb, FixedValueForNoRatioOrNoDegrees)
{
    const struct {
        double F;
        int df1, df2;
    } cases[] = {
        {0.0, 3, 7}, {-2.0, 4, 6}, {2.0, 0, 6}, {2.0, 4, 0}, {2.0, -1, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(f_prob(c.F, c.df1, c.df2), 1.0) << c.F << " " << c.df1 << "," << c.df2;
    EXPECT_LT(f_prob(0.000001, 1, 1), 1.0);
}

// Ratios below 0.000001 still have a tail below 1: with one numerator
// degree of freedom it falls like the square root (t = 0.0005 is
// F = 2.5e-7, two-tailed 0.999611 with 10 degrees of freedom).
TEST(FProb, TinyRatiosAreNotTakenAsOne)
{
    const double Fs[] = {2.5e-7, 9e-7, 1e-10, 1e-15};
    for (double F : Fs) {
        EXPECT_NEAR(f_prob(F, 1, 1), 1 - 2 / M_PI * std::atan(std::sqrt(F)), 1e-15) << F;
        EXPECT_NEAR(f_prob(F, 2, 7), std::pow(1 + 2 * F / 7, -3.5), 1e-15) << F;
    }
    EXPECT_EQ(six(f_prob(0.0005 * 0.0005, 1, 10)), "0.999611");
}

// Closed forms of the tail, one per parity pair:
//   df1 = 2:          (1 + 2F/df2)^(-df2/2)
//   df2 = 2:          1 - (w/(1+w))^(df1/2), w = df1 F / 2
//   df1 = df2 = 1:    1 - (2/pi) atan(sqrt F)
//   df1 = 1, df2 = 3: two-tailed t with 3 df, from its closed form
TEST(FProb, AgreesWithClosedForms)
{
    const double Fs[] = {0.01, 0.5, 1.0, 2.5, 7.0, 40.0};
    for (double F : Fs) {
        const int odd_even[] = {1, 2, 3, 4, 7, 10, 25};
        for (int d2 : odd_even)
            EXPECT_NEAR(f_prob(F, 2, d2), std::pow(1 + 2 * F / d2, -d2 / 2.0), 1e-12)
                << F << " 2," << d2;
        for (int d1 : odd_even) {
            double w = d1 * F / 2;
            EXPECT_NEAR(f_prob(F, d1, 2), 1 - std::pow(w / (1 + w), d1 / 2.0), 1e-12)
                << F << " " << d1 << ",2";
        }
        EXPECT_NEAR(f_prob(F, 1, 1), 1 - 2 / M_PI * std::atan(std::sqrt(F)), 1e-12) << F;
        double t = std::sqrt(F), r3 = std::sqrt(3.0);
        double t3 = 1 - 2 / M_PI * (std::atan(t / r3) + r3 * t / (3 + t * t));
        EXPECT_NEAR(f_prob(F, 1, 3), t3, 1e-12) << F;
    }
}

// Huge ratios (a t statistic of 1e200 squares to infinity) must still give a
// probability, never NaN, and the tail must not rise as F grows.
TEST(FProb, HugeRatiosStayInRangeAndDecrease)
{
    const int dfs[][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 3}, {10, 1}, {4, 7}, {30, 30}};
    for (const auto &d : dfs) {
        double prev = 1.0;
        for (int k = -6; k <= 308; k++) {
            double p = f_prob(std::pow(10.0, k), d[0], d[1]);
            ASSERT_FALSE(std::isnan(p)) << "F=1e" << k << " df " << d[0] << "," << d[1];
            EXPECT_GE(p, 0.0);
            EXPECT_LE(p, prev + 1e-12) << "F=1e" << k << " df " << d[0] << "," << d[1];
            prev = p;
        }
        EXPECT_EQ(f_prob(INFINITY, d[0], d[1]), 0.0);
        EXPECT_LT(f_prob(1e300, d[0], d[1]), 1e-6);
    }
}

TEST(FProb, TwoTailedT)
{
    EXPECT_EQ(six(f_prob(2.228 * 2.228, 1, 10)), "0.050012");
    EXPECT_EQ(six(f_prob(-2.228 * -2.228, 1, 10)), "0.050012");
}

TEST(FCrit, PrintedValues)
{
    const struct {
        double p;
        int df1, df2;
        const char *printed;
    } cases[] = {
        {0.05, 1, 10, "4.964603"},
        {0.05, 2, 10, "4.102821"},
        {0.01, 3, 7, "8.451285"},
        {0.5, 1, 1, "1.000000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(six(f_crit(c.p, c.df1, c.df2)), c.printed)
            << c.p << " " << c.df1 << "," << c.df2;
}

TEST(FCrit, CriticalT)
{
    EXPECT_EQ(six(std::sqrt(f_crit(0.05, 1, 10))), "2.228139");
    EXPECT_EQ(six(std::sqrt(f_crit(0.05, 1, 1))), "12.706205");
}

TEST(FCrit, ZeroOutsideOpenInterval)
{
    const double ps[] = {0.0, 1.0, -1.0, 3.0};
    for (double p : ps)
        EXPECT_EQ(f_crit(p, 3, 7), 0.0) << p;
}

TEST(FCrit, InvertsFProbAlsoBeyondTheFirstInterval)
{
    const double ps[] = {0.01, 0.1, 0.5, 0.9};
    const int dfs[][2] = {{1, 1}, {1, 10}, {2, 5}, {3, 7}, {4, 6}, {12, 30}};
    for (const auto &d : dfs)
        for (double p : ps) {
            double F = f_crit(p, d[0], d[1]);
            if (F < 9998.0) {
                EXPECT_NEAR(f_prob(F, d[0], d[1]), p, 1e-5)
                    << "p=" << p << " df " << d[0] << "," << d[1];
            }
        }
    // Points far above 9999, where the search once pinned: F(1, 1) has the
    // closed form cot^2(pi p / 2), and F(2, 2) is 1/p - 1.
    const double small[] = {1e-3, 1e-6, 1e-10, 1e-15, 1e-300};
    for (double p : small) {
        double cot = 1 / std::tan(M_PI * p / 2);
        EXPECT_NEAR(f_crit(p, 1, 1), cot * cot, 1e-9 * cot * cot) << p;
        EXPECT_NEAR(f_crit(p, 2, 2), 1 / p - 1, 1e-9 / p) << p;
    }
}

// Answers beyond the largest double are given as the largest double; the
// first probe 1/p overflows there.
TEST(FCrit, FiniteBeyondTheLargestDouble)
{
    const double ps[] = {1e-309, 1e-321, 4.9e-324};
    for (double p : ps) {
        EXPECT_EQ(f_crit(p, 1, 1), DBL_MAX) << p;
        EXPECT_EQ(f_crit(p, 2, 2), DBL_MAX) << p;
    }
}

// F(d1, d2) at F and F(d2, d1) at 1/F are the two sides of one split, so
// the tails add to 1; with equal degrees of freedom the median is exactly
// 1. Large degrees of freedom drive the running term of the series far
// below the smallest double before it climbs back: it must not be lost.
TEST(FProb, ReciprocalSymmetryUpToLargeDegrees)
{
    const int dfs[][2] = {{1, 1},      {3, 7},       {4, 6},        {2, 9},
                          {40, 60},    {999, 1000},  {2000, 2001},  {5000, 5000},
                          {5001, 5001}, {4999, 30000}, {32767, 32767}, {32766, 1},
                          {1, 32767},  {2, 32767},   {32767, 2}};
    const double Fs[] = {0.9, 0.98, 1.0, 1.02, 1.1, 2.0};
    for (const auto &d : dfs) {
        if (d[0] == d[1]) {
            EXPECT_NEAR(f_prob(1.0, d[0], d[1]), 0.5, 1e-9) << d[0] << "," << d[1];
        }
        for (double F : Fs) {
            double up = f_prob(F, d[0], d[1]), down = f_prob(1.0 / F, d[1], d[0]);
            EXPECT_NEAR(up + down, 1.0, 1e-9) << "F=" << F << " df " << d[0] << "," << d[1];
        }
    }
    // df1 = 2 has the closed form (1 + 2F/df2)^(-df2/2) at any df2.
    const double big2[] = {3001, 10000, 32767};
    for (double d2 : big2)
        EXPECT_NEAR(f_prob(1.0, 2, static_cast<int>(d2)), std::pow(1 + 2 / d2, -d2 / 2), 1e-12);
}

// Reference values from numerical integration of the F density.
TEST(FProb, PrintedValuesAtLargeDegrees)
{
    const ProbCase cases[] = {
        {1.01, 32767, 30001, "0.189353"},
        {1.03, 32767, 30001, "0.004463"},
        {1.01, 3001, 2000, "0.404809"},
        {1.03, 3001, 2000, "0.235589"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(six(f_prob(c.F, c.df1, c.df2)), c.printed)
            << c.F << " " << c.df1 << "," << c.df2;
}

// Far out in the tail a long series stops once no term left can move its
// sum. Over ratios from the middle of the distribution to where 2w(1 + w)
// overflows, every parity pair and one degree of freedom on either side,
// the sum must be the literal series' bit for bit, and wherever it stopped
// every term the literal loops would still have formed must lie under the
// bound it stopped by (in logs; the bound's own roundings are some 1e-9).
// The largest share of the bound used is printed: 0 where the next term is
// the largest and its bound is exact.
TEST(FSeries, StopsOnlyWhereTheRestCannotMoveTheSum)
{
#if defined(__SANITIZE_ADDRESS__)
    const double step = 1.2, far = 1.0e8;
#else
    const double step = 1.05, far = 4.0;
#endif
    const int dfs[][2] = {{32767, 32767}, {1, 32767}, {32767, 1}, {32766, 32767},
                          {32767, 32766}, {2, 32767},  {32766, 2}, {1000, 1000},
                          {513, 511},     {4097, 30},  {30, 4097}, {16001, 3}};
    int bad = 0, stops = 0;
    double used = -HUGE_VAL;
    for (const auto &d : dfs) {
        std::vector<double> Fs;
        for (double F = 0.9; F < 1e4; F *= step)
            Fs.push_back(F);
        for (double F = 1e4; F < 1e154; F *= far)
            Fs.push_back(F);
        for (double F : Fs) {
            double fast = f_series(F, d[0], d[1]), slow = f_series_literal(F, d[0], d[1]);
            if (std::memcmp(&fast, &slow, sizeof fast) != 0 && bad++ < 10)
                ADD_FAILURE() << "df " << d[0] << " " << d[1] << " F " << F << " literal " << slow
                              << " fast " << fast;
            double bound, largest;
            if (f_series_rest(F, d[0], d[1], &bound, &largest)) {
                stops++;
                EXPECT_LE(largest, bound + 1e-6) << "df " << d[0] << " " << d[1] << " F " << F;
                used = std::fmax(used, largest - bound);
            }
        }
    }
    EXPECT_EQ(bad, 0);
    EXPECT_GT(stops, 200);
    std::printf("stopped early %d times; largest term less bound, in logs: %.3g\n", stops, used);
}

TEST(FCrit, MedianOfEqualLargeDegreesIsOne)
{
    const int dfs[] = {11, 1001, 5001, 32767};
    for (int d : dfs)
        EXPECT_EQ(six(f_crit(0.5, d, d)), "1.000000") << d;
}

// Long double bounds become the replay's double bounds by rounding
// outward: a lower bound to the double at or below it, an upper one to
// the double at or above it. Values just above and just below a double,
// halfway between two (where rounding to nearest goes the wrong way for
// one side), beyond either end of the doubles' range, both signs.
struct OutwardCase {
    long double v;
    double down, up;
};

const OutwardCase Outward[] = {
    {1.0L, 1.0, 1.0},
    {1.0L + 0x1p-60L, 1.0, 0x1.0000000000001p+0},
    {1.0L - 0x1p-62L, 0x1.fffffffffffffp-1, 1.0},
    {1.0L + 0x1p-53L, 1.0, 0x1.0000000000001p+0},  // halfway: to even is down
    {1.0L + 0x3p-53L, 0x1.0000000000001p+0, 0x1.0000000000002p+0},  // halfway: to even is up
    {-(1.0L + 0x1p-60L), -0x1.0000000000001p+0, -1.0},
    {-(1.0L - 0x1p-62L), -1.0, -0x1.fffffffffffffp-1},
    {0.1L, 0x1.9999999999999p-4, 0x1.999999999999ap-4},
    {1e-300L, 0x1.56e1fc2f8f358p-997, 0x1.56e1fc2f8f359p-997},
    {0x1p-1080L, 0.0, 0x1p-1074},  // below the least subnormal
    {0x1p+1030L, DBL_MAX, HUGE_VAL},  // beyond the largest double
    {0.0L, 0.0, 0.0},
};

TEST(FWideRound, RoundsOutward)
{
    for (const OutwardCase &c : Outward) {
        EXPECT_EQ(f_wide_round(c.v, true), c.down) << static_cast<double>(c.v);
        EXPECT_EQ(f_wide_round(c.v, false), c.up) << static_cast<double>(c.v);
    }
}

}  // namespace
