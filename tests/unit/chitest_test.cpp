// Tests of module chitest: the printed table of counts with its totals, the
// correction note, the small-frequency warning and the chi-square line.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "suite.h"

using namespace suite;

namespace {

// Runs chitest_table on a table given row by row and returns what it printed.
std::string printed(std::vector<std::vector<int>> counts, const char *const *rowlabels,
                    const char *const *collabels, int yates, int expform = 0)
{
    std::vector<const int *> rows;
    for (auto &r : counts)
        rows.push_back(r.data());
    int ncols = counts.empty() ? 0 : static_cast<int>(counts[0].size());
    testing::internal::CaptureStdout();
    chitest_table(rows.data(), rowlabels, collabels, static_cast<int>(counts.size()), ncols, yates,
                  expform);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

const char *const Abovebelow[] = {"above", "below"};
const char *const AB[] = {"A", "B"};

const char Note[] = "\tNOTE: Yates' correction for continuity applied\n";

// The median-test table of 1 ... 5 against 6 ... 10: every E is 2.5.
TEST(ChitestTable, MedianTableWithCorrection)
{
    std::string want = "\t       "
                       "     A "
                       "     B \n"
                       "\tabove       0      5      5 \n"
                       "\tbelow       5      0      5 \n"
                       "\t            5      5     10 \n";
    want += Note;
    want += "\tWARNING: 4 of 4 cells had expected frequencies less than 5\n";
    want += "\tchisq       6.400000     df   1      p  0.011412\n";
    EXPECT_EQ(printed({{0, 5}, {5, 0}}, Abovebelow, AB, 1), want);
}

// Exponent form changes the p field only: the upper tails of 6.4 and of 10
// with one degree of freedom, erfc(sqrt(3.2)) and erfc(sqrt(5)).
TEST(ChitestTable, ExponentFormOfP)
{
    std::string with = printed({{0, 5}, {5, 0}}, Abovebelow, AB, 1, 1);
    std::string without = printed({{0, 5}, {5, 0}}, Abovebelow, AB, 0, 1);
    const std::string p6 = "\tchisq       6.400000     df   1      p  1.141204e-02\n";
    const std::string p10 = "\tchisq      10.000000     df   1      p  1.565402e-03\n";
    ASSERT_GE(with.size(), p6.size());
    EXPECT_EQ(with.substr(with.size() - p6.size()), p6);
    EXPECT_EQ(with.substr(0, with.size() - p6.size()),
              printed({{0, 5}, {5, 0}}, Abovebelow, AB, 1).substr(0, with.size() - p6.size()));
    ASSERT_GE(without.size(), p10.size());
    EXPECT_EQ(without.substr(without.size() - p10.size()), p10);
}

TEST(ChitestTable, MedianTableWithoutCorrection)
{
    std::string want = "\t       "
                       "     A "
                       "     B \n"
                       "\tabove       0      5      5 \n"
                       "\tbelow       5      0      5 \n"
                       "\t            5      5     10 \n"
                       "\tWARNING: 4 of 4 cells had expected frequencies less than 5\n"
                       "\tchisq      10.000000     df   1      p  0.001565\n";
    EXPECT_EQ(printed({{0, 5}, {5, 0}}, Abovebelow, AB, 0), want);
}

// Three columns: two degrees of freedom, so a request for the correction is
// ignored. Statistic 8.883117 by hand; p = exp(-x/2) with two df.
TEST(ChitestTable, NoCorrectionBeyondOneDegree)
{
    const char *const cols[] = {"one", "two", "three"};
    std::string want = "\t          one    two  three \n"
                       "\tabove       1      4      6     11 \n"
                       "\tbelow       5      2      0      7 \n"
                       "\t            6      6      6     18 \n"
                       "\tWARNING: 6 of 6 cells had expected frequencies less than 5\n"
                       "\tchisq       8.883117     df   2      p  0.011778\n";
    EXPECT_EQ(printed({{1, 4, 6}, {5, 2, 0}}, Abovebelow, cols, 1), want);
}

TEST(ChitestTable, LabelsLeftOutOrCut)
{
    const char *const longrows[] = {"abovemedian", "belowmedian"};
    const char *const longcols[] = {"placebo", "treatment"};
    // 2 x 2 with margins 42, 34 and 37, 39: no cell is small. Statistics by
    // hand: 13.455286 corrected, 15.201593 not.
    std::string nolabels = "\t    12     30     42 \n"
                           "\t    25      9     34 \n"
                           "\t    37     39     76 \n"
                           "\tchisq      15.201593     df   1      p  0.000097\n";
    EXPECT_EQ(printed({{12, 30}, {25, 9}}, nullptr, nullptr, 0), nolabels);

    std::string cut = "\t       placeb treatm \n"
                      "\tabovem     12     30     42 \n"
                      "\tbelowm     25      9     34 \n"
                      "\t           37     39     76 \n";
    cut += Note;
    cut += "\tchisq      13.455286     df   1      p  0.000244\n";
    EXPECT_EQ(printed({{12, 30}, {25, 9}}, longrows, longcols, 1), cut);

    std::string colsonly = "\tplaceb treatm \n"
                           "\t    12     30     42 \n"
                           "\t    25      9     34 \n"
                           "\t    37     39     76 \n"
                           "\tchisq      15.201593     df   1      p  0.000097\n";
    EXPECT_EQ(printed({{12, 30}, {25, 9}}, nullptr, longcols, 0), colsonly);
}

TEST(ChitestTable, WideCountsWidenTheirFields)
{
    std::string want = "\t1234567      1 1234568 \n"
                       "\t     1 1234567 1234568 \n"
                       "\t1234568 1234568 2469136 \n";
    std::string out = printed({{1234567, 1}, {1, 1234567}}, nullptr, nullptr, 0);
    EXPECT_EQ(out.substr(0, want.size()), want);
}

TEST(ChitestTable, NothingPrintedForUntestableTables)
{
    EXPECT_EQ(printed({{3}, {4}}, Abovebelow, AB, 1), "");              // one column
    EXPECT_EQ(printed({{3, 4}}, Abovebelow, AB, 1), "");                // one row
    EXPECT_EQ(printed({{0, 0}, {0, 0}}, Abovebelow, AB, 1), "");        // no counts
    std::vector<std::vector<int>> tall(41, std::vector<int>{1, 2});
    EXPECT_EQ(printed(tall, nullptr, nullptr, 0), "");
    std::vector<std::vector<int>> wide(2, std::vector<int>(41, 1));
    EXPECT_EQ(printed(wide, nullptr, nullptr, 0), "");
    EXPECT_EQ(printed({}, nullptr, nullptr, 0), "");
    // The largest table is still tested.
    std::vector<std::vector<int>> big(40, std::vector<int>(40, 7));
    EXPECT_NE(printed(big, nullptr, nullptr, 0).find("\tchisq       0.000000     df 1521      p  1.000000\n"),
              std::string::npos);
}

// An empty column has expected frequencies of 0: they add nothing and count
// as small.
TEST(ChitestTable, EmptyColumn)
{
    std::string out = printed({{3, 0, 5}, {6, 0, 2}}, nullptr, nullptr, 0);
    EXPECT_NE(out.find("\tWARNING: 6 of 6 cells had expected frequencies less than 5\n"), std::string::npos);
    // The other cells: E = 4.5 and 3.5 in each row, so 2 x (1.5^2 / 4.5 +
    // 1.5^2 / 3.5) = 2.285714; the degrees of freedom still count the column.
    EXPECT_NE(out.find("\tchisq       2.285714     df   2"), std::string::npos) << out;
}

// Margins in the hundreds; statistic by hand 189.693669, two df.
TEST(ChitestTable, LargeMargins)
{
    std::string out = printed({{120, 340, 95}, {210, 160, 305}}, nullptr, nullptr, 0);
    EXPECT_NE(out.find("\t   120    340     95    555 \n"), std::string::npos);
    EXPECT_NE(out.find("\t   330    500    400   1230 \n"), std::string::npos);
    EXPECT_EQ(out.find("WARNING"), std::string::npos);
    EXPECT_NE(out.find("\tchisq     189.693669     df   2      p  0.000000\n"), std::string::npos) << out;
}

struct CellCase {
    double o, e;
    int yates;
    double value;
};

TEST(ChitestCell, Contributions)
{
    const CellCase cases[] = {
        {0, 2.5, 0, 2.5},
        {0, 2.5, 1, 1.6},
        {5, 2.5, 1, 1.6},
        {3, 3.2, 1, 0.0},            // |o - E| below 0.5
        {3, 3.5, 1, 0.0},            // exactly 0.5
        {3, 3.6, 1, 0.01 / 3.6},
        {3, 3.2, 0, 0.04 / 3.2},
        {4, 0.0, 0, 0.0},            // no expected frequency
        {4, 1e-10, 1, 0.0},
        {7, 7.0, 0, 0.0},
    };
    for (const CellCase &c : cases)
        EXPECT_NEAR(chitest_cell(c.o, c.e, c.yates), c.value, 1e-12) << c.o << " " << c.e << " " << c.yates;
}

// The threshold: an expected frequency of magnitude exactly 1e-9 is used;
// only one below it contributes nothing.
TEST(ChitestCell, ThresholdOfExpectedFrequency)
{
    const double limit = 1e-9, below = std::nextafter(1e-9, 0.0);
    struct Case {
        double o, e;
        int yates;
        double value;
    } cases[] = {
        {4, limit, 0, (4 - limit) * (4 - limit) / limit},
        {4, -limit, 0, (4 + limit) * (4 + limit) / -limit},
        {4, limit, 1, (3.5 - limit) * (3.5 - limit) / limit},
        {0, limit, 0, limit},
        {4, below, 0, 0.0},
        {4, -below, 0, 0.0},
        {4, below, 1, 0.0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(chitest_cell(c.o, c.e, c.yates), c.value) << c.o << " " << c.e << " " << c.yates;
}

}  // namespace
