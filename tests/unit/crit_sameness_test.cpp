// Critical values found by root finding and a replay of the bisection
// against the bisection with every probe evaluated: each answer must be the
// same double, bit for bit, for every probability a random draw can take
// (k / 32768), over degrees of freedom up to 32767, and for every
// critical-value request of the benchmark's 100,000-line mixed workload.
// CRIT_SWEEP=full in the environment widens every sweep to all of it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numeric.h"
#include "support.h"

using namespace suite;

namespace {

const int DRAWS = 32768;

bool full()
{
    const char *s = std::getenv("CRIT_SWEEP");
    return s != nullptr && std::strcmp(s, "full") == 0;
}

// The stride of a sweep of draws whose literal search costs about cost
// terms a probe: every draw where that is cheap.
int draw_stride(int cost)
{
    if (full())
        return 1;
    int s = cost <= 64 ? 1 : cost <= 1024 ? 13 : 127;
    return s * THIN;
}

struct Checked {
    long cases = 0, differ = 0;
    std::string first;
};

void check(Checked *c, const char *what, double fast, double literal, int d1, int d2, double p)
{
    c->cases++;
    if (!same(fast, literal)) {
        if (c->differ++ == 0) {
            char buf[200];
            snprintf(buf, sizeof buf, "%s df %d %d p %.17g: %.17g, literal %.17g", what, d1, d2,
                     p, fast, literal);
            c->first = buf;
        }
    }
}

TEST(CritSameness, EveryDrawOverChosenDegreesOfFreedom)
{
    const int dfs[] = {1, 2, 3, 4, 5, 7, 10, 19, 20, 39, 40, 41, 60, 121, 1000, 4097, 16000, 32766, DFMAX};
    Checked c;
    for (int df : dfs) {
        int stride = draw_stride(df / 2);
        for (int k = 1; k < DRAWS; k += stride) {
            double p = static_cast<double>(k) / DRAWS;
            check(&c, "t", t_crit(p, df), t_crit_literal(p, df), 1, df, p);
            check(&c, "chi-square", chisq_crit(p, df), chisq_crit_literal(p, df), df, 0, p);
        }
        // The last draw and the first, whatever the stride.
        for (int k : {DRAWS - 1, 1, 2}) {
            double p = static_cast<double>(k) / DRAWS;
            check(&c, "t", t_crit(p, df), t_crit_literal(p, df), 1, df, p);
            check(&c, "chi-square", chisq_crit(p, df), chisq_crit_literal(p, df), df, 0, p);
        }
    }
    EXPECT_EQ(c.differ, 0) << c.first;
    EXPECT_GT(c.cases, 100000 / THIN);
}

TEST(CritSameness, NormalAtEveryDrawAndBeyond)
{
    Checked c;
    for (int k = 1; k < DRAWS; k++) {
        double p = static_cast<double>(k) / DRAWS;
        check(&c, "z", normal_crit(p), normal_crit_literal(p), 0, 0, p);
    }
    const double far[] = {1e-300, 1e-15, 1e-9, 0.5, 1.0 - 1e-9, 1.0 - 1e-15,
                          std::nextafter(1.0, 0.0), 0.975, std::nan(""), -1.0, 2.0};
    for (double p : far)
        check(&c, "z", normal_crit(p), normal_crit_literal(p), 0, 0, p);
    EXPECT_EQ(c.differ, 0) << c.first;
}

TEST(CritSameness, EveryDrawOverPairsOfDegreesOfFreedom)
{
    const int dfs[] = {1, 2, 3, 4, 5, 10, 30, 120, 1001, DFMAX};
    Checked c;
    for (int d1 : dfs)
        for (int d2 : dfs) {
            int stride = draw_stride((d1 + d2) / 2) * 8;
            for (int k = 1 + (d1 + d2) % stride; k < DRAWS; k += stride) {
                double p = static_cast<double>(k) / DRAWS;
                check(&c, "F", f_crit(p, d1, d2), f_crit_literal(p, d1, d2), d1, d2, p);
            }
            double p = 1.0 / DRAWS;
            check(&c, "F", f_crit(p, d1, d2), f_crit_literal(p, d1, d2), d1, d2, p);
        }
    EXPECT_EQ(c.differ, 0) << c.first;
}

// Where the long double bounds of the incomplete beta function decide
// midpoints (degrees of freedom adding up to 400 or more, or 150 numerator
// ones over one or two): F with one or two denominator degrees of freedom,
// whose tail falls slowest and whose
// answers run far beyond the first interval, and t near 0 (p beyond 0.9),
// which searches t itself to a billionth. Every draw in these ranges when
// CRIT_SWEEP=full; else a stride, and the ends.
TEST(CritSameness, EveryDrawWhereTheLongDoubleBoundsDecide)
{
    struct Family {
        char dist;  // 'f', or 't' with df2 its degrees of freedom
        int df1, df2;
        int from, to;  // draws k in [from, to)
        int stride;
    };
    const int nine = DRAWS * 9 / 10;
    const Family families[] = {
        {'f', 149, 1, 1, DRAWS, 61},      {'f', 150, 1, 1, DRAWS, 61},
        {'f', 300, 2, 1, DRAWS, 61},
        {'f', 399, 1, 1, DRAWS, 61},      {'f', 400, 1, 1, DRAWS, 61},
        {'f', 2000, 1, 1, DRAWS, 61},     {'f', 8000, 1, 1, DRAWS, 61},
        {'f', 20000, 1, 1, DRAWS, 61},    {'f', DFMAX, 1, 1, DRAWS, 61},
        {'f', DFMAX, 2, 1, DRAWS, 61},    {'f', 5001, 3, 1, DRAWS, 127},
        {'t', 1, 399, nine, DRAWS, 7},    {'t', 1, 4097, nine, DRAWS, 7},
        {'t', 1, DFMAX, nine, DRAWS, 7},
    };
    Checked c;
    for (const Family &f : families) {
        int stride = full() ? 1 : f.stride * THIN;
        std::vector<int> ks;
        for (int k = f.from; k < f.to; k += stride)
            ks.push_back(k);
        for (int k : {f.from + 1, f.to - 2, f.to - 1})
            ks.push_back(k);
        for (int k : ks) {
            double p = static_cast<double>(k) / DRAWS;
            if (f.dist == 't')
                check(&c, "t", t_crit(p, f.df2), t_crit_literal(p, f.df2), 1, f.df2, p);
            else
                check(&c, "F", f_crit(p, f.df1, f.df2), f_crit_literal(p, f.df1, f.df2), f.df1,
                      f.df2, p);
        }
    }
    EXPECT_EQ(c.differ, 0) << c.first;
    EXPECT_GT(c.cases, 3000 / THIN);
}

// Degrees of freedom 1 to 32767 at the probabilities where the searches
// behave differently: the ends of the draws, the usual levels, the middle.
TEST(CritSameness, EveryDegreeOfFreedom)
{
    const double ps[] = {1.0 / DRAWS, 0.001, 0.01, 0.05, 0.5, 0.95, 1.0 - 1.0 / DRAWS};
    Checked c;
    int dense = full() ? DFMAX : 300 / THIN;
    int step = full() ? 1 : 401 * THIN;
    std::vector<int> dfs;
    for (int df = 1; df <= DFMAX; df += df < dense ? 1 : step)
        dfs.push_back(df);
    dfs.push_back(DFMAX - 1);
    dfs.push_back(DFMAX);
    for (int df : dfs)
        for (double p : ps) {
            check(&c, "t", t_crit(p, df), t_crit_literal(p, df), 1, df, p);
            check(&c, "chi-square", chisq_crit(p, df), chisq_crit_literal(p, df), df, 0, p);
            check(&c, "F", f_crit(p, df, df), f_crit_literal(p, df, df), df, df, p);
            check(&c, "F", f_crit(p, df, 5), f_crit_literal(p, df, 5), df, 5, p);
        }
    EXPECT_EQ(c.differ, 0) << c.first;
}

// Probabilities beyond the draws, where the searches run to the ends of
// their intervals or fall back to the exact search.
TEST(CritSameness, FarTailsAndEnds)
{
    const double ps[] = {1e-300, 1e-100, 1e-15, 1e-9, 1e-6, 0.999999, 1.0 - 1e-12,
                         0.3, 0.7};
    const int dfs[] = {1, 2, 3, 10, 60, 1000, DFMAX};
    Checked c;
    for (double p : ps)
        for (int df : dfs) {
            check(&c, "t", t_crit(p, df), t_crit_literal(p, df), 1, df, p);
            check(&c, "chi-square", chisq_crit(p, df), chisq_crit_literal(p, df), df, 0, p);
            for (int d2 : {1, 2, 7, 1000})
                check(&c, "F", f_crit(p, df, d2), f_crit_literal(p, df, d2), df, d2, p);
        }
    EXPECT_EQ(c.differ, 0) << c.first;
}

// Probabilities far below what the series can resolve (its error is some
// 1e-11 at 32767 degrees of freedom): there the first search bisects on the
// series' rounding, and its long series stop early once nothing left can
// move their sum. Every power of ten from 1e-16 to 1e-300, read as a
// request writes it (0.1e-299 is the double nearest 1e-300), and the
// smallest doubles; every seventh power unless CRIT_SWEEP=full.
TEST(CritSameness, TinyProbabilitiesBelowTheSeriesError)
{
    std::vector<double> ps;
    int stride = full() ? 1 : 7 * THIN;
    for (int k = 16; k <= 300; k += (k == 16 || k >= 297) ? 1 : stride) {
        char word[32];
        snprintf(word, sizeof word, "0.1e-%d", k - 1);
        ps.push_back(number_value(word));
    }
    for (const char *word : {"1e-300", "0.1e-299", "0.1e-99", "0.1e-14", "2.5e-308", "0.5e-323"})
        ps.push_back(number_value(word));
    struct Pair {
        int df1, df2;
    };
    const Pair fs[] = {{DFMAX, DFMAX}, {1, DFMAX}, {DFMAX, 1}, {DFMAX - 1, DFMAX},
                       {2, DFMAX},     {DFMAX, 2}, {4097, 4097}, {1000, 30}};
    const int ts[] = {513, 4097, DFMAX};
    Checked c;
    for (double p : ps) {
        for (const Pair &f : fs)
            check(&c, "F", f_crit(p, f.df1, f.df2), f_crit_literal(p, f.df1, f.df2), f.df1, f.df2,
                  p);
        for (int df : ts)
            check(&c, "t", t_crit(p, df), t_crit_literal(p, df), 1, df, p);
    }
    EXPECT_EQ(c.differ, 0) << c.first;
    EXPECT_EQ(number_value("0.1e-299"), 1e-300);
}

// Arguments no request gives but a caller of the library might: the
// answers (whatever they are) must still be the bisection's.
TEST(CritSameness, DegenerateArguments)
{
    const double ps[] = {std::nan(""), -1.0, 0.0, 1.0, 2.0, 0.5, 1e-5};
    const int dfs[] = {0, -3, 1, DFMAX + 1};
    Checked c;
    for (double p : ps)
        for (int df : dfs) {
            check(&c, "t", t_crit(p, df), t_crit_literal(p, df), 1, df, p);
            check(&c, "chi-square", chisq_crit(p, df), chisq_crit_literal(p, df), df, 0, p);
            check(&c, "F", f_crit(p, df, 3), f_crit_literal(p, df, 3), df, 3, p);
            check(&c, "F", f_crit(p, 3, df), f_crit_literal(p, 3, df), 3, df, p);
        }
    EXPECT_EQ(c.differ, 0) << c.first;
}

// ---- the benchmark's workload, request by request ----

TEST(CritSameness, EveryCriticalValueOfTheMixedWorkload)
{
    // When the benchmark's file is at hand, the requests must be its own.
    std::string path = __FILE__;
    path = path.substr(0, path.find_last_of('/') + 1) + "../../bench/work/v1-requests100k.txt";
    FILE *f = std::fopen(path.c_str(), "r");
    Checked c;
    int requests = 0;
    long matched = 0;
    char line[128];
    for (const WorkloadRequest &w : workload_requests()) {
        char buf[128];
        const char *name = w.kind == 1 ? "z" : w.kind == 3 ? "t" : w.kind == 5 ? "x" : "f";
        if (w.kind == 1)
            snprintf(buf, sizeof buf, "c z %s", w.word.c_str());
        else if (w.kind == 7)
            snprintf(buf, sizeof buf, "c f %d %d %s", w.df1, w.df2, w.word.c_str());
        else
            snprintf(buf, sizeof buf, "c %s %d %s", name, w.df1, w.word.c_str());
        bool critical = w.kind == 1 || w.kind == 3 || w.kind == 5 || w.kind == 7;
        if (f != nullptr && std::fgets(line, sizeof line, f) != nullptr && critical) {
            line[std::strcspn(line, "\n")] = '\0';
            EXPECT_EQ(std::string(buf), line);
            matched++;
        }
        if (!critical)
            continue;
        requests++;
        double p = w.p;
        if (w.kind == 1)
            check(&c, "z", normal_crit(p), normal_crit_literal(p), 0, 0, p);
        else if (w.kind == 3)
            check(&c, "t", t_crit(p, w.df1), t_crit_literal(p, w.df1), 1, w.df1, p);
        else if (w.kind == 5)
            check(&c, "chi-square", chisq_crit(p, w.df1), chisq_crit_literal(p, w.df1), w.df1, 0, p);
        else
            check(&c, "F", f_crit(p, w.df1, w.df2), f_crit_literal(p, w.df1, w.df2), w.df1, w.df2, p);
    }
    if (f != nullptr) {
        std::fclose(f);
        EXPECT_EQ(matched, 40000);
    }
    EXPECT_EQ(requests, 40000);
    EXPECT_EQ(c.differ, 0) << c.first;
}

}  // namespace
