// Tests of the program frame: the option scan over a program's rows, the
// table advice line and the -V, -L and -O listings, their fixed order,
// formats and the exit after them.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "suite.h"

using namespace suite;

namespace {

// One row of the table-advice test: the test name, the statistic's name, its value and the whole
// line expected; a null or empty name drops the " with name = value" part.
struct TableCase {
    const char *test;
    const char *statname;
    int value;
    const char *out;
};

// The p-value lines: the fixed-decimal form, and the exponent form in a
// field of 13 that ends where the statistics' field ends, a blank kept
// after a label of 35 or more.
TEST(ProbLine, BothForms)
{
    // Labels one short of and exactly at 35 characters, the width the label column takes before
    // the 13-column value field.
    const std::string label34 = "One-tail probability approximation";
    const std::string label35 = "Fisher Exact One-Tailed Probability";
    struct Case {
        std::string label;
        double p;
        int expform;
        std::string out;
    };
    // Each expected line is the label padded to 35 columns, then the value right-justified in 13.
    // With label34 that leaves one pad blank before " 2.500000e-07" or "2.500000e-300". With
    // label35 the 12-character exponent form still fills the field with one blank. The
    // 13-character "2.500000e-300" gets one more blank, making the line a column longer. The fixed
    // form shows 2.5e-7 as 0.000000, which is why the exponent form exists.
    const Case cases[] = {
        {"z", 0.0142, 0, "\tz                                       0.014200\n"},
        {"z", 0.0142, 1, "\tz                                   1.420000e-02\n"},
        {label34, 2.5e-7, 0, "\t" + label34 + "      0.000000\n"},
        {label34, 2.5e-7, 1, "\t" + label34 + "  2.500000e-07\n"},
        {label34, 2.5e-300, 1, "\t" + label34 + " 2.500000e-300\n"},
        {label35, 2.5e-7, 1, "\t" + label35 + " 2.500000e-07\n"},
        {label35, 2.5e-300, 1, "\t" + label35 + " 2.500000e-300\n"},
        {label35, 0.0, 1, "\t" + label35 + " 0.000000e+00\n"},
        {label35, -1.0, 1, "\t" + label35 + " -1.000000e+00\n"},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStdout();
        prob_line(c.label.c_str(), c.p, c.expform);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.label << " " << c.p;
    }
}

// The chi-square line in both forms: 3.183714e-09 prints as 0.000000 in the fixed form. The
// three-digit exponent of 1.326948e-218 takes one more column, so it starts one column earlier
// after "p".
TEST(ChisqLine, BothForms)
{
    testing::internal::CaptureStdout();
    chisq_line(39.130435, 2, 3.183714e-09, 0);
    chisq_line(39.130435, 2, 3.183714e-09, 1);
    chisq_line(996.004, 1, 1.326948e-218, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\tchisq      39.130435     df   2      p  0.000000\n"
              "\tchisq      39.130435     df   2      p  3.183714e-09\n"
              "\tchisq     996.004000     df   1      p 1.326948e-218\n");
}

TEST(Checktable, AdviceLine)
{
    // A zero or negative value is written as given. A null and an empty statistic name both end
    // the line after the test's name.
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
// A negative real, written in the shortest form (-1.5) by the -O listing.
double Splitter = -1.5;
// These two check the six-significant-digit general form: Tiny shows as 1e-07 and Big as
// 1.23457e+06.
double Tiny = 0.0000001;
double Big = 1234567.0;

// INT_MAX is 2147483647, ten digits, so it exactly fills the 10-column right-justified number
// field of the limits listing.
const LimitRow Limits[] = {
    {1000, "maximum number of requested lines"},
    {20, "maximum number of conditions"},
    {INT_MAX, "largest line number"},
};
// Each row gives the letter, the value's name, the description, the kind and the variable holding
// the current value. "splittervalue" is cut to the 10-column name field ("splitterva"). The
// 40-character description exactly fills its column before the value's blank. The longer one is
// written whole and pushes its value to the right.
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
// Operand rows: name, description and a text written in the value column; names are cut to 10
// columns like value names ("names-of-c").
const OperandRow Operands[] = {
    {"lines", "lines to extract", ""},
    {"names-of-conditions", "condition names", "A B C"},
};
// The counts 3, 6 and 2 given with each table must equal the rows in Limits, Options and Operands,
// as the listings walk that many rows.
const ProgramInfo Info = {
    "demo", "Line Extraction", "Program: demo  Version: 5.0  Date: 12/01/86",
    Limits, 3, Options, 6, Operands, 2,
};

// Expected texts, written out column by column.
const std::string VersionText = "Program: demo  Version: 5.0  Date: 12/01/86\n";
// A heading naming the program, then each limit right-justified in 10 columns, four blanks and its
// description.
const std::string LimitsText =
    "demo: program limits:\n"
    "      1000    maximum number of requested lines\n"
    "        20    maximum number of conditions\n"
    "2147483647    largest line number\n";
// Flags show TRUE or FALSE from their int. Operand rows have three blanks where an option row has
// its "-x " letter.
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

// Runs printinfo, which exits after a listing, in a child process and compares what it wrote.
class Printinfo : public testing::Test {
protected:
    void SetUp() override
    {
        // The three flags are globals read by printinfo and scan_options; clearing them here and
        // in TearDown keeps one test's flags from reaching another.
        Lflag = Oflag = Vflag = 0;
        // The process id keeps two runs of the test binary from sharing one listing file.
        path_ = testing::TempDir() + "frame_test_listing_" + std::to_string(getpid());
    }
    void TearDown() override
    {
        Lflag = Oflag = Vflag = 0;
        remove(path_.c_str());
    }
    // Runs printinfo in a child whose standard output goes to a file; the
    // child must end with status 0 and write nothing on standard error.
    std::string listing(int v, int l, int o, const ProgramInfo &info = Info)
    {
        // Dropping any old file means a child that writes nothing leaves empty text, not a stale
        // listing.
        remove(path_.c_str());
        const char *path = path_.c_str();
        // The block runs in a forked child, so the flags set there never reach this process.
        // stdout is flushed before freopen so text buffered earlier isn't written into the file. A
        // failed reopen exits with 3 and a return from printinfo with 4, and either fails the
        // status-0 expectation. "^$" requires an empty standard error.
        EXPECT_EXIT(
            {
                Vflag = v;
                Lflag = l;
                Oflag = o;
                fflush(stdout);
                if (freopen(path, "w", stdout) == nullptr)
                    _exit(3);
                printinfo(info);
                _exit(4);   // printinfo must not return with a flag set
            },
            testing::ExitedWithCode(0), "^$");
        // The parent reads the child's file back byte by byte; if the file is missing, the empty
        // text fails the caller's comparison.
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

// Each flag alone gives just its own listing.
TEST_F(Printinfo, EachListingAlone)
{
    EXPECT_EQ(listing(1, 0, 0), VersionText);
    EXPECT_EQ(listing(0, 1, 0), LimitsText);
    EXPECT_EQ(listing(0, 0, 1), OptionsText);
}

// Whatever flags are set, the listings come in the order version, limits, options.
TEST_F(Printinfo, FixedOrderVersionLimitsOptions)
{
    EXPECT_EQ(listing(1, 1, 1), VersionText + LimitsText + OptionsText);
    EXPECT_EQ(listing(0, 1, 1), LimitsText + OptionsText);
    EXPECT_EQ(listing(1, 0, 1), VersionText + OptionsText);
}

// The child is forked after these assignments, so the listing shows the values at the time of the
// call, not the initial ones. Width -3 checks that a negative integer is written as is. The
// globals are restored before the checks so a failing check leaves defaults for later tests.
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

// A character option: "none" when unset, else quoted, and a character that
// would not show (or would end the quotes) written as an escape.
int Separator = 0;
const OptionRow CharOptions[] = {
    {'t', "char", "field separator", CHAR_OPTION, &Separator},
};
// A program with no limits or operands: null tables with counts of zero.
const ProgramInfo CharInfo = {
    "demo", "Fields", "Program: demo", nullptr, 0, CharOptions, 1, nullptr, 0,
};

TEST_F(Printinfo, CharacterOptionRows)
{
    struct Case {
        int c;
        const char *shown;
    };
    // Zero shows "none". Printable characters are quoted. Tab becomes \t, and a quote or a
    // backslash is preceded by a backslash. Other characters take three octal digits: 0x1f is 31,
    // octal 037; 0xe9 is 233, octal 351.
    const Case cases[] = {
        {0, "none"},         {',', "','"},      {' ', "' '"},
        {'\t', "'\\t'"},     {'\'', "'\\''"},   {'\\', "'\\\\'"},
        {0x1f, "'\\037'"},  {0xe9, "'\\351'"},
    };
    for (const Case &c : cases) {
        Separator = c.c;
        EXPECT_EQ(listing(0, 0, 1, CharInfo),
                  std::string("demo: Fields\n-t char       field separator                          ") +
                      c.shown + "\n")
            << c.c;
    }
    // Put back the unset value so later tests see "none".
    Separator = 0;
}

// A text option: "none" when not given, else the word as given.
const char *Columns = nullptr;
const OptionRow TextOptions[] = {
    {'f', "list", "columns to read", TEXT_OPTION, &Columns},
};
const ProgramInfo TextInfo = {
    "demo", "Fields", "Program: demo", nullptr, 0, TextOptions, 1, nullptr, 0,
};

TEST_F(Printinfo, TextOptionRows)
{
    // A null pointer shows "none", while a given empty word shows nothing after the description's
    // column.
    const char *const shown[] = {nullptr, "2-4", "weight,height", ""};
    for (const char *word : shown) {
        Columns = word;
        EXPECT_EQ(listing(0, 0, 1, TextInfo),
                  std::string("demo: Fields\n-f list       columns to read                          ") +
                      (word ? word : "none") + "\n");
    }
    Columns = nullptr;
}

// With no flag set printinfo must return, so it runs in this process and must write nothing to
// either stream.
TEST_F(Printinfo, NoFlagReturnsSilently)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    printinfo(Info);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A program whose rows use every column the scan reads: a flag that turns
// a setting on, one that turns it off, an integer with a range that also
// asks for plots, a real and a character option.
int Plots, Ranks, Yates, Plotwidth, Sep;
double Split;
// Past the variable a row may add a range, a value stored when the letter appears and a variable
// that value goes to. The -y row stores 0, so the letter turns Yates off. The -w row takes 10 to
// 100 and stores 1 in Plots whenever -w is given, even with a refused value.
const OptionRow ScanOptions[] = {
    {'p', "", "print plots", FLAG_OPTION, &Plots},
    {'r', "", "print ranks", FLAG_OPTION, &Ranks},
    {'y', "", "use Yates' correction", FLAG_OPTION, &Yates, {}, 0},
    {'w', "width", "plot width", INT_OPTION, &Plotwidth, {10, 100}, 1, &Plots},
    {'s', "splitter", "condition separator", REAL_OPTION, &Split},
    {'t', "char", "field separator", CHAR_OPTION, &Sep},
};
const ProgramInfo ScanInfo = {
    "demo", "Scan", "Program: demo", nullptr, 0, ScanOptions, count_of(ScanOptions), nullptr, 0,
};

// One scan: the arguments after the program name, the error count scan_options returns, the
// settings afterwards, optind afterwards and the exact standard error.
struct ScanCase {
    const char *what;
    std::vector<std::string> args;
    int errors;
    const char *settings;   // as settings() writes them
    int first;              // optind after the scan
    const char *err;
};

// All scanned variables on one line; %g writes Split as -1 or 25, and L, O and V appear only when
// set.
std::string settings()
{
    char text[128];
    snprintf(text, sizeof text, "p%d r%d y%d w%d s%g t%d%s%s%s", Plots, Ranks, Yates, Plotwidth,
             Split, Sep, Lflag ? " L" : "", Oflag ? " O" : "", Vflag ? " V" : "");
    return text;
}

TEST(ScanOptions, RowsDecideEachLetter)
{
    // These match the values each loop pass sets before scanning.
    const char *const defaults = "p0 r0 y1 w60 s-1 t0";
    const ScanCase cases[] = {
        {"no options", {}, 0, defaults, 1, ""},
        {"flags grouped, one turning off", {"-pry"}, 0, "p1 r1 y0 w60 s-1 t0", 2, ""},
        {"a flag that turns off stays off", {"-y", "-y"}, 0, "p0 r0 y0 w60 s-1 t0", 3, ""},
        {"lowest width", {"-w", "10"}, 0, "p1 r0 y1 w10 s-1 t0", 3, ""},
        {"highest width", {"-w100"}, 0, "p1 r0 y1 w100 s-1 t0", 2, ""},
        {"below the range: plots asked for all the same", {"-w", "9"}, 1,
         "p1 r0 y1 w60 s-1 t0", 3, "demo: -w option value must be between 10 and 100\n"},
        {"above the range", {"-w", "101"}, 1, "p1 r0 y1 w60 s-1 t0", 3,
         "demo: -w option value must be between 10 and 100\n"},
        {"width not an integer", {"-w", "2.5"}, 1, "p1 r0 y1 w60 s-1 t0", 3,
         "demo: -w option requires an integer value\n"},
        {"missing width asks for nothing", {"-w"}, 1, defaults, 2,
         "demo: option requires an argument -- w\n"},
        {"the last value counts", {"-w", "20", "-w", "30"}, 0, "p1 r0 y1 w30 s-1 t0", 5, ""},
        {"a refused value keeps the one before", {"-w", "20", "-w", "5"}, 1,
         "p1 r0 y1 w20 s-1 t0", 5, "demo: -w option value must be between 10 and 100\n"},
        {"flag then value in one argument", {"-pw20"}, 0, "p1 r0 y1 w20 s-1 t0", 2, ""},
        {"real value", {"-s", "2.5e1"}, 0, "p0 r0 y1 w60 s25 t0", 3, ""},
        {"real refused", {"-s", "x"}, 1, defaults, 3, "demo: -s option requires a real value\n"},
        {"character", {"-t", ","}, 0, "p0 r0 y1 w60 s-1 t44", 3, ""},
        {"character above 127", {"-t", "\xe9"}, 0, "p0 r0 y1 w60 s-1 t233", 3, ""},
        {"a tab by its name", {"-t", "tab"}, 0, "p0 r0 y1 w60 s-1 t9", 3, ""},
        {"a tab as a backslash and t", {"-t", "\\t"}, 0, "p0 r0 y1 w60 s-1 t9", 3, ""},
        {"another word is refused", {"-t", "\\n"}, 1, defaults, 3,
         "demo: -t option requires a single character\n"},
        {"two characters", {"-t", "ab"}, 1, defaults, 3,
         "demo: -t option requires a single character\n"},
        {"no character", {"-t", ""}, 1, defaults, 3,
         "demo: -t option requires a single character\n"},
        {"the frame's own letters", {"-LOV"}, 0, "p0 r0 y1 w60 s-1 t0 L O V", 2, ""},
        {"messages in argument order", {"-t", "ab", "-w", "5", "-q", "-s", "q", "-r"}, 4,
         "p1 r1 y1 w60 s-1 t0", 9,
         "demo: -t option requires a single character\n"
         "demo: -w option value must be between 10 and 100\n"
         "demo: illegal option -- q\n"
         "demo: -s option requires a real value\n"},
        {"two minus signs end the options", {"-p", "--", "-r"}, 0, "p1 r0 y1 w60 s-1 t0", 3, ""},
        {"an operand ends the options", {"-p", "A", "-r"}, 0, "p1 r0 y1 w60 s-1 t0", 2, ""},
    };
    // Argv0 supplies the "demo:" prefix of every message; the old value is put back at the end.
    const char *argv0 = Argv0;
    Argv0 = "demo";
    for (const ScanCase &c : cases) {
        // scan_options changes only what the arguments name, so every variable is reset for each
        // case.
        Plots = Ranks = Sep = 0;
        Yates = 1;
        Plotwidth = 60;
        Split = -1;
        Lflag = Oflag = Vflag = 0;
        // words owns the writable text argv points into, with the program name first and a null
        // pointer ending argv, as main receives it.
        std::vector<std::string> words = c.args;
        words.insert(words.begin(), "demo");
        std::vector<char *> argv;
        for (std::string &w : words)
            argv.push_back(&w[0]);
        argv.push_back(nullptr);
        // The scanner keeps its place between calls; without a reset a case would start where the
        // last one stopped.
        getopt_reset();
        testing::internal::CaptureStderr();
        int errors = scan_options(ScanInfo, static_cast<int>(words.size()), argv.data());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.what;
        EXPECT_EQ(errors, c.errors) << c.what;
        EXPECT_EQ(settings(), c.settings) << c.what;
        EXPECT_EQ(suite::optind, c.first) << c.what;
    }
    // Leave the frame's flags, Argv0 and the scanner as other tests expect them.
    Lflag = Oflag = Vflag = 0;
    Argv0 = argv0;
    getopt_reset();
}


// The usage line of --help from the rows: the flags in one bracket in the
// rows' order, each value option with its word, then the operands' words.
// The rows below are ScanOptions with the words and order a program may set.
const OptionRow UsageOptions[] = {
    {'p', "", "print plots", FLAG_OPTION, &Plots},
    {'q', "", "a flag the usage line has never shown", FLAG_OPTION, &Ranks, {}, 1, nullptr, ""},
    {'y', "", "use Yates' correction", FLAG_OPTION, &Yates, {}, 0},
    {'w', "width", "plot width", INT_OPTION, &Plotwidth, {10, 100}, 1, &Plots, "plotwidth"},
    {'s', "splitter", "condition separator", REAL_OPTION, &Split},
    {'t', "char", "field separator", CHAR_OPTION, &Sep},
};
const OptionRow ValueOnly[] = {
    {'t', "char", "field separator", CHAR_OPTION, &Sep},
};

struct UsageCase {
    const char *what;
    const OptionRow *options;
    int noptions;
    const char *operands, *order;
    const char *line;
};

// Flags share one bracket in row order whatever the order string says. The q row, whose last field
// is empty, never appears. The w row's last field "plotwidth" replaces its value name. An order
// string puts its letters' value options first, the rest follow in row order, and a letter of no
// row is skipped. Empty operands leave no trailing blank.
const UsageCase UsageCases[] = {
    {"rows' order", UsageOptions, count_of(UsageOptions), "[names]", "",
     "[-py] [-w plotwidth] [-s splitter] [-t char] [names]"},
    {"an order given", UsageOptions, count_of(UsageOptions), "[names]", "tsw",
     "[-py] [-t char] [-s splitter] [-w plotwidth] [names]"},
    {"letters the order leaves out follow", UsageOptions, count_of(UsageOptions), "[names]", "t",
     "[-py] [-t char] [-w plotwidth] [-s splitter] [names]"},
    {"a letter of no row in the order", UsageOptions, count_of(UsageOptions), "", "zs",
     "[-py] [-s splitter] [-w plotwidth] [-t char]"},
    {"no flags", ValueOnly, count_of(ValueOnly), "lines", "", "[-t char] lines"},
    {"no options", nullptr, 0, "[ncols]", "", "[ncols]"},
    {"nothing at all", nullptr, 0, "", "", ""},
};

TEST(HelpUsage, BuiltFromTheRows)
{
    for (const UsageCase &c : UsageCases) {
        ProgramInfo info = {"demo", "Usage", "Program: demo", nullptr, 0,
                            c.options, c.noptions, nullptr, 0, c.operands, c.order};
        char line[128];
        // help_usage returns the line's length, as snprintf does.
        int n = help_usage(info, line, sizeof line);
        EXPECT_STREQ(line, c.line) << c.what;
        EXPECT_EQ(n, static_cast<int>(strlen(c.line))) << c.what;
    }
}

// Like snprintf: a short buffer holds the start of the line, the length
// returned is the whole line's, and no buffer at all asks for the length.
TEST(HelpUsage, CutToTheBuffer)
{
    ProgramInfo info = {"demo", "Usage", "Program: demo", nullptr, 0,
                        UsageOptions, count_of(UsageOptions), nullptr, 0, "[names]"};
    const char *whole = "[-py] [-w plotwidth] [-s splitter] [-t char] [names]";
    // Eight bytes hold the first seven characters, "[-py] [", and the terminating zero.
    char line[8];
    EXPECT_EQ(help_usage(info, line, sizeof line), static_cast<int>(strlen(whole)));
    EXPECT_STREQ(line, "[-py] [");
    // A null buffer of size 0 writes nothing and still returns the whole length.
    EXPECT_EQ(help_usage(info, nullptr, 0), static_cast<int>(strlen(whole)));
}

}  // namespace
