// Edge values of the F distribution's upper tail that reach it from the
// programs: a ratio that is infinite or not a number (a t of 1e200 squares
// to infinity; an infinite difference over an infinite spread is NaN) with
// no degrees of freedom for the numerator.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "suite.h"

using suite::f_prob;

namespace {

TEST(FProbEdges, NoNumeratorDegreesGiveOneForAnyRatio)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double F : {inf, -inf, nan, -nan})
        for (int df1 : {0, -1})
            for (int df2 : {1, 2, 7, 0}) {
                EXPECT_EQ(f_prob(F, df1, df2), 1.0) << F << " " << df1 << "," << df2;
                // Either degree missing, in either place.
                EXPECT_EQ(f_prob(F, df2, df1), 1.0) << F << " " << df2 << "," << df1;
            }
}

}  // namespace
