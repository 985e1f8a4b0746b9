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

TEST(NormalProb, FixedValuesFarOut)
{
    EXPECT_EQ(normal_prob(0.0), 0.5);
    const double big[] = {9.0, 40.0, 1e6, 1e300, INFINITY};
    for (double z : big)
        EXPECT_EQ(normal_prob(z), 1.0) << z;
    const double underflow[] = {-40.0, -1e6, -1e300, -INFINITY};
    for (double z : underflow)
        EXPECT_EQ(normal_prob(z), 0.0) << z;
    EXPECT_LT(normal_prob(5.99), 1.0);
    EXPECT_GT(normal_prob(-5.99), 0.0);
}

// Small tails keep their relative accuracy, at and beyond |z| = 6 too,
// where the polynomial gave exactly 0; the tail values are exact ones.
TEST(NormalProb, SmallTailsAreRelativelyAccurate)
{
    const struct {
        double z, tail;
    } cases[] = {
        {-3.0, 1.3498980316300945e-3}, {-5.326724, 4.9999968738165318e-8},
        {-6.0, 9.8658764503769814e-10}, {-7.941345326170997, 9.9999999999999823e-16},
        {-20.0, 2.7536241186062337e-89}, {-37.5, 4.6053530095819548e-308},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(normal_prob(c.z), c.tail, 1e-10 * c.tail) << c.z;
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

// The answer is within 0.000001 of the exact z: p lies between the tails
// either side of it, also beyond the first search interval [-6, 6]. Above
// 1/2 the check is on the mirror image, as lower tails near 1 cannot
// resolve 0.000001.
TEST(NormalCrit, InvertsNormalProb)
{
    const double ps[] = {1e-300, 1e-15, 1e-12, 5e-8, 0.001, 0.1, 0.3,
                         0.7,    0.9,   0.999, 1 - 1e-12, 1 - 1e-15};
    for (double p : ps) {
        double z = p < 0.5 ? normal_crit(p) : -normal_crit(p);
        double q = p < 0.5 ? p : 1 - p;
        EXPECT_LE(normal_prob(z - 1e-6), q) << "p=" << p;
        EXPECT_GT(normal_prob(z + 1e-6), q) << "p=" << p;
    }
    EXPECT_EQ(six(normal_crit(1e-12)), "-7.034484");
    EXPECT_EQ(six(normal_crit(1 - 1e-12)), "7.034487");
}

}  // namespace
