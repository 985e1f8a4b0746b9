// The quick binomial answers against the exact ones: every tail must print
// the same six decimals, every critical count must be the same count with an
// attained tail that prints the same, and every quick value must lie within
// its bound of the exact double. The exact tails of a whole row come from
// its terms, summed in the order binomial_tail and binomial_crit sum them
// (checked against those functions on samples).
//
// BINOMIAL_FULL_SWEEP=1 (some minutes) takes every trial count with every
// count, every 0.0001 step for every trial count up to 500, and every ratio
// of a denominator up to 100 (beyond, up to 200, every few).
#include <cmath>
#include <cstdint>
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

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

bool full_sweep()
{
    const char *v = std::getenv("BINOMIAL_FULL_SWEEP");
    return v && std::strcmp(v, "1") == 0;
}

struct Ratio {
    int r, s;
};

// Even odds and thirds (tails of 1/3 land near rounding boundaries often),
// a die, unreduced ratios (6/8, 500/1000), many distinct primes (42/97), both
// ends of the denominator limit and ratios near 0 and 1.
const Ratio Ratios[] = {{1, 2},    {1, 3},      {2, 3},       {1, 6},     {6, 8},
                        {42, 97},  {7, 100},    {99, 100},    {1, 1000},  {999, 1000},
                        {333, 1000}, {500, 1000}, {997, 998}};

// The terms of row n and its exact tails: forward[k] as binomial_tail sums
// P(X >= k) (from k upward, stopping at the first 0.0 past the mean plus
// one), backward[c] as binomial_crit sums it (from n downward).
struct Row {
    std::vector<double> term, forward, backward;
};

void exact_row(int n, int r, int s, Row &row)
{
    row.term.assign(n + 1, 0.0);
    row.forward.assign(n + 2, 0.0);
    row.backward.assign(n + 2, 0.0);
    ASSERT_EQ(binomial_terms(n, r, s, 0, n, row.term.data()), 0);
    long m = static_cast<long>(n) * r / s + 1;
    for (int k = 0; k <= n; k++) {
        double sum = 0.0;
        for (int i = k; i <= n; i++) {
            if (row.term[i] == 0.0 && i > m)
                break;
            sum = sum + row.term[i];
        }
        row.forward[k] = sum;
    }
    double sum = 0.0;
    for (int c = n; c >= 0; c--) {
        sum = sum + row.term[c];
        row.backward[c] = sum;
    }
}

// binomial_crit from the backward tails: the smallest c with tail <= q.
int exact_crit(const Row &row, int n, double q, double *p)
{
    int lo = 0, hi = n + 1;   // backward[hi] <= q always holds (0 at n + 1)
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (row.backward[mid] <= q)
            hi = mid;
        else
            lo = mid + 1;
    }
    *p = row.backward[lo];
    return lo;
}

struct Tally {
    long cases = 0, quick = 0;
    double worst = 0.0;   // largest |quick - exact| / bound
};

class Quick : public ::testing::TestWithParam<Ratio> {};

TEST_P(Quick, TailsPrintTheExactDigitsAndStayWithinTheirBound)
{
    const Ratio q = GetParam();
    int nstep = full_sweep() ? 1 : SANITIZED ? 23 : 3;
    Row row;
    Tally t;
    int bad = 0;
    for (int n = 0; n <= MAXFACTOR && bad < 10; n += (n < 40 ? 1 : nstep)) {
        exact_row(n, q.r, q.s, row);
        // The reconstruction is binomial_tail's double.
        for (int k : {0, n / 3, n * q.r / q.s, n})
            ASSERT_TRUE(same(row.forward[k], binomial_tail(n, q.r, q.s, k))) << n << " " << k;
        for (int k = 0; k <= n; k++) {
            double exact = row.forward[k];
            double bound;
            double v = binomial_tail_quick(n, q.r, q.s, k, &bound);
            double printed = binomial_tail_printed(n, q.r, q.s, k);
            t.cases++;
            if (same(printed, v))
                t.quick++;
            double off = std::fabs(v - exact);
            // Far tails taken as 0.0 carry a coarse bound of their own.
            if (v > 0.0)
                t.worst = std::fmax(t.worst, off / bound);
            if (!(off <= bound) || six(printed) != six(exact)) {
                ADD_FAILURE() << "n " << n << " " << q.r << "/" << q.s << " k " << k << ": exact "
                              << six(exact) << " printed " << six(printed) << " quick " << v
                              << " off " << off << " bound " << bound;
                bad++;
            }
        }
    }
    std::printf("%d/%d: %ld tails, %.4f%% answered quickly, worst |quick - exact| / bound %.3g\n",
                q.r, q.s, t.cases, 100.0 * t.quick / t.cases, t.worst);
    // The bound must be far from tight, and must leave the quick path nearly
    // every answer (a loose bound sends everything to the exact evaluation).
    EXPECT_LT(t.worst, 0.1);
    EXPECT_GT(t.quick, t.cases * 99 / 100);
}

