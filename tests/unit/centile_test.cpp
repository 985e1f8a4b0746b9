// Percentiles by interpolation between order statistics, and the float
// ordering handed to qsort.
#include "suite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using suite::centile_value;
using suite::compare_floats;

namespace {

struct CentileCase {
    std::vector<float> sorted;
    int percent;
    double expect;
};

const CentileCase centile_cases[] = {
    {{10, 20, 30, 40, 50}, 25, 17.5},   // pos 0.75
    {{10, 20, 30, 40, 50}, 75, 42.5},   // pos 3.25
    {{10, 20, 30, 40, 50}, 50, 30.0},   // odd count: the middle value
    {{10, 20, 30, 40, 50}, 0, 10.0},    // clamped to the minimum
    {{10, 20, 30, 40, 50}, 100, 50.0},  // clamped to the maximum
    {{10, 20, 30, 40, 50}, 10, 10.0},   // pos 0 exactly
    {{10, 20, 30, 40, 50}, 90, 50.0},   // pos 4 exactly
    {{10, 20, 30, 40, 50}, 5, 10.0},    // pos below 0
    {{1, 1, 2, 3, 4, 5, 6, 9}, 25, 1.5},
    {{1, 1, 2, 3, 4, 5, 6, 9}, 50, 3.5},  // even count: mean of the middle two
    {{1, 1, 2, 3, 4, 5, 6, 9}, 75, 5.5},
    {{7}, 0, 7.0},
    {{7}, 50, 7.0},
    {{7}, 100, 7.0},
    {{2, 8}, 25, 2.0},
    {{2, 8}, 50, 5.0},
    {{2, 8}, 75, 8.0},
    {{-3, -1, 0, 4}, 50, -0.5},
    {{-3, -1, 0, 4}, 25, -2.0},
};

TEST(CentileValue, InterpolatesBetweenOrderStatistics) {
    for (const CentileCase &c : centile_cases) {
        // An exactly sized heap copy: reading past the end shows under ASan.
        std::vector<float> v = c.sorted;
        EXPECT_DOUBLE_EQ(centile_value(c.percent, v.data(), static_cast<int>(v.size())), c.expect)
            << "percent " << c.percent << " of " << v.size() << " values";
    }
}

TEST(CompareFloats, OrdersForQsort) {
    struct {
        float a, b;
        int expect;
    } cases[] = {
        {1.0f, 2.0f, -1}, {2.0f, 2.0f, 0}, {3.0f, 2.0f, 1}, {-1.0f, 1.0f, -1},
        {-0.0f, 0.0f, 0}, {1e-30f, 0.0f, 1}, {-5e10f, -4e10f, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(compare_floats(&c.a, &c.b), c.expect) << c.a << " vs " << c.b;
}

TEST(CompareFloats, SortsWithQsort) {
    std::vector<float> v = {3, 1, 4, 1, 5, 9, 2, 6, -5, 0};
    std::qsort(v.data(), v.size(), sizeof(float), compare_floats);
    EXPECT_EQ(v, (std::vector<float>{-5, 0, 1, 1, 2, 3, 4, 5, 6, 9}));
}

}  // namespace
