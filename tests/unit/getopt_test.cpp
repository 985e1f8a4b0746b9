// Tests of module getopt: letters grouped or apart, option values in the same
// or the next argument, the ends of the option list, and the two messages.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "suite.h"

// gtest pulls in <unistd.h>, whose getopt and globals would clash, so the
// scanner under test is always named with its namespace.

namespace {

// Writable copies of the arguments, as main receives them.
struct Args {
    // Owns the argument text; ptrs points into these strings, so text is complete before any
    // pointer is taken and is never resized afterwards.
    std::vector<std::string> text;
    std::vector<char *> ptrs;

    explicit Args(std::vector<std::string> words) : text(std::move(words))
    {
        // "ARGV0" becomes argv[0] and so the prefix of every error message.
        text.insert(text.begin(), "ARGV0");
        for (auto &t : text)
            ptrs.push_back(&t[0]);
        // A null pointer after the last argument, as in main's argv.
        ptrs.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(text.size()); }
    char **argv() { return ptrs.data(); }
};

// A trace entry is a letter, a letter=value when optarg is set, or "?" and optopt for a rejected
// letter.
struct Scan {
    std::string trace;   // "n s=5 ?x": letters, values, rejected letters
    int optind;
    std::string err;
};

// Runs one whole option loop the way the programs do.
Scan scan(const std::vector<std::string> &words, const char *optstring)
{
    Args a(words);
    suite::getopt_reset();
    Scan s;
    testing::internal::CaptureStderr();
    int c;
    int guard = 0;
    // The guard stops after 50 options, so a scanner that never returns -1 can't hang the test.
    while ((c = suite::getopt(a.argc(), a.argv(), optstring)) != -1 && guard++ < 50) {
        if (!s.trace.empty())
            s.trace += ' ';
        if (c == '?') {
            s.trace += '?';
            s.trace += static_cast<char>(suite::optopt);
        } else {
            s.trace += static_cast<char>(c);
            // A value is traced only while optarg is non-null; "s=5 n" therefore checks that a
            // flag after a value option doesn't carry the old value.
            if (suite::optarg) {
                s.trace += '=';
                s.trace += suite::optarg;
            }
        }
    }
    s.err = testing::internal::GetCapturedStderr();
    s.optind = suite::optind;
    return s;
}

struct Case {
    const char *what;
    std::vector<std::string> args;
    const char *optstring;
    const char *trace;
    int optind;
    const char *err;
};

TEST(Getopt, OptionLoops)
{
    // A lone "-" and an empty argument are operands and stop the scan at optind 1. Any argument
    // starting with "--" is skipped and ends the scan, so the "-n" after "--foo" is never read. A
    // value may be empty or look like an option, and ':' is never accepted as a letter.
    const Case cases[] = {
        {"flags apart", {"-n", "-s"}, "ns", "n s", 3, ""},
        {"flags grouped", {"-ns"}, "ns", "n s", 2, ""},
        {"value in same argument", {"-s5"}, "s:", "s=5", 2, ""},
        {"value in next argument", {"-s", "5"}, "s:", "s=5", 3, ""},
        {"flag then value in one group", {"-ns5", "x"}, "ns:", "n s=5", 2, ""},
        {"value looking like an option", {"-s", "-n"}, "ns:", "s=-n", 3, ""},
        {"empty value", {"-s", "", "-n"}, "ns:", "s= n", 4, ""},
        {"flag after a value has no value", {"-s5", "-n"}, "ns:", "s=5 n", 3, ""},
        {"operand stops the scan", {"-n", "file", "-s"}, "ns", "n", 2, ""},
        {"no arguments", {}, "ns", "", 1, ""},
        {"lone minus is an operand", {"-", "-n"}, "n", "", 1, ""},
        {"double minus is skipped", {"--", "-n"}, "n", "", 2, ""},
        {"double minus with text is skipped", {"-n", "--foo", "-n"}, "n", "n", 3, ""},
        {"empty argument is an operand", {"", "-n"}, "n", "", 1, ""},
        {"missing value at the end", {"-s"}, "s:", "?s", 2,
         "ARGV0: option requires an argument -- s\n"},
        {"missing value after a flag", {"-ns"}, "ns:", "n ?s", 2,
         "ARGV0: option requires an argument -- s\n"},
        {"unknown letter alone", {"-x", "-n"}, "n", "?x n", 3,
         "ARGV0: illegal option -- x\n"},
        {"unknown letter inside a group", {"-nxs"}, "ns", "n ?x s", 2,
         "ARGV0: illegal option -- x\n"},
        {"unknown letter ending a group", {"-nx", "-s"}, "ns", "n ?x s", 3,
         "ARGV0: illegal option -- x\n"},
        {"colon is never a letter", {"-:"}, "s:", "?:", 2,
         "ARGV0: illegal option -- :\n"},
        {"two errors, two lines", {"-x", "-s"}, "s:", "?x ?s", 3,
         "ARGV0: illegal option -- x\nARGV0: option requires an argument -- s\n"},
        {"standard letters in any order", {"-OV", "-L"}, "nsLOV", "O V L", 3, ""},
    };
    for (const auto &c : cases) {
        Scan s = scan(c.args, c.optstring);
        EXPECT_EQ(s.trace, c.trace) << c.what;
        EXPECT_EQ(s.optind, c.optind) << c.what;
        EXPECT_EQ(s.err, c.err) << c.what;
    }
}

// A missing value leaves optarg at the previous value "1", sets optopt to the letter and optind to
// argc, and the next call reports the end.
TEST(Getopt, MissingValueLeavesOptargAndEndsAtArgc)
{
    Args a({"-s1", "-s"});
    suite::getopt_reset();
    testing::internal::CaptureStderr();
    ASSERT_EQ(suite::getopt(a.argc(), a.argv(), "s:"), 's');
    ASSERT_STREQ(suite::optarg, "1");
    EXPECT_EQ(suite::getopt(a.argc(), a.argv(), "s:"), '?');
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(suite::optarg, "1");
    EXPECT_EQ(suite::optopt, 's');
    EXPECT_EQ(suite::optind, a.argc());
    EXPECT_EQ(suite::getopt(a.argc(), a.argv(), "s:"), -1);
}

// optarg points into the caller's argv: "42" starts 3 bytes into "-ns42", and a separate value is
// argv[3] itself.
TEST(Getopt, ValuePointsIntoArgv)
{
    Args a({"-ns42", "-s", "7"});
    suite::getopt_reset();
    ASSERT_EQ(suite::getopt(a.argc(), a.argv(), "ns:"), 'n');
    ASSERT_EQ(suite::getopt(a.argc(), a.argv(), "ns:"), 's');
    EXPECT_EQ(suite::optarg, a.argv()[1] + 3);
    ASSERT_EQ(suite::getopt(a.argc(), a.argv(), "ns:"), 's');
    EXPECT_EQ(suite::optarg, a.argv()[3]);
}

// The first scan stops inside "-nsx"; getopt_reset must also drop that place in the group, or the
// new scan would resume in it.
TEST(Getopt, ResetRestartsAHalfFinishedScan)
{
    Args a({"-nsx"});
    suite::getopt_reset();
    ASSERT_EQ(suite::getopt(a.argc(), a.argv(), "ns"), 'n');
    // Stopped in the middle of a group: a new scan must start at argv[1].
    Scan s = scan({"-s", "-n"}, "ns");
    EXPECT_EQ(s.trace, "s n");
    EXPECT_EQ(s.optind, 3);
}

}  // namespace
