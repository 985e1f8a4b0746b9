// What the F and t sources share and nothing else includes: the
// incomplete beta function in double and long double (beta.cpp), the finite
// series by parity (fseries.cpp), the bounds with one or two denominator
// degrees of freedom (fshort.cpp), and the search state the searches of
// f.cpp and t.cpp take.
#ifndef SUITE_FSEARCH_H
#define SUITE_FSEARCH_H

#include <cmath>

#include "numeric.h"

namespace suite {
namespace fdist {

const double F_EPSILON = 0.000001;  // bisection tolerance
const double F_MAX = 9999.0;        // top of the first search interval
const double I_PI = 0.3183098861837907;

// The series ends in 1 - p, whose rounding (about 1e-16 times the number
// of terms) swamps a small upper tail: below SMALLTAIL the tail is taken
// from the incomplete beta function instead, unless the series agrees with
// it to TAILRELERR.
const double SMALLTAIL = 1e-3;

// Beyond the first interval a search grows its top by this factor.
const double F_GROW = 16.0;
// A t search beyond the largest F bisects to this relative width.
const double F_RELTOL = 1e-9;


// Keeps the mantissa of a scaled term in [0.5, 1).
inline void rescale(double *m, int *e)
{
    int k;
    *m = std::frexp(*m, &k);
    *e += k;
}

// ---- beta.cpp: the incomplete beta function --------------------------------

typedef long double Wide;
double beta_log(int df1, int df2);
double beta_tail(double logr, int df1, int df2, bool *complement = nullptr, double lbeta = NAN);
void wide_lbeta(Wide a, Wide b, Wide *lbeta, Wide *error);
double wide_round(Wide v, bool down);
bool wide_tail(double F, int df1, int df2, Wide lbeta, Wide lbeta_error, Wide *tail,
               Wide *bound);

// ---- fseries.cpp: the finite series ----------------------------------------

double series_literal(double F, int df1, int df2);
// Where f_series_prob stopped early: the loop (1 or 2) and its step, the
// running term then, and the bound (a log) on the terms it left.
struct Stopped {
    int loop, step;
    double dm;
    int de;
    double bound;
};
double f_series_prob(double F, int df1, int df2, Stopped *stopped = nullptr);

// ---- the search state (f.cpp) ---------------------------------------------

// What a search inverts: the first search the series, taken as 1 below a
// ratio of F_EPSILON; the exact searches f_prob itself, in F or in t (whose
// F is t * t); with its error bound and density.
struct FSearch {
    int df1, df2;
    double logfront;  // log of the density's constant factor
    double error;
    bool full;        // f_prob, not the first search's series
    bool squared;     // the variable is t
    // ln B(df2/2, df1/2) and its error for wide_tail, once it is asked for.
    bool wide;
    Wide lbeta, lbeta_error;
    double lbeta_double;  // beta_log's, for beta_tail (NaN: not formed)
    // The last long double tail formed, at held_F, and its bound.
    bool held;
    double held_F;
    Wide held_q, held_bound;
};


// The incomplete beta form of the tail is far cheaper than the series of a
// few hundred terms and more. Its relative error is the prefactor's: an
// exponent of five parts, each below 6e5 where a degree of freedom is at
// most 32767 (the three log-gammas, a ln x and b ln(1 - x)), each rounded a
// few times, so within about 1e-15 * 6e5 * 10 = 6e-9 of its exact value,
// plus the continued fraction's 1e-16 per step. Where it is formed as
// 1 - (the lower tail) that error is the lower tail's, relative to the lower
// tail: the tail itself can be as small as about 0.08 there, so its bounds
// (search_exact) are taken from the lower tail, with the subtraction's
// rounding. It was measured at below 1e-10 against 32-digit values (the
// tails reference test); this bound is far above both.
const int F_EXACT_MIN_DF = 400;
// With one or two denominator degrees of freedom the tail falls as a power
// of F, Halley's steps converge slowly, and each costs a series: there the
// cheap bounds pay from this many numerator degrees of freedom.
const int F_EXACT_MIN_DF1 = 150;

bool search_exact(double x, void *arg, double *lower, double *upper);
bool search_finer(double x, void *arg, double *lower, double *upper);
bool search_wide_tail(FSearch *s, double F, Wide *q, Wide *bound);
void search_start(FSearch *s, Replay *r, int df1, int df2, bool full = false,
                  bool squared = false);
double first_search_literal(double p, int df1, int df2);
double first_search(Replay *r, double p);
bool within(double v, double p, int df1, int df2, Replay *r, bool squared);
double exact_search_literal(double p, int df1, int df2);
double exact_search(double p, int df1, int df2, double guess);

// ---- fshort.cpp: one or two denominator degrees of freedom -----------------

const int SHORT_DF2 = 2;  // the most denominator degrees of freedom short_error covers
double short_error(int df1, double sum);
bool search_exact_short(double x, void *arg, double *lower, double *upper);
bool short_bounds(FSearch *s, double F, Wide *lower, Wide *upper);
bool short_prob_bounds(FSearch *s, double F, double *lower, double *upper);
bool search_computed(double x, void *arg, double *lower, double *upper);

}  // namespace fdist
}  // namespace suite

#endif
