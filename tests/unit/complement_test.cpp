// complement_of against 1 - x worked out exactly (Python's fractions, then
// rounded once to a double): the same double for every word.
#include <gtest/gtest.h>

#include "suite.h"

using namespace suite;

namespace {

struct ComplementCase {
    const char *word;
    double expected;
};

const ComplementCase Cases[] = {
    {"0", 1.0},  // x is 0
    {"0.5", 0.5},
    {".05", 0.95},  // no digit before the point
    {"0.999999999999999", 1e-15},  // 1.0 - atof would give 9.992007e-16
    {"0.9999999999999999999999", 1e-22},  // more digits than a double holds
    {"1", 0.0},  // x is 1
    {"1.000", 0.0},  // zeros after the point of 1
    {"+0.25", 0.75},  // a sign before the digits
    {"1e-15", 0.999999999999999},
    {"5e-1", 0.5},  // a digit other than 0 before an exponent
    {"2.5E-8", 0.999999975},  // capital E
    {"0.1e1", 0.0},  // an exponent that makes x 1
    {"0.0001e+2", 0.99},
    {"1e-400", 1.0},  // so small that 1 - x is 1 in doubles
    {"1e-401", 1.0},
    {"123e-5", 0.99877},  // digits before the point moved after it
    {"0.3333333333333333333333333333333333333333", 0.6666666666666666},
    {"0.1000000000000000055511151231257827021181583404541015625", 0.9},  // 0.1's double
};

TEST(ComplementOf, EqualsOneMinusXRoundedOnce)
{
    for (const ComplementCase &c : Cases)
        EXPECT_EQ(complement_of(c.word), c.expected) << c.word;
}

}  // namespace
