// The number line printed under a set of five-number plots.
#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "suite.h"

using namespace suite;

namespace {

// Checks that numline_print writes one line with the low label flush left and the high label flush
// right, each to three decimals. Each case captures stdout and compares the whole string. The gap
// is the width less both label lengths: width 60 with "1.000" and "10.000" leaves 49 spaces. When
// the labels fill or overrun the width, they touch, and neither is cut.
std::string numline_output(double low, double high, int width)
{
    testing::internal::CaptureStdout();
    numline_print(low, high, width);
    // Flushes stdio's buffer so the printed line reaches the captured stream before it is read
    // back.
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

struct NumlineCase {
    double low, high;
    int width;
    std::string expect;
};

TEST(NumlinePrint, LabelsFlushLeftAndRight)
{
    const NumlineCase cases[] = {
        {1, 10, 10, "1.00010.000\n"},
        {1, 10, 60, "1.000" + std::string(49, ' ') + "10.000\n"},
        {1, 10, 11, "1.00010.000\n"},
        {1, 10, 12, "1.000 10.000\n"},
        {-5.5, -1, 20, "-5.500" + std::string(8, ' ') + "-1.000\n"},
        {0.0005, 2.5, 10, "0.0012.500\n"},
        {0.0005, 2.5, 11, "0.001 2.500\n"},
        {0, 0, 100, "0.000" + std::string(90, ' ') + "0.000\n"},
        {1e8, 3e8, 30, "100000000.000    300000000.000\n"},
        // Labels longer than the line: side by side, nothing cut.
        {0, std::ldexp(1.0, 1000), 60, "0.00010715086071862673209484250490600018105614048117055336074437503883703510511249361224931983788156958581275946729175531468251871452856923140435984577574698574803934567774824230985421074605062371141877954182153046474983581941267398767559165543946077062914571196477686542167660429831652624386837205668069376.000\n"},
    };
    // The streamed bounds and width name the failing case in the message.
    for (const NumlineCase &c : cases)
        EXPECT_EQ(c.expect, numline_output(c.low, c.high, c.width))
            << c.low << " " << c.high << " " << c.width;
}

}  // namespace