TEST_P(Quick, CriticalCountsAreTheExactOnes)
{
    const Ratio q = GetParam();
    bool full = full_sweep();
    int nstep = full ? 1 : SANITIZED ? 53 : 7;
    int gridstep = SANITIZED ? 31 : 7;   // in 0.0001 steps; every step at some n
    Row row;
    long cases = 0;
    int bad = 0;
    for (int n = 0; n <= MAXFACTOR && bad < 10; n += nstep) {
        exact_row(n, q.r, q.s, row);
        std::vector<double> probs;
        // Attained tails exactly, and the doubles either side of them; each
        // is a near call that the exact count settles.
        for (int c = 0; c <= n; c += (n < 100 ? 1 : full ? n / 100 : n / 30)) {
            double b = row.backward[c];
            if (b > 0.0 && b < 1.0) {
                probs.push_back(b);
                probs.push_back(std::nextafter(b, 0.0));
                probs.push_back(std::nextafter(b, 1.0));
            }
        }
        // The requests' probabilities, and a few very small ones.
        if (n <= 500 || full)
            for (int i = 1; i <= 9999;
                 i += (i < 100 || n % 35 == 0 || (full && n <= 500) ? 1 : gridstep))
                probs.push_back(std::atof(("0." + std::to_string(10000 + i).substr(1)).c_str()));
        for (double p : {1e-300, 1e-30, 1e-9, 0.999999999, 0.5})
            probs.push_back(p);
        for (size_t i = 0; i < probs.size(); i++) {
            double want = 0.0, got = probs[i];
            int cw = exact_crit(row, n, probs[i], &want);
            if (i % 997 == 0) {
                double direct = probs[i];
                ASSERT_EQ(binomial_crit(n, q.r, q.s, &direct), cw) << n << " " << probs[i];
                ASSERT_TRUE(same(direct, want)) << n << " " << probs[i];
            }
            int cg = binomial_crit_printed(n, q.r, q.s, &got);
            cases++;
            if (cg != cw || six(got) != six(want)) {
                ADD_FAILURE() << "n " << n << " " << q.r << "/" << q.s << " q " << probs[i]
                              << ": exact " << cw << " " << six(want) << ", quick " << cg << " "
                              << six(got);
                bad++;
            }
        }
    }
    std::printf("%d/%d: %ld critical counts\n", q.r, q.s, cases);
}

INSTANTIATE_TEST_SUITE_P(Ratios, Quick, ::testing::ValuesIn(Ratios));

// Every ratio with a denominator up to 45, trial counts in steps, every
// count: the ratios the fixed list above misses.
TEST(QuickSweep, EveryRatioOfSmallDenominators)
{
    bool full = full_sweep();
    int smax = full ? 200 : SANITIZED ? 16 : 45;
    int nstep = full ? 53 : SANITIZED ? 331 : 197;
    Row row;
    long cases = 0;
    int bad = 0;
    for (int s = 2; s <= smax && bad < 10; s++) {
        int rstep = s > 100 ? s / 23 + 1 : 1;
        for (int r = 1; r < s && bad < 10; r += rstep) {
            for (int n = 1 + (s % 7); n <= MAXFACTOR && bad < 10; n += nstep) {
                exact_row(n, r, s, row);
                for (int k = 0; k <= n; k++) {
                    cases++;
                    double printed = binomial_tail_printed(n, r, s, k);
                    if (six(printed) != six(row.forward[k])) {
                        ADD_FAILURE() << "n " << n << " " << r << "/" << s << " k " << k
                                      << ": exact " << six(row.forward[k]) << " printed "
                                      << six(printed);
                        bad++;
                    }
                }
                for (int i = 1; i <= 9999; i += 101) {
                    double want, got;
                    want = got = i / 10000.0;
                    int cw = exact_crit(row, n, want, &want);
                    int cg = binomial_crit_printed(n, r, s, &got);
                    if (cg != cw || six(got) != six(want)) {
                        ADD_FAILURE() << "n " << n << " " << r << "/" << s << " q " << i / 10000.0
                                      << ": exact " << cw << " " << six(want) << ", quick " << cg
                                      << " " << six(got);
                        bad++;
                    }
                }
            }
        }
    }
    std::printf("%ld tails and their critical counts\n", cases);
}

// ---- the benchmark's binomial requests ----

struct Request {
    char kind;   // 'p' or 'c'
    int n, r, s, k;
    double q;
};

