// Tests of the factor tables of module prodlist as a process sees them:
// empty at start, grown on demand by evaluations, never refilled.
#include <gtest/gtest.h>

#include "numeric.h"

using namespace suite;

namespace {

double evaluate(int size)
{
    Prodlist *list = prodlist_new(size);
    prodlist_factorial(list, size, 1);
    prodlist_factorial(list, size - 1, -1);
    double v = prodlist_value(list);
    prodlist_free(list);
    return v;
}

TEST(FactorTables, GrowOnlyOverTheNewRange)
{
    ASSERT_EQ(Factored, 0) << "must run first in a fresh process";
    EXPECT_NEAR(evaluate(50), 50.0, 1e-12);
    EXPECT_EQ(Factored, 50);
    EXPECT_EQ(Factor[50], 2);
    EXPECT_EQ(Cofactor[50], 25);
    EXPECT_EQ(Factor[51], 0);   // not factored yet

    // Mark an entry already filled: a refill would overwrite the mark.
    short kept = Factor[49];
    Factor[49] = -1;
    EXPECT_NEAR(evaluate(200), 200.0, 1e-12);
    EXPECT_EQ(Factored, 200);
    EXPECT_EQ(Factor[49], -1);
    Factor[49] = kept;
    EXPECT_EQ(Factor[51], 3);
    EXPECT_EQ(Cofactor[51], 17);
    EXPECT_EQ(Factor[199], 1);
    EXPECT_EQ(Cofactor[199], 199);
    EXPECT_EQ(Factor[200], 2);
    EXPECT_EQ(Factor[201], 0);

    // A smaller evaluation leaves the tables alone.
    EXPECT_NEAR(evaluate(20), 20.0, 1e-12);
    EXPECT_EQ(Factored, 200);
}

}  // namespace
