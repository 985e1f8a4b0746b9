// The sign test's exact tail: against exact fractions and R's binom.test,
// at the edges of its range, and across the switch from binomial_tail to
// the long double sum beyond MAXFACTOR tosses.
#include "suite.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdlib>

using suite::sign_test_tail;

namespace {

void check_rows(const char *file)
{
    auto rows = reference_rows(file, "sign");
    ASSERT_FALSE(rows.empty()) << file;
    for (const auto &w : rows) {
        int n = std::atoi(w[0].c_str()), x = std::atoi(w[1].c_str());
        double want = std::strtod(w[2].c_str(), nullptr);
        double got = sign_test_tail(n, x);
        EXPECT_TRUE(close_to(got, want)) << file << ": n " << n << " x " << x << ": " << got
                                         << " against " << want;
    }
}

TEST(SignTail, ExactFractions) { check_rows("exact_ranks_reference.txt"); }

TEST(SignTail, RBinomTest) { check_rows("exact_ranks_r.txt"); }

struct EdgeCase {
    const char *what;
    int n, x;
    double want;
};

const EdgeCase edges[] = {
    {"negative count", -1, 0, -1.0},
    {"no pairs", 0, 0, 1.0},
    {"x below 0 is the whole distribution", 10, -3, 1.0},
    {"x beyond n", 10, 11, 0.0},
    {"x beyond n past the binomial limit", 5000, 5001, 0.0},
    {"all heads of 1001: 2^-1001", 1001, 1001, 4.666318092516094e-302},
    {"all heads of 1100 underflows", 1100, 1100, 0.0},
};

TEST(SignTail, Edges)
{
    for (const EdgeCase &c : edges)
        EXPECT_TRUE(close_to(sign_test_tail(c.n, c.x), c.want)) << c.what;
}

// Past the binomial module's limit the two tails must still make up 1.
TEST(SignTail, TailsMakeOne)
{
    for (int n : {1001, 1002, 4999, 32767})
        for (int x : {n / 2 - 40, n / 2, n / 2 + 1, n / 2 + 30})
            EXPECT_NEAR(sign_test_tail(n, x) + sign_test_tail(n, n - x + 1), 1.0, 1e-13)
                << n << " " << x;
}

}  // namespace
