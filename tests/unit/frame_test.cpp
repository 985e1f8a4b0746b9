// Tests of the program frame's listings: the table advice line and the -V,
// -L and -O listings, their fixed order, formats and the exit after them.
#include <climits>
#include <cstdio>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "suite.h"

using namespace suite;

namespace {

struct TableCase {
    const char *test;
    const char *statname;
    int value;
    const char *out;
};

TEST(Checktable, AdviceLine)
{
    const TableCase cases[] = {
        {"Friedman", "N", 5, "\tCheck a table for Friedman with N = 5\n"},
        {"Kruskal-Wallis", "n", 0, "\tCheck a table for Kruskal-Wallis with n = 0\n"},
        {"U", "df", -2, "\tCheck a table for U with df = -2\n"},
        {"Mann-Whitney U", nullptr, 7, "\tCheck a table for Mann-Whitney U\n"},
        {"Mann-Whitney U", "", 7, "\tCheck a table for Mann-Whitney U\n"},
    };
    for (const auto &c : cases) {
        testing::internal::CaptureStdout();
        checktable(c.test, c.statname, c.value);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.test;
    }
}

// A program's identity and listing tables, with every kind of option row.
int Numbering = 1;
int Silent = 0;
int Width = 60;
double Splitter = -1.5;
double Tiny = 0.0000001;
double Big = 1234567.0;

const LimitRow Limits[] = {
    {1000, "maximum number of requested lines"},
    {20, "maximum number of conditions"},
    {INT_MAX, "largest line number"},
};
const OptionRow Options[] = {
    {'n', "", "number lines", FLAG_OPTION, &Numbering},
    {'s', "", "be silent about missing lines", FLAG_OPTION, &Silent},
    {'w', "plotwidth", "width of plots", INT_OPTION, &Width},
    {'x', "splittervalue", "forty characters of description, exactly", REAL_OPTION,
     &Splitter},
    {'t', "tiny", "a description longer than forty characters, never cut",
     REAL_OPTION, &Tiny},
    {'b', "big", "big", REAL_OPTION, &Big},
};
const OperandRow Operands[] = {
    {"lines", "lines to extract", ""},
    {"names-of-conditions", "condition names", "A B C"},
};
const ProgramInfo Info = {
    "demo", "Line Extraction", "Program: demo  Version: 5.0  Date: 12/01/86",
    Limits, 3, Options, 6, Operands, 2,
};

// Expected texts, written out column by column.
const std::string VersionText = "Program: demo  Version: 5.0  Date: 12/01/86\n";
const std::string LimitsText =
    "demo: program limits:\n"
    "      1000    maximum number of requested lines\n"
    "        20    maximum number of conditions\n"
    "2147483647    largest line number\n";
const std::string OptionsText =
    "demo: Line Extraction\n"
    //   letter, 10-column value name, 40-column description, value
    "-n            number lines                             TRUE\n"
    "-s            be silent about missing lines            FALSE\n"
    "-w plotwidth  width of plots                           60\n"
    "-x splitterva forty characters of description, exactly -1.5\n"
    "-t tiny       a description longer than forty characters, never cut 1e-07\n"
    "-b big        big                                      1.23457e+06\n"
    "   lines      lines to extract                         \n"
    "   names-of-c condition names                          A B C\n";

class Printinfo : public testing::Test {
protected:
    void SetUp() override
    {
        Lflag = Oflag = Vflag = 0;
        path_ = testing::TempDir() + "frame_test_listing_" + std::to_string(getpid());
    }
    void TearDown() override
    {
        Lflag = Oflag = Vflag = 0;
        remove(path_.c_str());
    }
    // Runs printinfo in a child whose standard output goes to a file; the
    // child must end with status 0 and write nothing on standard error.
    std::string listing(int v, int l, int o)
    {
        remove(path_.c_str());
        const char *path = path_.c_str();
        EXPECT_EXIT(
            {
                Vflag = v;
                Lflag = l;
                Oflag = o;
                fflush(stdout);
                if (freopen(path, "w", stdout) == nullptr)
                    _exit(3);
                printinfo(Info);
                _exit(4);   // printinfo must not return with a flag set
            },
            testing::ExitedWithCode(0), "^$");
        std::string text;
        if (FILE *fp = fopen(path, "r")) {
            int ch;
            while ((ch = getc(fp)) != EOF)
                text += static_cast<char>(ch);
            fclose(fp);
        }
        return text;
    }
    std::string path_;
};

TEST_F(Printinfo, EachListingAlone)
{
    EXPECT_EQ(listing(1, 0, 0), VersionText);
    EXPECT_EQ(listing(0, 1, 0), LimitsText);
    EXPECT_EQ(listing(0, 0, 1), OptionsText);
}

TEST_F(Printinfo, FixedOrderVersionLimitsOptions)
{
    EXPECT_EQ(listing(1, 1, 1), VersionText + LimitsText + OptionsText);
    EXPECT_EQ(listing(0, 1, 1), LimitsText + OptionsText);
    EXPECT_EQ(listing(1, 0, 1), VersionText + OptionsText);
}

TEST_F(Printinfo, OptionRowsShowCurrentValues)
{
    Numbering = 0;
    Silent = 1;
    Width = -3;
    std::string text = listing(0, 0, 1);
    Numbering = 1;
    Silent = 0;
    Width = 60;
    EXPECT_NE(text.find("-n            number lines                             FALSE\n"),
              std::string::npos) << text;
    EXPECT_NE(text.find("-s            be silent about missing lines            TRUE\n"),
              std::string::npos) << text;
    EXPECT_NE(text.find("-w plotwidth  width of plots                           -3\n"),
              std::string::npos) << text;
}

TEST_F(Printinfo, NoFlagReturnsSilently)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    printinfo(Info);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
