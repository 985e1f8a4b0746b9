// Critical values and tail probabilities of the normal, chi-square, t and F
// distributions against exact values, from p = 0.5 down to 1e-15 and
// degrees of freedom from 1 to 32767. The table data/tails_reference.txt
// was made with mpmath by data/make_tails_reference.py (the command is in
// its first lines).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numeric.h"
#include "support.h"

using namespace suite;

namespace {

struct Row {
    char dist, func;
    int df1, df2;
    double given, exact;
    long double given_wide, exact_wide;  // the same in long double
    std::string text;  // the row as written, for messages
};

std::vector<Row> read_table()
{
    std::vector<Row> rows;
    char given[64], exact[64];
    for (const std::string &line : data_lines("tails_reference.txt")) {
        Row r;
        if (std::sscanf(line.c_str(), " %c %c %d %d %63s %63s", &r.dist, &r.func, &r.df1, &r.df2,
                        given, exact) != 6)
            continue;
        r.given = std::atof(given);
        r.exact = std::atof(exact);
        r.given_wide = std::strtold(given, nullptr);
        r.exact_wide = std::strtold(exact, nullptr);
        r.text = line;
        rows.push_back(r);
    }
    return rows;
}

// 0.000001, or a unit in the ninth significant digit above 1000.
double tolerance(double v)
{
    v = std::fabs(v);
    return v < 1000.0 ? 1e-6 : std::pow(10.0, std::floor(std::log10(v)) - 8.0);
}

double critical(const Row &r)
{
    switch (r.dist) {
    case 'z': return normal_crit(r.given);
    case 'x': return chisq_crit(r.given, r.df1);
    case 't': return t_crit(r.given, r.df1);
    default: return f_crit(r.given, r.df1, r.df2);
    }
}

double tail(const Row &r)
{
    switch (r.dist) {
    case 'z': return normal_prob(r.given);
    case 'x': return chisq_prob(r.given, r.df1);
    case 't': return f_prob(r.given * r.given, 1, r.df1);
    default: return f_prob(r.given, r.df1, r.df2);
    }
}

TEST(TailsReference, TableIsThere)
{
    // Every distribution and both functions, down to 1e-15.
    std::vector<Row> rows = read_table();
    ASSERT_GT(rows.size(), 900u);
    std::string seen;
    bool smallest = false;
    for (const Row &r : rows) {
        if (seen.find(r.dist) == std::string::npos)
            seen += r.dist;
        smallest = smallest || (r.func == 'c' && r.given == 1e-15 && r.df1 == 32767);
    }
    EXPECT_EQ(seen, "zxtf");
    EXPECT_TRUE(smallest);
}

TEST(TailsReference, CriticalValuesWithinTolerance)
{
    for (const Row &r : read_table()) {
        if (r.func == 'c') {
            EXPECT_NEAR(critical(r), r.exact, tolerance(r.exact)) << r.text;
        }
    }
}

// Right to far better than the six printed decimals, and small tails
// (below 0.001) to a relative 2e-10.
TEST(TailsReference, TailProbabilities)
{
    for (const Row &r : read_table()) {
        if (r.func != 'p')
            continue;
        double got = tail(r);
        EXPECT_NEAR(got, r.exact, 1e-9) << r.text;
        if (r.exact < 1e-3) {
            EXPECT_NEAR(got, r.exact, 2e-10 * r.exact) << r.text;
        }
    }
}

// The bounds the critical-value searches decide by must hold: each series
// within its stated error of the exact tail, and the incomplete beta form
// within its relative error. The largest share of each bound that was used
// is printed; a bound that fails here would let a search decide wrongly.
TEST(TailsReference, SearchErrorBoundsHold)
{
    double used_series = 0.0, used_beta = 0.0;
    int rows = 0;
    for (const Row &r : read_table()) {
        if (r.func != 'p' || r.dist == 'z')
            continue;
        double series, bound;
        if (r.dist == 'x') {
            series = chisq_series(r.given, r.df1);
            bound = chisq_series_error(r.given, r.df1);
        } else {
            int d1 = r.dist == 't' ? 1 : r.df1, d2 = r.dist == 't' ? r.df1 : r.df2;
            double F = r.dist == 't' ? r.given * r.given : r.given;
            series = f_series(F, d1, d2);
            bound = f_series_error(d1, d2);
            double beta = f_tail_exact(F, d1, d2);
            double relative = std::fabs(beta - r.exact) / r.exact;
            EXPECT_LE(relative, F_EXACT_RELERROR) << r.text;
            used_beta = std::fmax(used_beta, relative / F_EXACT_RELERROR);
        }
        EXPECT_LE(std::fabs(series - r.exact), bound) << r.text;
        used_series = std::fmax(used_series, std::fabs(series - r.exact) / bound);
        rows++;
    }
    EXPECT_GT(rows, 400);
    std::printf("largest share used: series bounds %.3g, incomplete beta %.3g\n", used_series,
                used_beta);
}

// The chi-square series' running sums of logarithms within the bounds kept
// for them, every entry a request can read (degrees of freedom to 32767),
// against ln Gamma(z + 1) in long double: logl's and lgammal's errors are
// some 1e-14 there, where the bounds are near 1e-10 and the worst case the
// search used before them 6e-7. The largest share of a bound used is
// printed.
TEST(TailsReference, LogSumBoundsHold)
{
    const int n = 16383;
    double used = 0.0;
    for (bool even : {true, false}) {
        const double *bounds;
        const double *sums = chisq_logsums(even, n, &bounds);
        ASSERT_NE(sums, nullptr);
        long double z = even ? 1.0L : 0.5L;
        for (int k = 0; k < n; k++, z += 1.0L) {
            long double exact = lgammal(z + 1.0L);
            long double slack = 0x1p-58L * fabsl(exact) + 0x1p-62L;
            long double off = fabsl(sums[k] - exact);
            EXPECT_LE(off, bounds[k] + slack) << (even ? "even" : "odd") << " entry " << k;
            if (bounds[k] > 0.0)
                used = std::fmax(used, static_cast<double>((off - slack) / bounds[k]));
        }
        EXPECT_LT(bounds[n - 1], 1e-8);
    }
    std::printf("largest share of the log sums' bounds used: %.3g\n", used);
}

// The exact chi-square tail at the double nearest a row's statistic. As
// for the beta function below, the table's statistic is a decimal and the
// functions are asked at its nearest double: the exact tail there is the
// table's moved by the density times the step between the two. *slack
// covers what that leaves out and the long double's own rounding.
long double chisq_tail_at_given(const Row &r, long double *slack)
{
    long double x = r.given_wide, k = 0.5L * r.df1;
    long double density = std::exp((k - 1.0L) * std::log(x) - 0.5L * x - k * std::log(2.0L) -
                                   std::lgamma(k));
    *slack = 1e-19L * r.exact_wide + density * x * 0x1p-61L;
    return r.exact_wide - density * (static_cast<long double>(r.given) - x);
}

// One form of the chi-square tail with its bound, at a row's statistic,
// asked from a point step away where the form carries bounds from one
// point to another; false where the form gives none there.
struct ChisqForm {
    const char *what;
    bool (*at)(const Row &r, double step, long double exact, double *tail, long double *bound);
    std::vector<double> steps;
    int least_rows;
};

bool gamma_bounded(const Row &r, double, long double, double *tail, long double *bound)
{
    double b;
    bool ok = chisq_tail_bounded(r.given, r.df1, tail, &b);
    *bound = b;
    return ok;
}

bool check_bounded(const Row &r, double, long double exact, double *tail, long double *bound)
{
    double rel, abs;
    bool ok = chisq_exact_bounded(r.given, r.df1, tail, &rel, &abs);
    *bound = rel * exact + abs;
    return ok;
}

// The check's tail with its error found at x: exact_prob lies within err
// of T - (1 - T) k, k between k_lo and k_hi; so, moved by (1 - T) times
// the middle k, within err and (1 - T) times half their spread of T (and
// the move's own rounding, 2^-52 of the tail).
bool check_at_bounded(const Row &r, double, long double exact, double *tail, long double *bound)
{
    double k_lo, k_hi, err;
    if (!chisq_exact_near_tail(r.given, r.df1, tail, &k_lo, &k_hi, &err))
        return false;
    long double mid = 0.5L * (static_cast<long double>(k_lo) + k_hi);
    *tail = static_cast<double>(*tail + (1.0L - exact) * mid);
    *bound = err + (1.0L - exact) * 0.5L * (static_cast<long double>(k_hi) - k_lo) +
             0x1p-52L * fabsl(*tail);
    return true;
}

bool near_bounded(const Row &r, double step, long double, double *tail, long double *bound)
{
    double b;
    bool ok = chisq_tail_near(r.given + step, r.given, r.df1, tail, &b);
    *bound = b;
    return ok;
}

// The incomplete gamma function within the bound it gives itself; the
// exact tail as the chi-square search checks its answers with, within the
// bound known before evaluating it; and the same bounds carried to x from a
// point nearby by the density, as the search takes them: against every
// chi-square tail of the table.
TEST(TailsReference, IncompleteGammaBoundsHold)
{
    const ChisqForm forms[] = {
        {"incomplete gamma bound", gamma_bounded, {0.0}, 100},
        {"check's incomplete gamma bound", check_bounded, {0.0}, 100},
        {"check's incomplete gamma bound found at x", check_at_bounded, {0.0}, 40},
        {"carried incomplete gamma bound", near_bounded, {-2.0, -0.01, -1e-6, 1e-6, 0.01, 2.0}, 100},
    };
    std::vector<Row> table = read_table();
    for (const ChisqForm &f : forms) {
        double used = 0.0;
        int rows = 0;
        for (const Row &r : table) {
            if (r.func != 'p' || r.dist != 'x')
                continue;
            long double slack;
            long double at = chisq_tail_at_given(r, &slack);
            for (double step : f.steps) {
                double tail;
                long double bound;
                if (!f.at(r, step, at, &tail, &bound)) {
                    EXPECT_NE(f.at, check_bounded) << f.what << ": " << r.text;
                    EXPECT_NE(f.at, gamma_bounded) << f.what << ": " << r.text;
                    continue;
                }
                long double off = std::fabs(tail - at);
                EXPECT_LE(off, bound + slack) << f.what << ": " << r.text << " from " << step;
                used = std::fmax(used, static_cast<double>((off - slack) / bound));
                rows++;
            }
        }
        EXPECT_GT(rows, f.least_rows) << f.what;
        std::printf("largest share of the %s used: %.3g\n", f.what, used);
    }
}

// Chernoff's bound, which decides a bisection's far probes without the
// incomplete gamma function, lies above every chi-square tail of the table
// beyond the mean; the share printed is the largest tail over its bound.
TEST(TailsReference, ChernoffBoundsTheChisqTail)
{
    double used = 0.0;
    int rows = 0;
    for (const Row &r : read_table()) {
        if (r.func != 'p' || r.dist != 'x')
            continue;
        double upper;
        if (!chisq_tail_chernoff(r.given, r.df1, &upper)) {
            EXPECT_LE(r.given, r.df1) << r.text;
            continue;
        }
        long double slack;
        long double at = chisq_tail_at_given(r, &slack);
        EXPECT_GE(upper, at - slack) << r.text;
        used = std::fmax(used, static_cast<double>(at / upper));
        rows++;
    }
    EXPECT_GT(rows, 50);
    std::printf("largest share of Chernoff's bound used: %.3g over %d rows\n", used, rows);
}

// The long double form of the incomplete beta function within the bound it
// gives itself. The table's statistic is a decimal and the function is
// asked at its nearest double, so the exact tail there is the table's moved
// by the density times the step between the two (worked out in long
// double; what is left of that step is far below a part in 1e18).
TEST(TailsReference, LongDoubleBetaBoundHolds)
{
    double used = 0.0;
    int rows = 0;
    for (const Row &r : read_table()) {
        if (r.func != 'p' || (r.dist != 't' && r.dist != 'f'))
            continue;
        int d1 = r.dist == 't' ? 1 : r.df1, d2 = r.dist == 't' ? r.df1 : r.df2;
        long double decimal = r.given_wide;
        double F = r.dist == 't' ? r.given * r.given : r.given;
        long double Fd = r.dist == 't' ? decimal * decimal : decimal;
        long double tail, bound;
        ASSERT_TRUE(f_tail_wide(F, d1, d2, &tail, &bound)) << r.text;
        long double h1 = 0.5L * d1, h2 = 0.5L * d2;
        long double density =
            std::exp(h1 * std::log(static_cast<long double>(d1) / d2) + (h1 - 1.0L) * std::log(Fd) -
                     (h1 + h2) * std::log1p(Fd * d1 / d2) -
                     (std::lgamma(h1) + std::lgamma(h2) - std::lgamma(h1 + h2)));
        long double exact = r.exact_wide;
        long double at = exact - density * (static_cast<long double>(F) - Fd);
        // The table's 20 digits, and the step's own rounding.
        long double slack = 1e-19L * exact + density * Fd * 0x1p-61L;
        long double off = std::fabs(tail - at);
        EXPECT_LE(off, bound + slack) << r.text;
        used = std::fmax(used, static_cast<double>((off - slack) / bound));
        rows++;
    }
    EXPECT_GT(rows, 300);
    std::printf("largest share of the long double bound used: %.3g\n", used);
}

}  // namespace
