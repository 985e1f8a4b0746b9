// Binomial tails and critical counts summed from the logarithms of every
// term, against exact counts (made with Python's exact fractions) where the
// record-based forms drop terms below about 5.9e-39, and against those forms
// wherever the dropped terms cannot matter.
#include <cmath>

#include <gtest/gtest.h>

#include "suite.h"

using namespace suite;

namespace {

struct CountCase {
    int n, r, s;
    double p;
    int count;        // the smallest c with P(X >= c) <= p
    double attained;  // P(X >= count), to the double
};

const CountCase Counts[] = {
    {1000, 1, 2, 1e-38, 703, 6.753853756529829e-39},
    {1000, 1, 2, 1e-40, 708, 8.457170296850005e-41},
    {1000, 1, 2, 1e-50, 733, 4.17735238375452e-51},
    {1000, 1, 2, 1e-100, 824, 4.567932637018489e-101},
    {1000, 1, 2, 1e-300, 1000, 9.332636185032189e-302},
    {1000, 1, 2, 1e-21, 650, 8.0781551934828195e-22},
    {500, 1, 7, 1e-60, 225, 3.3315485452175654e-61},
    {1000, 999, 1000, 1e-200, 1001, 0.0},  // even P(X = n) is larger
    {1000, 1, 1000, 1e-250, 142, 4.270989712914895e-251},
    {300, 2, 3, 1e-45, 296, 3.161054529195915e-46},
    {1000, 1, 3, 5e-308, 901, 3.59459713017773e-309},
};

TEST(BinomialFull, CountsFarBelowTheRecordsLimit)
{
    for (const CountCase &c : Counts) {
        double p = c.p;
        EXPECT_EQ(binomial_crit_full(c.n, c.r, c.s, &p), c.count) << c.n << " " << c.p;
        EXPECT_NEAR(p, c.attained, 1e-11 * c.attained) << c.n << " " << c.p;
        EXPECT_NEAR(binomial_tail_full(c.n, c.r, c.s, c.count), c.attained, 1e-11 * c.attained);
    }
    // The record-based count is the fault these mend: short by the terms it drops.
    double p = 1e-50;
    EXPECT_NE(binomial_crit(1000, 1, 2, &p), 733);
}

// Where the dropped terms are far below the probability asked for, the two
// counts are the same, so the switch between them at BINOMIAL_FULL_BELOW
// changes no answer. (Probabilities that a tail attains exactly, such as
// 0.5 for 37 trials of 1/2, are left out: a logarithm cannot tell a tie.)
TEST(BinomialFull, SameCountsAboveTheSwitch)
{
    const int ratios[][2] = {{1, 2}, {1, 6}, {5, 6}, {1, 1000}, {999, 1000}, {3, 7}, {1, 3}};
    const double ps[] = {BINOMIAL_FULL_BELOW, 3.7e-17, 1.234e-10, 4.321e-6, 0.00123,
                         0.0137, 0.0493, 0.4771, 0.9871};
    int compared = 0;
    for (int n : {1, 2, 10, 37, 100, 333, 1000})
        for (const auto &rs : ratios)
            for (double q : ps) {
                double a = q, b = q;
                EXPECT_EQ(binomial_crit_full(n, rs[0], rs[1], &a),
                          binomial_crit(n, rs[0], rs[1], &b))
                    << n << " " << rs[0] << "/" << rs[1] << " " << q;
                // The record's own terms are good to about 1e-9, relatively.
                EXPECT_NEAR(a, b, 1e-9 * b + 1e-300);
                compared++;
            }
    EXPECT_EQ(compared, 7 * 7 * 9);
}

struct TailCase {
    int n, r, s, k;
    double exact;  // P(X >= k), exact fractions rounded to the double
};

const TailCase Tails[] = {
    {99, 1, 3, 88, 1.6009822461421036e-30},
    {1000, 1, 3, 504, 7.931296483895533e-29},
    {1000, 1, 2, 500, 0.5126125090891804},
    {1000, 1, 2, 999, 9.341968821217221e-299},
    {37, 1, 2, 19, 0.5},
    {1000, 1, 1000, 0, 1.0},
    {1000, 1, 1000, 5, 0.00363687802952179},
    {10, 1, 6, 10, 1.65381716879202e-08},
    {500, 5, 7, 1, 1.0},
    {1000, 999, 1000, 990, 0.9999999904000448},
};

TEST(BinomialFull, TailsAgainstExactFractions)
{
    for (const TailCase &c : Tails)
        EXPECT_NEAR(binomial_tail_full(c.n, c.r, c.s, c.k), c.exact, 1e-12 * c.exact)
            << c.n << " " << c.r << "/" << c.s << " " << c.k;
    EXPECT_EQ(binomial_tail_full(10, 1, 2, 11), 0.0);
    EXPECT_EQ(binomial_tail_full(10, 1, 2, -3), binomial_tail_full(10, 1, 2, 0));
    EXPECT_EQ(binomial_tail_full(10, 2, 1, 3), -1.0);
    double p = 0.5;
    EXPECT_EQ(binomial_crit_full(10, 0, 2, &p), -1);
    EXPECT_EQ(p, -1.0);
}

}  // namespace