// The benchmark's 10,000 tail and 10,000 critical-count requests.
std::vector<Request> benchmark_requests()
{
    std::vector<Request> out;
    for (const WorkloadRequest &w : workload_requests())
        if (w.kind >= 8)
            out.push_back({w.kind == 8 ? 'p' : 'c', w.n, w.r, w.s, w.k, w.p});
    return out;
}

TEST(QuickBenchmark, EveryBinomialRequestPrintsTheSame)
{
    std::vector<Request> all = benchmark_requests();
    ASSERT_EQ(all.size(), 20000u);
    // The first requests of the benchmark file, as its generator writes them.
    EXPECT_EQ(all[0].kind, 'c');
    EXPECT_EQ(all[0].n, 264);
    EXPECT_EQ(all[0].r, 18);
    EXPECT_EQ(all[0].s, 93);
    EXPECT_EQ(all[0].q, 0.1668);
    size_t step = SANITIZED ? 2 : 1;
    int bad = 0;
    for (size_t i = 0; i < all.size() && bad < 10; i += step) {
        const Request &q = all[i];
        std::string want, got;
        if (q.kind == 'p') {
            want = six(binomial_tail(q.n, q.r, q.s, q.k));
            got = six(binomial_tail_printed(q.n, q.r, q.s, q.k));
        } else {
            double pw = q.q, pg = q.q;
            want = std::to_string(binomial_crit(q.n, q.r, q.s, &pw)) + " " + six(pw);
            got = std::to_string(binomial_crit_printed(q.n, q.r, q.s, &pg)) + " " + six(pg);
        }
        if (want != got) {
            ADD_FAILURE() << q.kind << " b " << q.n << " " << q.r << "/" << q.s << " " << q.k << " "
                          << q.q << ": exact " << want << ", quick " << got;
            bad++;
        }
    }
}

// ---- edges ----

TEST(QuickEdges, OutOfRangeAndEmptyAnswersAreTheExactOnes)
{
    struct Case {
        int n, r, s, k;
    };
    // Out of range: -1.0 as the exact forms give; a count past n: 0.0.
    const Case cases[] = {{10, 0, 2, 3},  {10, 2, 2, 3}, {10, 3, 2, 3}, {-1, 1, 2, 0},
                          {1001, 1, 2, 3}, {10, 1, 1001, 3}, {10, 1, 2, 11}, {10, 1, 2, -4},
                          {0, 1, 2, 0},   {0, 999, 1000, 0}, {1, 1, 2, 1}};
    for (const Case &c : cases) {
        double exact = binomial_tail(c.n, c.r, c.s, c.k);
        double printed = binomial_tail_printed(c.n, c.r, c.s, c.k);
        EXPECT_EQ(six(printed), six(exact)) << c.n << " " << c.r << "/" << c.s << " " << c.k;
        double pw = 0.3, pg = 0.3;
        EXPECT_EQ(binomial_crit_printed(c.n, c.r, c.s, &pg), binomial_crit(c.n, c.r, c.s, &pw))
            << c.n << " " << c.r << "/" << c.s;
        EXPECT_EQ(six(pg), six(pw)) << c.n << " " << c.r << "/" << c.s;
    }
}

TEST(QuickEdges, FarTailsAreZeroWithABoundThatHoldsThem)
{
    struct Case {
        int n, r, s, k;
    };
    // Tails far past the mode, down to ones that underflow in the exact form.
    const Case cases[] = {{1000, 1, 1000, 900}, {1000, 1, 1000, 30}, {1000, 1, 2, 800},
                          {500, 1, 100, 60},    {1000, 1, 3, 1000},  {40, 1, 2, 40}};
    for (const Case &c : cases) {
        double bound;
        double v = binomial_tail_quick(c.n, c.r, c.s, c.k, &bound);
        double exact = binomial_tail(c.n, c.r, c.s, c.k);
        EXPECT_LE(std::fabs(v - exact), bound) << c.n << " " << c.r << "/" << c.s << " " << c.k;
        EXPECT_LT(bound, 1e-12);
        std::string printed = six(binomial_tail_printed(c.n, c.r, c.s, c.k));
        EXPECT_EQ(printed, "0.000000");
    }
}

TEST(QuickEdges, TinyProbabilitiesGiveTheExactCounts)
{
    // The quick terms stop far above these; the exact count walks to them.
    for (double q : {1e-300, 1e-40, 1e-20}) {
        for (int n : {1, 50, 1000}) {
            double pw = q, pg = q;
            EXPECT_EQ(binomial_crit_printed(n, 1, 2, &pg), binomial_crit(n, 1, 2, &pw)) << n << " " << q;
            EXPECT_EQ(six(pg), six(pw));
        }
    }
}

}  // namespace
