// Five-number plot lines: marks, box, scaling and staying inside the line.
#include <climits>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "suite.h"

using namespace suite;

namespace {

struct PlotCase {
    const char *what;
    double min, q1, median, q3, max;
    int width;
    double low, high;
    std::string expect;
};

// Expected lines worked out by hand from position = width*(x-low)/(high-low),
// truncated, with the top of the range in the last position.
const PlotCase plot_cases[] = {
    {"box, marks and the rounding of the median", 1, 3.25, 5.5, 7.75, 10, 10, 1, 10,
     "< --#--- >"},
    {"zero-length range", 5, 5, 5, 5, 5, 10, 5, 5, "#         "},
    {"ends of the range at the ends of the line", 0, 25, 50, 75, 100, 20, 0, 100,
     "<   -----#-----" + std::string(4, ' ') + ">"},
    {"zero-width box not under a mark", 0, 5, 2, 5, 10, 10, 0, 10, "<#  -    >"},
    {"median over the maximum at the top", 0, 2, 10, 10, 10, 10, 0, 10, "<--------#"},
    {"negative range", -5.5, -4, -3, -2, -1, 10, -5.5, -1, "<  --#-- >"},
    {"maximum over the minimum", 3, 3, 7, 3, 3, 10, 0, 10, "  >   #   "},
    // From about 1.7e7 up the 1e-9 term is lost to rounding and the top of
    // the range would land one place past the line.
    {"wide range 0 to 2e7", 0, 5e6, 1e7, 1.5e7, 2e7, 60, 0, 2e7,
     "<" + std::string(14, ' ') + std::string(15, '-') + "#" + std::string(15, '-') +
         std::string(13, ' ') + ">"},
    {"wide range 1e8 to 3e8", 1e8, 1e8, 2e8, 3e8, 3e8, 60, 1e8, 3e8,
     "<" + std::string(29, '-') + "#" + std::string(28, '-') + ">"},
    {"wide range at 1.7e7", 0, 0, 0, 1.7e7, 1.7e7, 10, 0, 1.7e7, "#" + std::string(8, '-') + ">"},
};

TEST(FiveplotLine, DrawsSummaries)
{
    for (const PlotCase &c : plot_cases) {
        const char *line = fiveplot_line(c.min, c.q1, c.median, c.q3, c.max, c.width,
                                         c.low, c.high);
        EXPECT_EQ(c.expect, line) << c.what;
        EXPECT_EQ(static_cast<size_t>(c.width), strlen(line)) << c.what;
    }
}

TEST(FiveplotLine, EveryWidthGivesExactlyThatManyCharacters)
{
    for (int width : {10, 11, 37, 60, 99, 100}) {
        const char *line = fiveplot_line(2, 4, 6, 8, 10, width, 2, 10);
        ASSERT_EQ(static_cast<size_t>(width), strlen(line)) << width;
        EXPECT_EQ('<', line[0]) << width;
        EXPECT_EQ('>', line[width - 1]) << width;
    }
}

TEST(FiveplotLine, WidthOutsideTheBufferIsClamped)
{
    EXPECT_STREQ("", fiveplot_line(1, 2, 3, 4, 5, 0, 1, 5));
    EXPECT_STREQ("", fiveplot_line(1, 2, 3, 4, 5, -4, 1, 5));
    const char *line = fiveplot_line(1, 2, 3, 4, 5, 100000, 1, 5);
    ASSERT_EQ(static_cast<size_t>(FIVEPLOT_MAXWIDTH), strlen(line));
    EXPECT_EQ('>', line[FIVEPLOT_MAXWIDTH - 1]);
}

// Single-precision data can hold infinities (an input of 1e39); the line must
// still stay within its width.
TEST(FiveplotLine, InfiniteValuesStayInsideTheLine)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct {
        double min, q1, median, q3, max, low, high;
    } cases[] = {
        {-inf, 0, 1, 2, inf, -inf, inf},
        {0, 1, 2, 3, inf, 0, inf},
        {-inf, -inf, -inf, 0, 1, -inf, 1},
        {nan, nan, nan, nan, nan, 0, 1},
    };
    for (const auto &c : cases) {
        const char *line = fiveplot_line(c.min, c.q1, c.median, c.q3, c.max, 30, c.low, c.high);
        EXPECT_EQ(30u, strlen(line)) << c.min << " " << c.max;
    }
}

// Every negative width gives the empty line, also right after a line that
// filled the buffer.
TEST(FiveplotLine, NegativeWidthsGiveTheEmptyLine)
{
    for (int width : {-1, -2, -3, -100, -FIVEPLOT_MAXWIDTH, -FIVEPLOT_MAXWIDTH - 1, INT_MIN + 1,
                      INT_MIN}) {
        ASSERT_EQ(strlen(fiveplot_line(1, 2, 3, 4, 5, 60, 1, 5)), 60u);
        EXPECT_STREQ("", fiveplot_line(1, 2, 3, 4, 5, width, 1, 5)) << width;
    }
}

}  // namespace
