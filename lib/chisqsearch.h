// What the chi-square sources share and nothing else includes: the
// incomplete gamma function with its error bounds (gamma.cpp), a tail
// carried to nearby points through its density (carry.cpp), the series and
// its log-sum tables (chisqseries.cpp), the exact-tail check
// (chisqexact.cpp), the bounds on the computed series (chisqbounds.cpp)
// and the brackets they place (chisqbrackets.cpp), and the search state
// they all take (chisq.cpp runs the search). Each cache the search keeps is
// its own small struct, owned by the file that fills it.
#ifndef SUITE_CHISQSEARCH_H
#define SUITE_CHISQSEARCH_H

#include <cstdint>
#include <cstring>

#include "numeric.h"

namespace suite {
namespace chisq {

// ---- constants the pieces share -------------------------------------------

const double BIGX = 20.0;          // exp(t) for t < -BIGX is 0
const double CHISQ_MAX = 99999.0;  // top of the search interval
const double CHISQ_EPSILON = 0.000001;
const double GAMMA_RELERR = 1e-16;  // stops the series and continued fraction
const int GAMMA_MAXTERMS = 100000;  // far above what a = 16383.5 needs
// Units of u that log and exp are taken as good to, and that a step of the
// continued fraction may round by (see gamma_core).
const double GAMMA_LIBM = 4.0;
const double GAMMA_STEP = 16.0;
const double UNIT = 0x1p-53;  // u, double's unit roundoff
// How far the log form's computed exponents may lie from the exact ones
// (see LOGSKIP_A in chisqseries.cpp).
const double LOG_EXPONENT_ERROR = 1e-6;
// From here on the series' root phase and brackets come from the bounds
// of the incomplete gamma function, and its close midpoints from the
// bounds on the computed series: below, the series is about as cheap
// (measured in instructions over samples at 35 to 49 degrees of freedom).
const int EXACT_MIN_DF = 40;

// ilogb(v) for a positive finite v, from its bits where it is normal.
inline int exponent_of(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    int e = static_cast<int>((bits >> 52) & 0x7ff);
    return e != 0 ? e - 1023 : std::ilogb(v);
}

// ---- gamma.cpp: the incomplete gamma function ------------------------------

long double wide_unit();
double gamma_core(double a, double y, double lg, double lg_error, double *bound);
double gamma_wide(double a, double y, long double ly, long double lg, double *bound);
double gamma_upper(double a, double y);
double lgamma_bounded(double v, double *error);

// ---- carry.cpp: a tail carried to nearby points ----------------------------

// Bounds on an upper incomplete gamma tail Q at x0, and its density
// (the density of x^k e^(-rate x), normalised) there with a bound on
// that density's relative error (negative where there is none): Q at points
// near x0 follows from them (carry).
struct Carried {
    double x0, q, bound, density, density_error;
    double k, rate;
};
bool carry(const Carried &c, double x, double *q, double *bound, double floor = 0.0);
bool keep_wide(Carried *c, double shape, long double lg, double y, bool half, double *q,
               double *bound);

// ---- chisqseries.cpp: the series and its log-sum tables --------------------

double ex(double t);
double series_literal(double x, int df);
double series_prob(double x, int df);
const double *logsum(bool even, int n);
const double *logbound(bool even, int n);
// The rounding of each addition that formed the first n log sums of a
// parity, or null where that table is not built that far.
const double *logslips(bool even, int n);
// Whether the signed errors of the first n log sums of a parity are kept.
bool have_shifts(bool even, int n);
void shift_range(bool even, int k1, int k2, double *least, double *most);

// The log form's terms at one statistic: term k has the exponent
// c (z0 + k) - a - e[k], c = ln a, computed as the series computes it.
struct LogForm {
    const double *e;
    double a, c, z0;
};

inline double expo(const LogForm &f, int k)
{
    return f.c * (f.z0 + k) - f.a - f.e[k];
}
void log_span(const LogForm &f, int n, int *first, int *end);
// Below this the log form skips the terms that cannot count (log_span's
// derivation, in chisqseries.cpp, holds up to it).
const double LOGSKIP_A = 1048576.0;  // 2^20

// ---- the search state, in its parts ----------------------------------------

// What a search takes from its degrees of freedom alone (chisq.cpp). The
// fine ones, lgammal's ln Gamma(df/2) and lgamma's distance from it, are
// found when first asked for (fine_constants).
struct DfConstants {
    int df;
    double logfront;  // log of the density's constant factor
    // Parts of the series' error bound that depend on df alone.
    double terms;    // n
    double opening;  // of the normal polynomial, for odd df
    double big;      // L
    double logsum;   // the running log sums' error: at most n (L + ln(n + 1))
    // lgamma's own double for df/2, as exact_prob takes it.
    double lgamma_std;
    double lgamma_std_error;  // negative until fine_constants finds it
    long double lgamma_wide;  // lgammal's
};

// The last point search_error was asked at, and its answer (chisq.cpp).
struct ErrorMemo {
    double x, value;
};

// The last bounds on T from gamma_wide, carried to points near, and the
// last point carried to with its answer and the point it carried from
// (chisqexact.cpp).
struct NearExact {
    Carried exact;
    double x, from, q, bound;
};

// The span of terms the computed series last added, and the bounds on the
// sum of the terms it leaves out below, carried (chisqbounds.cpp).
struct Span {
    Carried below;
    int first, end;
    double least, most;  // the log sums' signed errors over the span
};

// Where log_gap last took logl (NaN before), log's double there and its
// distance from logl's (chisqbounds.cpp).
struct LogGap {
    double at, log;
    long double gap;
};

// Bounds on the exact sum of the series' added terms at a point on each
// side of the level's root, with the span they hold for (see
// sum_bracketed); level is NaN until they are placed. Between firm_from
// and firm_to (NaN where not proven) the span holds firmly, and firm_low
// and firm_high are the terms' factors there (chisqbrackets.cpp).
struct Brackets {
    struct Bracket {
        bool on;
        double x, least, most;
    };
    Bracket low, high;
    double level;
    int first, end;
    double firm_from, firm_to, firm_low, firm_high;
    // The largest y = x/2 for which firm_low and firm_high hold.
    double firm_covered;
};

// What the first search inverts: the series, with its error bound and
// density, and the caches its bounds keep.
struct Search {
    DfConstants k;
    // The level the bisection decides against (NaN where none): bounds on
    // the computed series that leave it open are narrowed further.
    double level;
    Replay *replay;  // the search's, told the ranges the brackets decide
    ErrorMemo error;
    NearExact near;
    Span span;
    LogGap gap;
    Brackets brackets;
};

// ---- chisq.cpp: the search -------------------------------------------------

void fine_constants(Search *s);
double search_density(double x, void *arg, double *bend);
double bisect(double p, int df, double width, int (*side)(double v, const void *arg),
              const void *arg);

// ---- chisqexact.cpp: the exact tail and the check against it ---------------

double exact_prob(double x, int df);
bool exact_near(NearExact *n, double x, double *q, double *bound);
bool exact_keep(Search *s, double x, double *q, double *bound);
bool exact_from_nearby(Search *s, double x, double *q, double *bound);
bool tail_chernoff(double x, int df, double *upper);
bool search_exact(double x, void *arg, double *lower, double *upper);
bool exact_prob_error(Search *s, double x, bool fine, double *rel, double *abs);
bool exact_near_tail(Search *s, double x, double *k_lo, double *k_hi, double *err);
// What crit_within asks of the exact tail: each side evaluated, or where r
// is not null decided by the replay's bounds first. A statistic at or
// below 0 has the whole distribution above it.
struct Check {
    const Replay *r;
    double p;
    int df;
};
bool exact_at_least(double x, const void *arg);
bool exact_at_most(double x, const void *arg);
double exact_search(const Replay *r, double p, int df, double width);

// ---- chisqbounds.cpp: bounds on the computed series ------------------------

// The terms the log form adds at a point, k1 <= k < k2 of n, its opening,
// the factors of each term's error and bounds on the terms' exact sum.
struct Computed {
    LogForm f;
    int n, k1, k2;
    double open;
    double low, high;    // the terms' computed over exact sum, at least and most
    double least, most;  // bounds on the exact sum of the terms added
};
// Computed exponents at or above this are those of terms whose exact
// exponent is above -BIGX by more than the computed one's error.
const double SURE = -BIGX + 2.0 * LOG_EXPONENT_ERROR;
bool computed_start(Search *s, double x, Computed *q, bool *settled);
bool computed_sum(Search *s, double x, Computed *q);
void computed_bounds(const Computed &q, double *lower, double *upper);
bool series_fine(const Search *s, const LogForm &f, int k1, int k2, double open, double *lower,
                 double *upper);
bool search_computed(double x, void *arg, double *lower, double *upper);

// ---- chisqbrackets.cpp: the brackets around the series' root ---------------

bool sum_bracketed(const Search *s, double x, Computed *q, double *lower, double *upper);
void place_brackets(Search *s, double x, const Computed &q);
bool firm_bracketed(const Search *s, double x, double *lower, double *upper);

}  // namespace chisq
}  // namespace suite

#endif
