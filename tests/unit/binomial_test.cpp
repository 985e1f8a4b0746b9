// Tests of module binomial: exact point, tail and critical-count values, the
// normal approximations, and the limits of the arguments.
#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "numeric.h"
#include "support.h"

using namespace suite;

namespace {

// Independent reference: P(X = k) from lgamma in long double.
long double ref_point(int n, int r, int s, int k)
{
    // Takes the logarithm of C(n, k) p^k (1 - p)^(n - k) through lgamma and exponentiates once;
    // log1p(-p) keeps log(1 - p) accurate for p near 0, as at 1/1000. For n 10, p 1/2, k 5:
    // lgamma(11) - 2 lgamma(6) is ln 252, plus 10 ln 0.5, giving 252/1024.
    long double p = static_cast<long double>(r) / s;
    long double lg = std::lgamma(n + 1.0L) - std::lgamma(k + 1.0L) - std::lgamma(n - k + 1.0L) +
                     k * std::log(p) + (n - k) * std::log1p(-p);
    return std::exp(lg);
}

// Sums the reference points from max(k, 0) to n, so a negative k gives the whole distribution and
// a k past n gives 0.
long double ref_tail(int n, int r, int s, int k)
{
    long double sum = 0;
    for (int i = k < 0 ? 0 : k; i <= n; i++)
        sum += ref_point(n, r, s, i);
    return sum;
}

struct PointCase {
    int n, r, s, k;
    double value;
};

TEST(BinomialPoint, KnownValues)
{
    // Each value is C(n, k) p^k (1 - p)^(n - k) written out; for 4, 3/4, 2 that is 6 * 9/16 *
    // 1/16, or 54/256.
    const PointCase cases[] = {
        {10, 1, 2, 5, 252.0 / 1024},
        {10, 1, 2, 0, 1.0 / 1024},
        {10, 1, 2, 10, 1.0 / 1024},
        {3, 1, 6, 3, 1.0 / 216},
        {3, 1, 6, 0, 125.0 / 216},
        {4, 3, 4, 2, 6.0 * 9 / 256},
        {0, 1, 2, 0, 1.0},
        {1, 999, 1000, 1, 0.999},
    };
    for (const PointCase &c : cases) {
        EXPECT_NEAR(binomial_point(c.n, c.r, c.s, c.k), c.value, 1e-15) << c.n << " " << c.r << "/" << c.s << " " << c.k;
        EXPECT_NEAR(binomial_point_literal(c.n, c.r, c.s, c.k), c.value, 1e-15) << c.n << " " << c.k;
    }
}

TEST(BinomialPoint, CountOutsideTrialsIsImpossible)
{
    // A count outside 0..n is a valid question with probability 0.0, not the -1.0 that bad
    // arguments give.
    EXPECT_EQ(binomial_point(10, 1, 2, -1), 0.0);
    EXPECT_EQ(binomial_point(10, 1, 2, 11), 0.0);
    EXPECT_EQ(binomial_point_literal(10, 1, 2, -1), 0.0);
    EXPECT_EQ(binomial_point_literal(10, 1, 2, 11), 0.0);
}

struct TailCase {
    int n, r, s, k;
    const char *printed;
};

TEST(BinomialTail, PrintedValues)
{
    // Tails print to six decimals; for 10, 1/2 from 9 the tail is (10 + 1)/1024 = 0.0107421875,
    // printed "0.010742".
    const TailCase cases[] = {
        {10, 1, 2, 0, "1.000000"},   {10, 1, 2, 9, "0.010742"},
        {10, 1, 2, 2, "0.989258"},  {20, 1, 2, 15, "0.020695"},  {20, 2, 4, 15, "0.020695"},
        {100, 1, 6, 20, "0.219750"}, {1000, 999, 1000, 0, "1.000000"}, {10, 1, 2, 11, "0.000000"},
        {0, 1, 2, 0, "1.000000"},   {0, 1, 2, 1, "0.000000"},
    };
    for (const TailCase &c : cases) {
        EXPECT_EQ(six(binomial_tail(c.n, c.r, c.s, c.k)), c.printed) << c.n << " " << c.r << "/" << c.s << " " << c.k;
        EXPECT_EQ(six(binomial_tail_literal(c.n, c.r, c.s, c.k)), c.printed) << c.n << " " << c.k;
    }
    // C(10,8) + C(10,9) + C(10,10) = 45 + 10 + 1 = 56 outcomes of 1024.
    EXPECT_NEAR(binomial_tail(10, 1, 2, 8), 56.0 / 1024, 1e-15);
    EXPECT_NEAR(binomial_tail(1000, 999, 1000, 0), 1.0, 1e-12);
    // A ratio not in lowest terms lands on the same prime exponents.
    EXPECT_EQ(binomial_tail(20, 2, 4, 15), binomial_tail(20, 1, 2, 15));
    // EXPECT_EQ demands the same double, not just close ones, for 300/1000 and 3/10.
    EXPECT_EQ(binomial_tail(600, 300, 1000, 200), binomial_tail(600, 3, 10, 200));
}

TEST(BinomialTail, NegativeCountIsWholeDistribution)
{
    EXPECT_EQ(binomial_tail(10, 1, 3, -4), binomial_tail(10, 1, 3, 0));
    EXPECT_EQ(binomial_tail_literal(10, 1, 3, -4), binomial_tail_literal(10, 1, 3, 0));
}

// Against the lgamma reference over a spread of trials, ratios and counts,
// including counts far out in both tails and trials at the limit.
TEST(BinomialTail, AgreesWithIndependentSums)
{
    struct Ratio {
        int r, s;
    };
    // 7/13 is a ratio with a prime denominator that no other test here uses.
    const Ratio ratios[] = {{1, 2}, {1, 6}, {5, 6}, {1, 1000}, {999, 1000}, {7, 13}};
    const int trials[] = {1, 2, 7, 25, 60, 333, 1000};
    for (const Ratio &q : ratios)
        for (int n : trials)
            for (int k = 0; k <= n; k += (n > 60 ? 37 : 1)) {
                double got = binomial_tail(n, q.r, q.s, k);
                EXPECT_NEAR(got, static_cast<double>(ref_tail(n, q.r, q.s, k)), 1e-11)
                    << n << " " << q.r << "/" << q.s << " " << k;
            }
}

struct CritCase {
    int n, r, s;
    double p;
    int count;
    // A value of 0.0 demands an exact zero, a positive one agreement within 1e-15.
    double attained;   // -1: compare printed only
    const char *printed;
};

TEST(BinomialCrit, KnownValues)
{
    // For 10, 1/2 and 0.0001 even the tail at 10, 1/1024, exceeds the probability, so the count is
    // n + 1 with tail 0. For 0.5 the tail at 6 is (210 + 120 + 45 + 10 + 1)/1024 = 386/1024, while
    // at 5 it is 638/1024, above 0.5.
    const CritCase cases[] = {
        {10, 1, 2, 0.05, 9, 11.0 / 1024, "0.010742"},
        {10, 1, 2, 0.0001, 11, 0.0, "0.000000"},
        {100, 1, 6, 0.05, 24, -1, "0.037864"},
        {10, 1, 2, 0.5, 6, 386.0 / 1024, "0.376953"},
        {0, 1, 2, 0.5, 1, 0.0, "0.000000"},
        {1, 1, 2, 0.5, 1, 0.5, "0.500000"},
    };
    for (const CritCase &c : cases) {
        for (int literal = 0; literal < 2; literal++) {
            double p = c.p;
            int k = literal ? binomial_crit_literal(c.n, c.r, c.s, &p) : binomial_crit(c.n, c.r, c.s, &p);
            EXPECT_EQ(k, c.count) << c.n << " " << c.r << "/" << c.s << " " << c.p << " literal " << literal;
            EXPECT_EQ(six(p), c.printed) << c.n << " " << c.p << " literal " << literal;
            if (c.attained == 0.0) {
                EXPECT_EQ(p, 0.0);
            } else if (c.attained > 0) {
                EXPECT_NEAR(p, c.attained, 1e-15);
            }
        }
    }
}

// The count found is the smallest whose tail fits, by the reference sums.
TEST(BinomialCrit, SmallestCountWhoseTailFits)
{
    const double probs[] = {0.5, 0.1, 0.05, 0.01, 0.001, 1e-6};
    const int trials[] = {5, 30, 200, 1000};
    for (int n : trials)
        for (double q : probs) {
            double p = q;
            // Every probability here is below 1 and the tail from 0 is 1, so the count is at least
            // 1; k - 1 having a tail above q shows k is the smallest count that fits.
            int k = binomial_crit(n, 1, 3, &p);
            ASSERT_GE(k, 1);
            ASSERT_LE(k, n + 1);
            EXPECT_NEAR(p, static_cast<double>(ref_tail(n, 1, 3, k)), 1e-11) << n << " " << q;
            EXPECT_LE(p, q);
            EXPECT_GT(static_cast<double>(ref_tail(n, 1, 3, k - 1)), q) << n << " " << q;
        }
}

TEST(BinomialCrit, WholeDistributionUnderTheProbability)
{
    for (int literal = 0; literal < 2; literal++) {
        // A probability above 1 admits count 0, whose tail is the whole distribution.
        double p = 2.0;
        int k = literal ? binomial_crit_literal(10, 1, 2, &p) : binomial_crit(10, 1, 2, &p);
        EXPECT_EQ(k, 0);
        EXPECT_NEAR(p, 1.0, 1e-15);
    }
}

TEST(Binomial, ArgumentsOutOfRange)
{
    struct Case {
        int n, r, s;
    };
    // Rejected: n below 0 or above 1000, r outside 1..s - 1 (so r equal to s too), and s above
    // 1000.
    const Case cases[] = {
        {1001, 1, 2}, {-1, 1, 2}, {10, 0, 2}, {10, 2, 2}, {10, 3, 2}, {10, 1, 1001}, {10, -1, 2},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(binomial_point(c.n, c.r, c.s, 1), -1.0) << c.n << " " << c.r << "/" << c.s;
        EXPECT_EQ(binomial_tail(c.n, c.r, c.s, 1), -1.0) << c.n << " " << c.r << "/" << c.s;
        EXPECT_EQ(binomial_point_literal(c.n, c.r, c.s, 1), -1.0);
        EXPECT_EQ(binomial_tail_literal(c.n, c.r, c.s, 1), -1.0);
        double p = 0.05, q = 0.05;
        // The critical functions signal bad arguments both by returning -1 and by writing -1.0
        // through the probability pointer.
        EXPECT_EQ(binomial_crit(c.n, c.r, c.s, &p), -1);
        EXPECT_EQ(p, -1.0);
        EXPECT_EQ(binomial_crit_literal(c.n, c.r, c.s, &q), -1);
        EXPECT_EQ(q, -1.0);
    }
    // The limits themselves are accepted.
    EXPECT_NEAR(binomial_tail(1000, 999, 1000, 1000), std::pow(0.999, 1000), 1e-12);
    EXPECT_NEAR(binomial_point(1000, 1, 1000, 0), std::pow(0.999, 1000), 1e-12);
}

struct NormalCase {
    int n, r, s, k;
    const char *printed;
};

TEST(BinomialNormalTail, PrintedValues)
{
    // Continuity-corrected normal tail: for 30, 1/2 from 20, mean 15 and sd sqrt(7.5) about 2.739,
    // 19.5 lies about 1.643 sd out, an upper tail of about 0.0502.
    const NormalCase cases[] = {
        {30, 1, 2, 20, "0.050174"},
        {30, 1, 2, 15, "0.500000"},
        {30, 1, 2, 10, "0.949826"},
        // Within half a count of the mean the correction stops at zero.
        {10, 1, 3, 3, "0.500000"},
        {10, 1, 2, 5, "0.500000"},
    };
    for (const NormalCase &c : cases)
        EXPECT_EQ(six(binomial_normal_tail(c.n, c.r, c.s, c.k)), c.printed) << c.n << " " << c.k;
}

// Mean 10/3 and sd sqrt(20/9): 4 and 2 lie 2/3 and 4/3 from the mean, 1/6 and
// 5/6 after the correction; the expected tails come from erfc.
TEST(BinomialNormalTail, CorrectionTowardTheMean)
{
    EXPECT_NEAR(binomial_normal_tail(10, 1, 3, 4), 0.455489646255317, 1e-6);
    EXPECT_NEAR(binomial_normal_tail(10, 1, 3, 2), 0.7119249389847105, 1e-6);
    // Zero trials and a ratio of 1 are both answered with -1.0.
    EXPECT_EQ(binomial_normal_tail(0, 1, 2, 0), -1.0);
    EXPECT_EQ(binomial_normal_tail(10, 2, 2, 0), -1.0);
}

TEST(BinomialNormalCrit, Values)
{
    // 15 + 1.645 * 2.739 + 0.5 is about 20.005, truncated to 20.
    EXPECT_EQ(binomial_normal_crit(30, 1, 2, 0.05), 20);
    // z(0.5) = 0: the mean plus one half, truncated.
    EXPECT_EQ(binomial_normal_crit(30, 1, 2, 0.5), 15);
    EXPECT_EQ(binomial_normal_crit(10, 1, 3, 0.5), 3);
    EXPECT_EQ(binomial_normal_crit(0, 1, 2, 0.05), -1);
}

}  // namespace
