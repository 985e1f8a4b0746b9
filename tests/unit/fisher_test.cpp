// Tests of module fisher: single-table probabilities, one-tail sums, the
// mirror count and the three printed probability lines.
#include <climits>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "suite.h"

using namespace suite;

namespace {

std::string printed(int a, int b, int c, int d)
{
    testing::internal::CaptureStdout();
    fisher_test(a, b, c, d);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

std::string lines(const char *one, const char *other, const char *two)
{
    std::string s = std::string("\tFisher Exact One-Tailed Probability ") + one + "\n";
    if (other)
        s += std::string("\tFisher Exact Other-Tail Probability ") + other + "\n";
    if (two)
        s += std::string("\tFisher Exact Two-Tailed Probability ") + two + "\n";
    return s;
}

struct PrintCase {
    int a, b, c, d;
    const char *one, *other, *two;   // each 12 characters wide
};

TEST(FisherTest, PrintedLines)
{
    const PrintCase cases[] = {
        // Tails 2 7 8 2 down to 0 9 10 0, and of the mirror 7 2 3 7 up to 9 0 1 9.
        {2, 7, 8, 2, "    0.018522", "    0.051257", "    0.069779"},
        // Both tails hold the whole distribution; the sum is capped.
        {1, 1, 1, 1, "    0.833333", "    0.833333", "    1.000000"},
        {3, 1, 1, 3, "    0.242857", "    0.242857", "    0.485714"},
        // 2E - a = -0.14 truncates to 0: the mirror table is 0 5 4 5.
        {3, 2, 1, 8, "    0.094905", "    0.125874", "    0.220779"},
        {0, 5, 5, 0, "    0.003968", "    0.003968", "    0.007937"},
        // The mirror 3 -1 5 3 has a negative cell: its tail is empty.
        {0, 2, 8, 0, "    0.022222", "    0.000000", "    0.022222"},
    };
    for (const PrintCase &c : cases)
        EXPECT_EQ(printed(c.a, c.b, c.c, c.d), lines(c.one, c.other, c.two))
            << c.a << " " << c.b << " " << c.c << " " << c.d;
}

// Exponent form: the digits of the exact probabilities (found apart, as
// fractions), in a field of 13 after the label of 35. A table's probability
// below 1 / PRODLIST_HUGE evaluates to 0, so the tails are exact to these
// digits for totals up to about 130 (grouporder asks for 100 at most); the
// most extreme table of 100 is the smallest such tail.
TEST(FisherTest, ExponentForm)
{
    struct Case {
        int a, b, c, d;
        const char *out;
    };
    const Case cases[] = {
        {2, 7, 8, 2,
         "\tFisher Exact One-Tailed Probability 1.852173e-02\n"
         "\tFisher Exact Other-Tail Probability 5.125679e-02\n"
         "\tFisher Exact Two-Tailed Probability 6.977852e-02\n"},
        // 1 / C(100, 50) each way.
        {0, 50, 50, 0,
         "\tFisher Exact One-Tailed Probability 9.911653e-30\n"
         "\tFisher Exact Other-Tail Probability 9.911653e-30\n"
         "\tFisher Exact Two-Tailed Probability 1.982331e-29\n"},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStdout();
        fisher_test(c.a, c.b, c.c, c.d, 1);
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.a << " " << c.b;
    }
}

TEST(FisherTest, TotalOutOfRangePrintsNothing)
{
    struct Case {
        int a, b, c, d;
    };
    const Case cases[] = {{0, 0, 0, 0}, {1001, 0, 0, 0}, {250, 250, 250, 251}, {-3, 1, 1, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(printed(c.a, c.b, c.c, c.d), "") << c.a << " " << c.b << " " << c.c << " " << c.d;
}

struct TailCase {
    int a, b, c, d;
    double tail;   // from exact binomial coefficients
};

TEST(FisherTail, Sums)
{
    const TailCase cases[] = {
        {2, 7, 8, 2, 0.018521725952},
        {40, 60, 55, 45, 0.023582742692},
        {5, 5, 5, 5, 0.671859100652},
        {1, 4, 4, 1, 0.103174603175},
        {250, 250, 250, 250, 0.525212408837},
        {1000, 0, 0, 0, 1.0},
    };
    for (const TailCase &c : cases)
        EXPECT_NEAR(fisher_tail(c.a, c.b, c.c, c.d), c.tail, 1e-10)
            << c.a << " " << c.b << " " << c.c << " " << c.d;
    EXPECT_EQ(fisher_tail(0, 0, 0, 0), -1.0);
    EXPECT_EQ(fisher_tail(500, 500, 1, 0), -1.0);
    EXPECT_EQ(fisher_tail(2147483647, 2147483647, 2, 0), -1.0);
    // A negative smallest cell sums nothing.
    EXPECT_EQ(fisher_tail(3, -1, 5, 3), 0.0);
}

TEST(FisherTail, ZeroCellIsOneTable)
{
    EXPECT_EQ(fisher_tail(0, 5, 4, 5), fisher_prob(0, 5, 4, 5, 14));
    EXPECT_EQ(fisher_tail(6, 0, 2, 9), fisher_prob(6, 0, 2, 9, 17));
}

TEST(FisherProb, SingleTables)
{
    EXPECT_NEAR(fisher_prob(40, 60, 55, 45, 200), 0.011964392724, 1e-12);
    EXPECT_NEAR(fisher_prob(0, 2, 8, 0, 10), 1.0 / 45, 1e-15);
    EXPECT_EQ(fisher_prob(0, 0, 0, 0, 0), 1.0);
    // Arguments that no table has.
    EXPECT_EQ(fisher_prob(1, 2, 3, 4, 11), -1.0);
    EXPECT_EQ(fisher_prob(1, -2, 3, 4, 6), -1.0);
    EXPECT_EQ(fisher_prob(500, 500, 1, 0, 1001), -1.0);
}

// The record is shared: a smaller table between two larger ones changes
// nothing, nor does a larger one after a smaller.
TEST(FisherProb, SharedRecordAcrossTotals)
{
    double first = fisher_tail(40, 60, 55, 45);
    double small = fisher_tail(3, 2, 1, 4);
    double again = fisher_tail(40, 60, 55, 45);
    EXPECT_EQ(first, again);
    EXPECT_EQ(small, fisher_tail(3, 2, 1, 4));
    EXPECT_NEAR(again, 0.023582742692, 1e-10);
    EXPECT_EQ(printed(2, 7, 8, 2), lines("    0.018522", "    0.051257", "    0.069779"));
}

struct MirrorCase {
    int a, b, c, d, mirror;
};

TEST(FisherMirror, TruncatesTowardZero)
{
    const MirrorCase cases[] = {
        {2, 7, 8, 2, 7},   // E = 90/19 = 4.74, 2E - a = 7.47
        {3, 2, 1, 8, 0},   // 2E - a = -0.14
        {1, 1, 1, 1, 1},   // E = 1 exactly
        {0, 2, 8, 0, 3},   // 2E = 3.2
        {5, 0, 0, 5, 0},   // E = 2.5, 2E - a = 0
        {9, 0, 1, 0, 9},   // E = 9, 2E - a = 9
        {10, 1, 1, 0, 10}, // E = 121 / 12, 2E - a = 10.17
        {1, 0, 10, 1, 0},  // E = 11 / 12, 2E - a = 0.83
        {4, 0, 0, 10, -1}, // E = 16 / 14, 2E - a = -1.71
        {0, 0, 0, 0, 0},   // no total: the cell itself
        {7, 0, 0, -7, 7},  // no total: the cell itself
    };
    for (const MirrorCase &c : cases)
        EXPECT_EQ(fisher_mirror(c.a, c.b, c.c, c.d), c.mirror) << c.a << " " << c.b << " " << c.c << " " << c.d;
}

// Cells anywhere in the int range: a mirror count beyond int is not made;
// the cell itself is the answer. The expected count is worked in exact
// rationals in each comment.
TEST(FisherMirror, CountBeyondIntGivesTheCell)
{
    const int M = INT_MAX, m = INT_MIN;
    const MirrorCase cases[] = {
        {0, M, M, 0, M},              // N = 2M: 2E - a = M
        {0, M, M, -1, M},             // N = 2M - 1: 2E - a = M + 1/2, truncated
        {0, M, M, -2, 0},             // N = 2M - 2: 2E - a = M + 1 + 1/(M - 1)
        {0, M, M, -(M - 1), 0},       // N = M + 1: 2E - a = 2M^2/(M + 1), near 2^32
        {m, M, M, 1, m},              // N = M: 2E - a = 2^31 + 2/M
        {0, m, M, M, 0},              // N = M - 1: 2E - a near -2^32
        {M, 0, 0, M, 0},              // N = 2M: 2E - a = 0
        {-5, m + 5, 0, M, -5},        // N = -1: no table
    };
    for (const MirrorCase &c : cases)
        EXPECT_EQ(fisher_mirror(c.a, c.b, c.c, c.d), c.mirror) << c.a << " " << c.b << " " << c.c << " " << c.d;
}

}  // namespace
