// Five-number summary rows: the printed table (header, cut names, counts)
// and the returned numbers, which must not disturb the caller's values.
#include "suite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using suite::ordstat_summary;

namespace {

// Checks ordstat_summary, which prints one row of count, missing count and five order statistics,
// and returns a pointer to those five numbers. The column header comes first only when row is 0.
// Each case passes a copy of its values and afterwards compares it with the original to catch
// reordering. The returned pointer refers to storage that the next call overwrites.
const char *const Header =
    "             N   NA      Min      25%   Median      75%      Max\n";

struct RowCase {
    const char *what;
    std::vector<float> values;
    int row;
    const char *name;
    // Printed as given, not counted from the values: the Temperature case has 12 against three
    // values.
    int na;
    // Expected quartiles sit at position n·p + 0.5, counting from one and clamped to the ends. For
    // five values the 25% point is at 1.75, three quarters of the way from 10 to 20, so 17.5.
    double five[5];
    const char *printed;  // the row line, after the header when row is 0
};

const RowCase row_cases[] = {
    {"eight values, first row", {3, 1, 4, 1, 5, 9, 2, 6}, 0, "pre", 0,
     {1, 1.5, 3.5, 5.5, 9},
     "pre          8    0     1.00     1.50     3.50     5.50     9.00\n"},
    {"five values, two missing", {10, 20, 30, 40, 50}, 1, "post", 2,
     {10, 17.5, 30, 42.5, 50},
     "post         5    2    10.00    17.50    30.00    42.50    50.00\n"},
    {"one value", {-4.25f}, 3, "single", 0,
     {-4.25, -4.25, -4.25, -4.25, -4.25},
     "single       1    0    -4.25    -4.25    -4.25    -4.25    -4.25\n"},
    {"two values", {8, 2}, 2, "pair", 1,
     {2, 2, 5, 8, 8},
     "pair         2    1     2.00     2.00     5.00     8.00     8.00\n"},
    {"long name cut to nine", {1, 2, 3}, 0, "Temperature", 12,
     {1, 1.25, 2, 2.75, 3},
     "Temperatu    3   12     1.00     1.25     2.00     2.75     3.00\n"},
    {"empty name", {5, 5, 5, 5}, 4, "", 0,
     {5, 5, 5, 5, 5},
     "             4    0     5.00     5.00     5.00     5.00     5.00\n"},
};

TEST(OrdstatSummary, PrintsRowsAndReturnsFiveNumbers) {
    for (const RowCase &c : row_cases) {
        std::vector<float> v = c.values;
        testing::internal::CaptureStdout();
        const double *five =
            ordstat_summary(v.data(), static_cast<int>(v.size()), c.row, c.name, c.na);
        std::string out = testing::internal::GetCapturedStdout();
        std::string expect = std::string(c.row == 0 ? Header : "") + c.printed;
        EXPECT_EQ(out, expect) << c.what;
        for (int i = 0; i < 5; i++) EXPECT_DOUBLE_EQ(five[i], c.five[i]) << c.what << " #" << i;
        EXPECT_EQ(v, c.values) << c.what << ": values were reordered";
    }
}

TEST(OrdstatSummary, NextCallOverwritesTheStaticResult) {
    std::vector<float> a = {1, 2, 3}, b = {7, 8, 9};
    testing::internal::CaptureStdout();
    const double *first = ordstat_summary(a.data(), 3, 1, "a", 0);
    // Copied out before the second call, since first then points at the second call's numbers.
    double min_a = first[0];
    const double *second = ordstat_summary(b.data(), 3, 2, "b", 0);
    // The output is thrown away; capturing only keeps the two rows off the test log.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(min_a, 1.0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second[0], 7.0);
}

}  // namespace
