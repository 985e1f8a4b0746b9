// Tests of module chisq: the chi-square upper tail and its inverse.
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numeric.h"
#include "suite.h"
#include "support.h"

using namespace suite;

namespace {

TEST(ChisqProb, PrintedValues)
{
    const struct {
        double x;
        int df;
        const char *printed;
    } cases[] = {
        {3.841459, 1, "0.050000"}, {5.991, 2, "0.050012"},
        {7.815, 3, "0.049994"},    {50.0, 30, "0.012402"},  // logarithmic form
        {100.0, 5, "0.000000"},    {18.307038, 10, "0.050000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(six(chisq_prob(c.x, c.df)), c.printed) << c.x << " df " << c.df;
}

TEST(ChisqProb, NonPositiveStatisticOrNoDegreesGiveOne)
{
    const struct {
        double x;
        int df;
    } cases[] = {{0.0, 1}, {0.0, 7}, {-1.0, 1}, {-1.0, 10}, {5.0, 0}, {5.0, -3}};
    for (const auto &c : cases)
        EXPECT_EQ(chisq_prob(c.x, c.df), 1.0) << c.x << " df " << c.df;
}

// Two degrees of freedom: the tail is exp(-x/2), exactly so up to x = 40 and
// to the last digits beyond, where it once was cut to 0.
TEST(ChisqProb, TwoDegreesIsTheExponential)
{
    const double xs[] = {0.5, 1.0, 5.991, 17.3, 39.0, 40.0};
    for (double x : xs)
        EXPECT_EQ(chisq_prob(x, 2), std::exp(-x / 2)) << x;
    const double beyond[] = {40.0001, 41.0, 41.446532, 100.0, 1400.0};
    for (double x : beyond) {
        EXPECT_GT(chisq_prob(x, 2), 0.0) << x;
        EXPECT_NEAR(chisq_prob(x, 2), std::exp(-x / 2), 1e-12 * std::exp(-x / 2)) << x;
    }
    EXPECT_EQ(chisq_prob(1e6, 2), 0.0);
}

// For even df the tail is a finite Poisson sum; for odd df it can be checked
// against the regularised incomplete gamma function through erfc at df 1.
// These cover both the direct form (x/2 <= 20) and the logarithmic form.
TEST(ChisqProb, AgreesWithPoissonSumForEvenDegrees)
{
    const double xs[] = {1.0, 10.0, 30.0, 39.9, 40.1, 45.0, 60.0, 80.0};
    const int dfs[] = {4, 6, 10, 20, 30, 50};
    for (int df : dfs) {
        for (double x : xs) {
            double a = x / 2, term = std::exp(-a), sum = 0.0;
            for (int i = 0; i < df / 2; i++) {
                sum += term;
                term *= a / (i + 1);
            }
            // Terms below exp(-20) are dropped by design: a few times 1e-9.
            EXPECT_NEAR(chisq_prob(x, df), sum, 1e-7)
                << "x=" << x << " df=" << df;
        }
    }
}

TEST(ChisqProb, OddDegreesAgreeWithRecurrence)
{
    // Q(x, k+2) = Q(x, k) + (x/2)^(k/2) e^(-x/2) / Gamma(k/2 + 1)
    const double xs[] = {0.5, 3.0, 12.0, 39.0, 41.0, 44.0, 70.0};
    for (double x : xs) {
        double q = std::erfc(std::sqrt(x / 2));  // df 1
        EXPECT_NEAR(chisq_prob(x, 1), q, 5e-7) << x;
        for (int k = 1; k <= 29; k += 2) {
            q += std::exp((k / 2.0) * std::log(x / 2) - x / 2 - std::lgamma(k / 2.0 + 1));
            EXPECT_NEAR(chisq_prob(x, k + 2), q, 5e-7) << "x=" << x << " df=" << k + 2;
        }
    }
}

TEST(ChisqCrit, PrintedValues)
{
    const struct {
        double p;
        int df;
        const char *printed;
    } cases[] = {
        {0.05, 1, "3.841459"},
        {0.05, 10, "18.307038"},
        {0.01, 3, "11.344867"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(six(chisq_crit(c.p, c.df)), c.printed) << c.p << " df " << c.df;
}

TEST(ChisqCrit, FixedValuesOutsideOpenInterval)
{
    const int dfs[] = {1, 2, 5, 30};
    for (int df : dfs) {
        EXPECT_EQ(chisq_crit(0.0, df), 99999.0);
        EXPECT_EQ(chisq_crit(-0.5, df), 99999.0);
        EXPECT_EQ(chisq_crit(1.0, df), 0.0);
        EXPECT_EQ(chisq_crit(1.5, df), 0.0);
    }
}

// The answer is found to 0.000001 in x: p must lie between the tails just
// either side of it.
TEST(ChisqCrit, InvertsChisqProb)
{
    const double ps[] = {0.001, 0.05, 0.5, 0.9, 0.999};
    const int dfs[] = {1, 2, 3, 8, 25};
    for (int df : dfs)
        for (double p : ps) {
            double x = chisq_crit(p, df);
            EXPECT_GE(chisq_prob(x - 1e-6, df), p) << "p=" << p << " df=" << df;
            EXPECT_LE(chisq_prob(x + 1e-6, df), p) << "p=" << p << " df=" << df;
        }
}

}  // namespace

// The bounds the search takes on the computed series itself must hold the
// series' own double, at points around critical values (where the search
// asks) and further out, where terms join or leave the sum: asked afresh,
// and after a point nearby, whose terms and tails they then start from.
TEST(ChisqSeries, BoundsHoldTheComputedSeries)
{
    double used = 0.0, used_fine = 0.0;
    int points = 0, bounded = 0, fine = 0;
    for (int df : {40, 41, 60, 121, 399, 400, 401, 1000, 4097, 16000, 16001, 32766, 32767}) {
        for (int k = 1; k < 32768; k += 331) {
            double v = chisq_crit(k / 32768.0, df);
            for (double step : {-3.0, -0.1, -1e-3, -1e-5, -1e-7, 0.0, 1e-7, 1e-5, 1e-3, 0.1, 3.0})
            for (double from : {static_cast<double>(NAN), v, v - step}) {
                double x = v + step, lower, upper;
                points++;
                if (!chisq_series_bounds(from, x, df, &lower, &upper))
                    continue;
                bounded++;
                double s = chisq_series(x, df);
                EXPECT_LE(lower, s) << "df " << df << " x " << x;
                EXPECT_GE(upper, s) << "df " << df << " x " << x;
                double half = 0.5 * (upper - lower);
                used = std::fmax(used, std::fabs(s - (lower + half)) / half);
                // Asked with the series' own value as the level, the bounds
                // leave it open and are narrowed by summing the terms.
                double wide = upper - lower;
                ASSERT_TRUE(chisq_series_bounds_at(from, x, df, s, &lower, &upper));
                EXPECT_LE(lower, s) << "narrowed, df " << df << " x " << x;
                EXPECT_GE(upper, s) << "narrowed, df " << df << " x " << x;
                half = 0.5 * (upper - lower);
                if (upper - lower < wide) {
                    fine++;
                    used_fine = std::fmax(used_fine, std::fabs(s - (lower + half)) / half);
                }
            }
        }
    }
    EXPECT_GT(bounded, points * 9 / 10);
    // The narrowed sum needs log sums of 42 or more: not at 40 or 41
    // degrees of freedom, where a is near 20 and z at most 19.5.
    EXPECT_GT(fine, bounded * 7 / 10);
    std::printf("largest share of the computed series' bounds used: %.3g\n", used);
    std::printf("largest share of the narrowed bounds used: %.3g (%d of %d points)\n", used_fine,
                fine, bounded);
}

// A search's first midpoint near the root places brackets around the
// series' root and proves the series on either side over a range: at
// every point of each range (its ends, their neighbouring doubles, and a
// grid between) the series must lie on the side proven. Bounds asked
// afterwards at points in and around the ranges, as the search asks at its
// later midpoints (where they come from the brackets), must hold the
// series' own double.
TEST(ChisqSeries, RangesTheBracketsProveHoldTheComputedSeries)
{
    int searches = 0, proven = 0, checked = 0, bounded = 0;
    for (int df : {41, 60, 400, 1001, 4097, 16001, 32766, 32767}) {
        for (int k = 7; k < 32768; k += 1499) {
            double p = k / 32768.0;
            double v = chisq_crit(p, df);
            double spread = 1e-5 * std::sqrt(static_cast<double>(df));
            for (double first : {v - 3.0 * spread, v - 1e-7, v + 2.0 * spread}) {
                searches++;
                double range[4];
                std::vector<double> xs;
                for (int i = -40; i <= 40; i++)
                    xs.push_back(v + i * spread * 0.1);
                std::vector<double> lower(xs.size()), upper(xs.size());
                std::unique_ptr<bool[]> ok(new bool[xs.size()]);
                if (!chisq_series_ranges(first, p, df, range, xs.data(), static_cast<int>(xs.size()),
                                         lower.data(), upper.data(), ok.get()))
                    continue;
                proven++;
                for (int side = 0; side < 2; side++) {
                    double from = range[2 * side], to = range[2 * side + 1];
                    if (!(from <= to))
                        continue;
                    std::vector<double> at = {from, to, std::nextafter(from, HUGE_VAL),
                                              std::nextafter(to, -HUGE_VAL)};
                    for (int i = 1; i < 50; i++)
                        at.push_back(from + (to - from) * i / 50.0);
                    for (double x : at) {
                        double s = chisq_series(x, df);
                        checked++;
                        if (side == 0)
                            EXPECT_GE(s, p) << "df " << df << " p " << p << " x " << x;
                        else
                            EXPECT_LT(s, p) << "df " << df << " p " << p << " x " << x;
                    }
                }
                for (size_t i = 0; i < xs.size(); i++) {
                    if (!ok[i])
                        continue;
                    bounded++;
                    double s = chisq_series(xs[i], df);
                    EXPECT_LE(lower[i], s) << "df " << df << " p " << p << " x " << xs[i];
                    EXPECT_GE(upper[i], s) << "df " << df << " p " << p << " x " << xs[i];
                }
            }
        }
    }
    // Ranges are proven for most searches (not where the first midpoint
    // lies so far out that the span changes before the root, nor at 41
    // degrees of freedom, whose log sums are too short for the brackets).
    EXPECT_GT(proven, searches / 2);
    EXPECT_GT(checked, proven * 50);
    EXPECT_GT(bounded, proven * 40);
    std::printf("ranges proven in %d of %d searches, %d points checked\n", proven, searches,
                checked);
}

// Out in the upper tail the series keeps fewer and fewer terms, then none,
// and beyond a = 2^20 none can count: its bounds there, over a grid from
// df to twice df (with a point just off each) and far beyond.
TEST(ChisqSeries, BoundsHoldWhereFewTermsOrNoneAreAdded)
{
    int bounded = 0, none = 0;
    for (int df : {40, 41, 399, 1000, 4097, 32766, 32767}) {
        std::vector<double> xs;
        for (int i = 0; i <= 2000; i++) {
            xs.push_back(df * (1.0 + i * 0.0005));
            xs.push_back(std::nextafter(xs.back(), HUGE_VAL));
        }
        for (double x : {2097152.0, 2097154.0, 1e7, 1e12, 1e300})
            xs.push_back(x);
        double from = NAN;
        for (double x : xs) {
            double lower, upper;
            if (!chisq_series_bounds(from, x, df, &lower, &upper))
                continue;
            from = x;
            bounded++;
            double s = chisq_series(x, df);
            none += lower == upper;
            EXPECT_LE(lower, s) << "df " << df << " x " << x;
            EXPECT_GE(upper, s) << "df " << df << " x " << x;
        }
    }
    EXPECT_GT(bounded, 20000);
    EXPECT_GT(none, 1000);  // points where no term is added, and the bounds are exact
}

// Far from the centre the check's tail is 0 or 1 to within 1e-300, as its
// bound allows there without evaluating.
TEST(ChisqCheck, FarTailsWithinTheirBound)
{
    struct Case {
        int df;
        double x, want;
    } cases[] = {
        {40, 2000.0, 0.0},       {1000, 4000.0, 0.0},     {32767, 45000.0, 0.0},
        {32767, 99999.0, 0.0},   {1000, 60.0, 1.0},       {32767, 18796.0, 1.0},
        {32767, 1.0, 1.0},
    };
    for (const Case &c : cases) {
        double tail, rel, abs;
        ASSERT_TRUE(chisq_exact_bounded(c.x, c.df, &tail, &rel, &abs)) << c.df << " " << c.x;
        EXPECT_LE(std::fabs(tail - c.want), rel * c.want + abs) << c.df << " " << c.x;
        EXPECT_LE(std::fabs(tail - c.want), 1e-300) << c.df << " " << c.x;
    }
}

// The long double prefactor's exponent, its inputs off by all the error
// its derivation allows them (ln y by 8 units, ln Gamma(a) by 64, both
// less the one unit their decimal values here may already be off), in the
// two directions that add up: its error must stay within the bound the
// derivation gives. The whole tail's bound cannot show a fault in this
// part: the series' and the continued fraction's worst-case rounding
// budgets, far from reached, hide it. Exact values from mpmath
// (data/make_wide_exponent.py).
namespace {

struct ExponentCase {
    double a, y;
    const char *ly, *lg, *exponent;
};

const ExponentCase WideExponent[] = {
    {20, 10.0, "2.30258509299404568401799145468", "39.3398841871994940362246523946", "-3.28818232731858035586482330088"},
    {20, 17.5, "2.86220088092946837028887995521", "39.3398841871994940362246523946", "0.404133431389873369552946709656"},
    {20, 20.0, "2.99573227355399099343522357614", "39.3398841871994940362246523946", "0.574761283880325832479819128283"},
    {20, 22.5, "3.11351530921037444797401768561", "39.3398841871994940362246523946", "0.430421997007994923255701317694"},
    {20, 40.0, "3.6888794541139363028524556976", "39.3398841871994940362246523946", "-5.56229510492076797917553844255"},
    {20.5, 10.25, "2.32727770558441718503229913012", "40.8315009745307981097760874608", "-3.37230801005024581661395529328"},
    {20.5, 17.9375, "2.88689349351983987130318763065", "40.8315009745307981097760874608", "0.412315642625919251939258967515"},
    {20.5, 20.5, "3.02042488614436249444953125158", "40.8315009745307981097760874608", "0.587209191428633026439303196608"},
    {20.5, 23.0625, "3.13820792180074594898832536105", "40.8315009745307981097760874608", "0.439261422384493844484582440753"},
    {20.5, 41.0, "3.71357206670430780386676337304", "40.8315009745307981097760874608", "-5.7032736070924881305074383135"},
    {100.5, 50.25, "3.91701054693918513223085299037", "361.435540467777621555251912703", "-18.0259805003895157660511871703"},
    {100.5, 87.9375, "4.4766263348746078185017414909", "361.435540467777621555251912703", "0.5279061871204642041731071326"},
    {100.5, 100.5, "4.61015772749913044164808511183", "361.435540467777621555251912703", "1.3853111458849878303806410362"},
    {100.5, 113.0625, "4.7279407631555138961868792213", "361.435540467777621555251912703", "0.660006229351525011529449037988"},
    {100.5, 201.0, "5.30330490805907575106531723329", "361.435540467777621555251912703", "-29.4533972078405085731875307573"},
    {1000, 500.0, "6.21460809842219174263674224259", "5905.22042320918121182607691236", "-190.612324786989469189334669767"},
    {1000, 875.0, "6.77422388635761442890763074312", "5905.22042320918121182607691236", "-5.9965368515667829184461692397"},
    {1000, 1000.0, "6.90775527898213705205397436405", "5905.22042320918121182607691236", "2.53485577295584022789745169165"},
    {1000, 1125.0, "7.02553831463852050659276847352", "5905.22042320918121182607691236", "-4.68210857066070523330843883783"},
    {1000, 2000.0, "7.60090245954208236147120648551", "5905.22042320918121182607691236", "-304.31796366709885035487042685"},
    {4000.5, 2000.25, "7.60102745173023334210881978209", "29177.1174885246487276062978957", "-769.45716787785024249996435743"},
    {4000.5, 3500.4375, "8.16064323966565602837970828261", "29177.1174885246487276062978957", "-30.9017082421917860732749110725"},
    {4000.5, 4000.5, "8.29417463229017865152605190355", "29177.1174885246487276062978957", "3.22812795221096782367274446335"},
    {4000.5, 4500.5625, "8.41195766794656210606484601302", "29177.1174885246487276062978957", "-25.6433379044270222938814205998"},
    {4000.5, 8001.0, "8.987321812850123960943284025", "29177.1174885246487276062978957", "-1224.33657621772782185269015364"},
    {16383.5, 8191.75, "9.01088282923549326099628912455", "142598.542594098293017194379583", "-3160.49376131858917566167671067"},
    {16383.5, 14335.5625, "9.57049861717091594726717762508", "142598.542594098293017194379583", "-135.840999678591595142574962293"},
    {16383.5, 16383.5, "9.70403000979543857041352124601", "142598.542594098293017194379583", "3.9330713852748011755457512361"},
    {16383.5, 18431.4375, "9.82181304545182202495231535548", "142598.542594098293017194379583", "-114.306063938366871388120956254"},
    {16383.5, 32767.0, "10.3971771903553838798307533675", "142598.542594098293017194379583", "-5023.39009591086122198723178685"},
};

}  // namespace

TEST(ChisqWideExponent, BoundHoldsWithItsInputsOffByTheirAllowance)
{
    const long double U = LDBL_EPSILON * 0.5L;
    for (const ExponentCase &c : WideExponent) {
        long double ly = std::strtold(c.ly, nullptr), lg = std::strtold(c.lg, nullptr);
        long double exact = std::strtold(c.exponent, nullptr);
        for (int side : {1, -1}) {
            long double ly_off = ly + side * 7.0L * U * fabsl(ly);
            long double lg_off = lg - side * 63.0L * U * fabsl(lg);
            long double err;
            long double e = chisq_wide_exponent(c.a, c.y, ly_off, lg_off, &err);
            // The exact exponent's own rounding to long double.
            long double slack = U * fabsl(exact);
            EXPECT_LE(fabsl(e - exact), err + slack) << "a " << c.a << " y " << c.y << " side " << side;
        }
    }
}
