// Pearson correlation: the bounds, the no-spread rule, the position trend,
// and agreement with a correlation computed from deviations about the means.
#include "suite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using suite::pearson_r;

namespace {

// Reference: the textbook two-pass form on deviations from the means.
double centred_r(const std::vector<float> &x, const std::vector<float> &y) {
    // Sums both series to get the means; n comes from y, so x must hold at least as many values
    // (the positions vector when pearson_r is given no x).
    double mx = 0, my = 0;
    size_t n = y.size();
    for (size_t i = 0; i < n; i++) {
        mx += x[i];
        my += y[i];
    }
    mx /= n;
    my /= n;
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < n; i++) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    // A series with no spread makes sxx * syy zero, so the tests call this reference only on data
    // where both series vary.
    return sxy / std::sqrt(sxx * syy);
}

struct CorCase {
    const char *what;
    // An empty x is passed as a null pointer, and pearson_r then pairs y with its positions.
    std::vector<float> x;  // empty: positions
    std::vector<float> y;
    double expect;
};

// The constant and one-pair cases expect 0 rather than a division by zero, and values differing
// only in the sixth decimal count as no spread.
const CorCase exact_cases[] = {
    {"identical", {1, 2, 3, 4}, {1, 2, 3, 4}, 1.0},
    {"reversed", {1, 2, 3, 4}, {4, 3, 2, 1}, -1.0},
    {"linear, other scale", {1, 2, 3}, {10, 30, 50}, 1.0},
    {"constant y", {1, 2, 3, 4}, {2.5f, 2.5f, 2.5f, 2.5f}, 0.0},
    {"constant x", {7, 7, 7}, {1, 2, 3}, 0.0},
    {"one pair", {3}, {5}, 0.0},
    {"trend over positions", {}, {5, 7, 9}, 1.0},
    {"falling trend over positions", {}, {9, 4, -1, -6}, -1.0},
    {"spread only in the sixth decimal", {}, {1.000001f, 1.000002f, 1.000003f}, 0.0},
    {"two cases, equal ranks", {1, 2}, {1.5f, 1.5f}, 0.0},
};

TEST(PearsonR, ExactResults) {
    for (const CorCase &c : exact_cases) {
        int n = static_cast<int>(c.y.size());
        double r = pearson_r(c.x.empty() ? nullptr : c.x.data(), c.y.data(), n);
        EXPECT_NEAR(r, c.expect, 1e-12) << c.what;
    }
}

// Each expectation is rounded to three decimals; B with C gives deviations -1, 1, 1, -1 against
// 1.5, -1.5, 0, 0, so r = -3 / sqrt(4 * 4.5) = -0.7071.
const CorCase rank_pairs[] = {
    {"A with B", {1.5f, 3, 1.5f, 4}, {1.5f, 3.5f, 3.5f, 1.5f}, -0.236},
    {"A with C", {1.5f, 3, 1.5f, 4}, {4, 1, 2.5f, 2.5f}, -0.500},
    {"B with C", {1.5f, 3.5f, 3.5f, 1.5f}, {4, 1, 2.5f, 2.5f}, -0.707},
    {"B with A", {1.5f, 3.5f, 3.5f, 1.5f}, {1.5f, 3, 1.5f, 4}, -0.236},
};

TEST(PearsonR, RankCorrelationsOfThreeConditions) {
    for (const CorCase &c : rank_pairs) {
        double r = pearson_r(c.x.data(), c.y.data(), 4);
        // The 0.0005 tolerance covers that rounding; the reference check that follows is the
        // strict one.
        EXPECT_NEAR(r, c.expect, 0.0005) << c.what;
        EXPECT_NEAR(r, centred_r(c.x, c.y), 1e-12) << c.what;
    }
}

TEST(PearsonR, AgreesWithCentredFormOnLongerData) {
    std::vector<float> x, y, pos;
    // The modular formulas give 500 fixed, irregular values with spread in both series.
    for (int i = 0; i < 500; i++) {
        x.push_back(static_cast<float>((i * 37) % 101));
        y.push_back(static_cast<float>((i * 53) % 97 + i % 7));
        pos.push_back(static_cast<float>(i));
    }
    EXPECT_NEAR(pearson_r(x.data(), y.data(), 500), centred_r(x, y), 1e-9);
    // The reference takes 0, 1, 2 ... as the positions; a correlation is unchanged by shifting
    // them.
    EXPECT_NEAR(pearson_r(nullptr, y.data(), 500), centred_r(pos, y), 1e-9);
}

}  // namespace
