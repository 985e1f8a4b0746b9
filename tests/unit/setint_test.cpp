// Tests of modules setint and setreal: values stored, bounds, the messages
// for bad values, and the variable left alone on failure.
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "suite.h"

using namespace suite;

namespace {

// One row per word given to setint with bounds min to max: ret is the expected return (0 accepted,
// 1 refused), and err the exact stderr text, empty when accepted.
struct IntCase {
    const char *word;
    int min, max;
    int ret;
    int stored;   // the variable's value afterwards; it starts at -77
    const char *err;
};

// The rows show what counts as an integer here: "5.0" and "+3" are taken, while "5e1" is refused
// as not an integer even though it means 50. Words past int's range are refused with the bounds
// message, not wrapped into range.
TEST(Setint, ValuesBoundsAndMessages)
{
    const char *notint = "prog: -c option requires an integer value\n";
    // This text names the bounds 1 and 10, so it fits only rows with those bounds; the row with
    // bounds -5 and 5 spells out its own message.
    const char *bounds = "prog: -c option value must be between 1 and 10\n";
    const IntCase cases[] = {
        {"5", 1, 10, 0, 5, ""},
        {"5.0", 1, 10, 0, 5, ""},
        {" 7 ", 1, 10, 0, 7, ""},
        {"+3", 1, 10, 0, 3, ""},
        {"1", 1, 10, 0, 1, ""},
        {"10", 1, 10, 0, 10, ""},
        {"-3", -5, 5, 0, -3, ""},
        {"2147483647", 0, INT_MAX, 0, INT_MAX, ""},
        {"-2147483648", INT_MIN, 0, 0, INT_MIN, ""},
        {"5.5", 1, 10, 1, -77, notint},
        {"5e1", 1, 10, 1, -77, notint},
        {"abc", 1, 10, 1, -77, notint},
        {"", 1, 10, 1, -77, notint},
        {"0", 1, 10, 1, -77, bounds},
        {"11", 1, 10, 1, -77, bounds},
        {"-1", 1, 10, 1, -77, bounds},
        // Values beyond int must not wrap back into the bounds.
        {"99999999999999999999", 1, 10, 1, -77, bounds},
        {"4294967301", 1, 10, 1, -77, bounds},
        {"-4294967291", 1, 10, 1, -77, bounds},
        {"99999999999999999999", -5, 5,  1, -77,
         "prog: -c option value must be between -5 and 5\n"},
    };
    for (const auto &c : cases) {
        // -77 is not the stored value of any accepted row, so finding it afterwards shows a
        // refused word wrote nothing.
        int var = -77;
        // Capture starts before the call, so the whole message setint prints is compared,
        // including its program name and option letter.
        testing::internal::CaptureStderr();
        int ret = setint("prog", 'c', c.word, &var, c.min, c.max);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ret, c.ret) << "word=[" << c.word << "]";
        EXPECT_EQ(var, c.stored) << "word=[" << c.word << "]";
        EXPECT_EQ(err, c.err) << "word=[" << c.word << "]";
    }
}

// setreal reports a refused word with 2, not setint's 1, and prints the message with the letter
// 'w'.
struct RealCase {
    const char *word;
    int ret;
    double stored;   // the variable starts at -77.0
    const char *err;
};

TEST(Setreal, ValuesAndMessages)
{
    const char *notreal = "prog: -w option requires a real value\n";
    const RealCase cases[] = {
        {"1e-3", 0, 0.001, ""},
        {"5", 0, 5.0, ""},
        {"5.0", 0, 5.0, ""},
        {"-2.5", 0, -2.5, ""},
        {" .25 ", 0, 0.25, ""},
        {"1.5e+10", 0, 1.5e10, ""},
        {"abc", 2, -77.0, notreal},
        {"", 2, -77.0, notreal},
        {"5e", 2, -77.0, notreal},
        {"1,5", 2, -77.0, notreal},
        {"0x10", 2, -77.0, notreal},
    };
    for (const auto &c : cases) {
        double var = -77.0;
        testing::internal::CaptureStderr();
        int ret = setreal("prog", 'w', c.word, &var);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ret, c.ret) << "word=[" << c.word << "]";
        // EXPECT_DOUBLE_EQ allows a few units in the last place, so "1e-3" may parse to a
        // neighbour of the literal 0.001.
        EXPECT_DOUBLE_EQ(var, c.stored) << "word=[" << c.word << "]";
        EXPECT_EQ(err, c.err) << "word=[" << c.word << "]";
    }
}

}  // namespace
