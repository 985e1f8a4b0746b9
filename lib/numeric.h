// The library's private declarations: what its own sources share and its
// unit tests, fuzz harnesses and benchmarks check, but no program calls.
// It owns the numeric internals behind the public distribution functions
// (the replayed bisection, the series with their error bounds, the literal
// reference forms the fast ones must match bit for bit, and the search
// constants and tolerance) and the prime and factor tables of the products.
// The programs include suite.h alone.
#ifndef SUITE_NUMERIC_H
#define SUITE_NUMERIC_H

#include "suite.h"

namespace suite {

// ---- z: the normal tail's polynomial and the searches' shared pieces ------

// The polynomial alone, absolute error about 1e-9, exactly 0 or 1 for
// |z| >= 6: the old searches run on it, and keep their answers wherever
// these are within the tolerance.
double normal_poly_prob(double z);
// The polynomial's largest distance from the exact normal tail, measured
// over every 0.000001 of z in [-7, 7] (1.052e-9, at z = 2.17; its slope is
// far too small to hide a larger one in between), with a margin.
const double NORMAL_POLY_ERROR = 1.1e-9;
// normal_crit with every probe of its first search evaluated: the
// reference the replayed search must match bit for bit.
double normal_crit_literal(double p);
// An approximate z with lower tail p (relative error about 1e-9), for
// starting points of searches only; -40 or 40 outside 0 < p < 1.
double normal_guess(double p);

// ---- the critical-value searches' shared rules -----------------------------

// How close a critical value v of any distribution must come to the exact
// one: 0.000001, or a unit in its ninth significant digit above 1000.
double crit_tolerance(double v);
// Whether the exact answer lies within the tolerance of v: at_least(v - tol)
// (the exact tail there is at least p) and at_most(v + tol), each asked of
// the statistic as a double, and never for a v beyond the largest double.
bool crit_within(double v, bool (*at_least)(double x, const void *arg),
                 bool (*at_most)(double x, const void *arg), const void *arg);
// A search made again, where the first one was out, goes this much finer,
// so that its answer prints as the exact one rounds.
const double FINER = 0.001;
// A series is kept wherever it agrees with the exact tail to this, so that
// tails already right keep their value.
const double TAILRELERR = 1e-10;
// Two lanes of doubles, for a series' quotients that its running sum does
// not feed: each lane of a product or quotient is rounded as the scalar
// operation on the same operands is (SSE2's packed forms on x86-64, or two
// scalar operations elsewhere).
typedef double Pair __attribute__((vector_size(16)));

// ---- replay: a bisection's answer from few evaluations ---------------------
// What is known of a decreasing upper tail that a bisection inverts: the
// function as the bisection evaluates it, a bound on its distance from a
// decreasing function T at each x (a bound that never falls as x grows),
// and about its density and the density's slope over itself (for steps
// only).
const int REPLAY_POINTS = 64;
// The error bounds of the chi-square and F searches are derived for degrees
// of freedom up to this, the most a request can give; beyond, the searches
// run literally.
const int REPLAY_DFMAX = 32767;
extern long ReplayEvaluations;  // tail evaluations of every replay so far
// f_prob evaluations that checking a search's answer took, where neither
// the replay's points nor the cheap bounds decided a side.
extern long CheckEvaluations;
struct Replay {
    double (*tail)(double x, void *arg);
    double (*error)(double x, void *arg);
    double (*density)(double x, void *arg, double *bend);  // bend: d'/d
    // Optional, null by default: bounds on T(x) itself, cheaper than tail;
    // false where it has none.
    bool (*exact)(double x, void *arg, double *lower, double *upper);
    // Optional, null by default: tighter bounds on T(x) than exact gives,
    // dearer than those but far cheaper than tail; asked only where the
    // points kept and exact's bounds leave a midpoint open.
    bool (*finer)(double x, void *arg, double *lower, double *upper);
    // Optional, null by default: bounds on tail(x) itself, the computed
    // value and not T, from a model of its rounding; asked only where a
    // midpoint would otherwise be evaluated.
    bool (*computed)(double x, void *arg, double *lower, double *upper);
    void *arg;
    // Optional, negative by default: a bound on the density's relative
    // error, for a unimodal density, with T(x) the exact tail at a point
    // within position_error |x| of x wherever x >= smooth_from. Then a
    // point close to the root carries bounds to the other side of it
    // through the density, where one would otherwise be evaluated.
    double density_error, position_error, smooth_from;
    // The last density computed and its x, so that it is not formed twice.
    double density_x, density_at;
    int count;        // points evaluated and kept
    int evaluations;  // calls of tail
    // Each point kept, bounds on T there, and the error bound at it.
    double x[REPLAY_POINTS], lower[REPLAY_POINTS], upper[REPLAY_POINTS], own[REPLAY_POINTS];
    // What the kept points decide at one level, kept for the next decision.
    int cut_count;
    double cut_level, low_cut, high_cut, high_upper;
    // The root found and the density there (0 before it is found).
    double estimate, slope;
    // What the computed hook may prove of a whole range at one level
    // (computed_level, NaN by default): tail(x) >= it for x from
    // computed_from to computed_low, tail(x) < it from computed_high to
    // computed_to. The bisection then decides those midpoints as it does
    // those the cuts decide.
    double computed_level, computed_from, computed_low, computed_high, computed_to;
};
void replay_start(Replay *r, double (*tail)(double, void *),
                  double (*error)(double, void *),
                  double (*density)(double, void *, double *), void *arg);
// 1 when tail(x) >= level is proven by the points evaluated, -1 when
// tail(x) < level is, 0 when neither.
int replay_side(const Replay *r, double x, double level);
// Finds the root of tail(x) = p in (low, high) from a guess and places
// proven brackets around it, closer than width.
void replay_root(Replay *r, double p, double guess, double low, double high, double width);
// replay_side, where the points kept leave x open trying the cheap bounds
// (exact, then finer) at x and keeping them as points.
int replay_prove(Replay *r, double x, double level);
// -1 when tail(x) < p, 1 when not (NaN included), from the points kept,
// else from cheap bounds, else by evaluating tail(x).
int replay_decide(Replay *r, double x, double p);
// The bisection "while (high - low > width) { tail(v) < p ? high = v : low =
// v; v = (high + low) * 0.5; stop if v is low or high }" (with |high - low|
// when absolute), its result bit for bit, evaluating only undecided midpoints.
double replay_bisect(Replay *r, double p, double low, double high, double v, double width,
                     bool absolute);

// ---- chisq: the series, its bounds and the literal search -----------------

// chisq_crit with every probe of the first search evaluated: the reference
// the replayed search must match bit for bit.
double chisq_crit_literal(double p, int df);
// The series behind chisq_prob and the searches (before its check against
// the exact tail), and the same series evaluated term by term as written:
// the two return the same double for every x and df.
double chisq_series(double x, int df);
// A bound on how far chisq_series(x, df) strays from the exact tail.
double chisq_series_error(double x, int df);
// Bounds on chisq_series(x, df) itself, from the terms it adds and a bound
// on their rounding, where the replay asks for them (the log form from 40
// degrees of freedom); false elsewhere. They are asked at x0 first (unless
// it is NaN), as a search asks at several points, so that x may take what
// was found there.
bool chisq_series_bounds(double x0, double x, int df, double *lower, double *upper);
// The same, narrowed where they would leave level open by summing the
// series' own terms without exp, as the search asks at its midpoints.
bool chisq_series_bounds_at(double x0, double x, int df, double level, double *lower,
                            double *upper);
// What the computed bounds prove of whole ranges, as a search at level
// asks for them at a first midpoint x0 and places brackets around the
// series' root: the series is at least level from range[0] to range[1]
// and below it from range[2] to range[3] (an empty range where one side
// is not proven). Then bounds at each of xs[0 .. n) in turn, as the search
// asks at its later midpoints (bounded[i] false where it gives none).
// False where no range is proven.
bool chisq_series_ranges(double x0, double level, int df, double range[4], const double *xs,
                         int n, double *lower, double *upper, bool *bounded);
double chisq_series_literal(double x, int df);
// The exact tail Q(df/2, x/2) by the incomplete gamma function, and a bound
// on its error worked out from what it rounds; false where that bound is
// not derived.
bool chisq_tail_bounded(double x, int df, double *tail, double *bound);
// Chernoff's upper bound on that tail beyond the mean, with its own
// roundings; false at or below x = df.
bool chisq_tail_chernoff(double x, int df, double *upper);
// The exact tail as the searches take it for their check (the incomplete
// gamma function with lgamma's ln Gamma), and the bound on its distance
// from the exact tail known before evaluating it: within rel of the tail
// plus abs; false where that bound is not derived.
bool chisq_exact_bounded(double x, int df, double *tail, double *rel, double *abs);
// The same exact tail, and its distance from the exact one found at x below
// x = df + 2 (the prefactor's error as it happened, the power series' terms
// bounded): within err of T - (1 - T) k for some k in [k_lo, k_hi], T the
// exact tail; false where that is not derived.
bool chisq_exact_near_tail(double x, int df, double *tail, double *k_lo, double *k_hi,
                           double *err);
// The same bounds at x carried from those at x0 by the density, as the
// search takes them near a point it has; false where that form is no
// tighter than the incomplete gamma function's at x.
bool chisq_tail_near(double x0, double x, int df, double *tail, double *bound);
// The incomplete gamma prefactor's exponent a ln y - y - ln Gamma(a) in
// long double, from ly and lg (logl's ln y and lgammal's ln Gamma(a)), and
// the bound on its error that the long double tail's derivation gives
// (ly and lg off by at most 8 and 64 units of themselves).
long double chisq_wide_exponent(double a, double y, long double ly, long double lg,
                                long double *err);
// The running sums of logarithms the series reads in its logarithmic form,
// ln Gamma(z + 1) for z = (even ? 1 : 1/2) + k, k < n, as the series forms
// them; *bounds their error bounds (each the largest of entries 0 to k),
// from the roundings that happened. Null where there is no memory.
const double *chisq_logsums(bool even, int n, const double **bounds);

// ---- f: the series, its bounds and the literal searches -------------------

// f_crit and t_crit with every probe of the first search evaluated: the
// reference the replayed search must match bit for bit.
double f_crit_literal(double p, int df1, int df2);
double t_crit_literal(double p, int df);
// The finite series behind f_prob and the searches, and the same series
// renormalising its running term at every step: the two return the same
// double for every F, df1 and df2.
double f_series(double F, int df1, int df2);
// How far, relatively, f_tail_exact may stray from the exact tail.
const double F_EXACT_RELERROR = 1e-8;
// The same function evaluated in long double, and a bound on its distance
// from the exact tail worked out from what it rounds (at most about 1e-13
// of the tail, where F_EXACT_RELERROR is 1e-8); false where that bound is
// not derived.
bool f_tail_wide(double F, int df1, int df2, long double *tail, long double *bound);
// A bound on how far f_series strays from the exact tail, at any F.
double f_series_error(int df1, int df2);
double f_series_literal(double F, int df1, int df2);
// Where f_series stops before the end of its loops (the terms left cannot
// move its sum): the log of the bound it stopped by, and of the largest
// term the loops would still have formed; false where it ran to the end.
bool f_series_rest(double F, int df1, int df2, double *bound, double *largest);
// Bounds on f_series(F, df1, df2) itself, the computed double, where df2 is
// 1 or 2 and df1 at least 150 (where the searches ask for them): the exact
// tail's long double bounds widened by the series' own rounding bound at
// that tail; false elsewhere.
bool f_series_bounds(double F, int df1, int df2, double *lower, double *upper);
// v rounded outward to a double bound: the double at or below it (down)
// or at or above it, as the long double bounds become the replay's.
double f_wide_round(long double v, bool down);
// The short series' a priori bound (df2 <= 2): how far f_series strays
// from the exact tail, with sum at least the tail's terms' sum S.
double f_short_error(int df1, double sum);

// ---- primes, prodlist: the prime and factor tables ------------------------

constexpr int NPRIMES = 25;
inline constexpr short Primes[NPRIMES] = {2,  3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37, 41,
                                          43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97};

// Factor tables: for 1 <= a <= Factored, Factor[a] is the smallest prime
// factor of a and Cofactor[a] = a / Factor[a]; a prime (and 1) has Factor 1.
extern short Factor[MAXFACTOR + 1];
extern short Cofactor[MAXFACTOR + 1];
extern int Factored;

// Extends the factor tables to cover 1 ... n (n <= MAXFACTOR).
void prodlist_prepare(int n);
// The value of a product whose logarithm sum is s, with prodlist_value's
// limits; every evaluation of a product ends here.
double prodlist_exp(double s);

void primes_factor(short *factor, short *cofactor, int from, int to);
// ln n; cached for 2 <= n <= MAXFACTOR.
double primes_log(int n);

// ---- binomial: the term walk, the literal forms and the quick tail ---------

// Stores P(X = k) in terms[k] for k from `from` to `to` (either direction),
// walking from term to term as binomial_tail and binomial_crit do. Returns 0,
// or -1 for arguments out of range.
int binomial_terms(int n, int r, int s, int from, int to, double *terms);
// binomial_point, binomial_tail and binomial_crit evaluated term by term
// through a cleared product record; slower, and the reference the fast
// forms must agree with bit for bit.
double binomial_point_literal(int n, int r, int s, int k);
double binomial_tail_literal(int n, int r, int s, int k);
int binomial_crit_literal(int n, int r, int s, double *p);
// P(X >= k) by a ratio recurrence, with *bound >= its distance from
// binomial_tail's double: what binomial_tail_printed and
// binomial_crit_printed try before evaluating exactly.
double binomial_tail_quick(int n, int r, int s, int k, double *bound);

}  // namespace suite

#endif
