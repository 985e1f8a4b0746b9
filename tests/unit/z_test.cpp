// Tests of module z: the normal lower tail and its inverse.
#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "suite.h"
#include "support.h"

using namespace suite;

namespace {

struct ProbCase {
    double z;
    const char *printed;
};

TEST(NormalProb, PrintedValues)
{
    const ProbCase cases[] = {
        {1.96, "0.975002"}, {-1.96, "0.024998"}, {1.0, "0.841345"},
        {0.0, "0.500000"},  {2.0, "0.977250"},   {-2.0, "0.022750"},
        {3.0, "0.998650"},  {-0.5, "0.308538"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(six(normal_prob(c.z)), c.printed) << "z=" << c.z;
}

TEST(NormalProb, FixedValuesAtAndBeyondRange)
{
    EXPECT_EQ(normal_prob(0.0), 0.5);
    const double big[] = {6.0, 6.5, 1e6, 1e300, INFINITY};
    for (double z : big) {
        EXPECT_EQ(normal_prob(z), 1.0) << z;
        EXPECT_EQ(normal_prob(-z), 0.0) << -z;
    }
    // Just inside the range the polynomial still answers.
    EXPECT_LT(normal_prob(5.99), 1.0);
    EXPECT_GT(normal_prob(-5.99), 0.0);
}

// Against the exact normal distribution, computed from erfc: the polynomial
// is good to well under a unit of the sixth decimal everywhere.
TEST(NormalProb, AgreesWithErfcAndIsSymmetric)
{
    for (double z = -5.9; z <= 5.9; z += 0.05) {
        double exact = 0.5 * std::erfc(-z / std::sqrt(2.0));
        EXPECT_NEAR(normal_prob(z), exact, 2e-7) << "z=" << z;
        EXPECT_NEAR(normal_prob(-z), 1.0 - normal_prob(z), 1e-15) << "z=" << z;
    }
}

// |z| = 2 is where the inner polynomial hands over to the outer one; both
// sides of the switch must agree with the exact value.
TEST(NormalProb, RegionSwitchAtTwo)
{
    const double zs[] = {1.999999, 2.0, 2.000001, -1.999999, -2.0, -2.000001};
    for (double z : zs) {
        double exact = 0.5 * std::erfc(-z / std::sqrt(2.0));
        EXPECT_NEAR(normal_prob(z), exact, 2e-7) << "z=" << z;
    }
    EXPECT_NEAR(normal_prob(1.999999), normal_prob(2.0), 1e-6);
    EXPECT_LE(normal_prob(1.999999), normal_prob(2.0) + 1e-9);
}

TEST(NormalCrit, PrintedValues)
{
    const struct {
        double p;
        const char *printed;
    } cases[] = {
        {0.975, "1.959964"}, {0.05, "-1.644854"}, {0.5, "0.000000"},
        {0.025, "-1.959964"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(six(normal_crit(c.p)), c.printed) << "p=" << c.p;
}

TEST(NormalCrit, OutsideOpenIntervalGivesZero)
{
    const double ps[] = {0.0, 1.0, -0.3, 2.0, -INFINITY};
    for (double p : ps)
        EXPECT_EQ(normal_crit(p), 0.0) << "p=" << p;
}

TEST(NormalCrit, InvertsNormalProbWithinRange)
{
    const double ps[] = {1e-12, 0.001, 0.1, 0.3, 0.7, 0.9, 0.999, 1 - 1e-12};
    for (double p : ps) {
        double z = normal_crit(p);
        EXPECT_GE(z, -6.0);
        EXPECT_LE(z, 6.0);
        if (p > 1e-9 && p < 1 - 1e-9) {
            EXPECT_NEAR(normal_prob(z), p, 1e-6) << "p=" << p;
        }
    }
    // Probabilities beyond the polynomial's range pin to the range's ends.
    EXPECT_NEAR(normal_crit(1e-12), -6.0, 1e-6);
    EXPECT_NEAR(normal_crit(1 - 1e-12), 6.0, 1e-6);
}

}  // namespace
