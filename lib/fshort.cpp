// Module fshort: the F series with one or two denominator degrees of
// freedom, where only its second loop runs: its own far tighter error bound,
// and bounds on the computed series and on f_prob from the long double tail.
#include <cassert>
#include <cfloat>
#include <cmath>

#include "fsearch.h"

namespace suite {
namespace fdist {

// With df2 <= 2 the first loop is empty, and a far tighter bound than the
// generic one (search_error, f.cpp) follows from the second loop alone. u is 2^-53; w is the double
// F df1 / df2, and the exact terms below are those of the tail at that w.
// - z = 1/(1 + w) is rounded twice, so within 2 u; y = w z within 3 u of
//   w / (1 + w), and Z = 2 / z within 3 u of 2 (1 + w). Every error is
//   relative and taken to first order: products of at most 200,000 factors
//   1 + u stray from the sum of their parts by less than a part in 1e6.
// - The opening term d is formed with at most 6.5 u (I_PI, z, sqrt(w) or
//   sqrt(w z), a product and a quotient). Step m multiplies the running
//   term by (y k) / (i - 2), y's 3 u and two roundings, and rounds the
//   product: 6 u a step. Term m, Z dm / k, adds Z's 3 u and two roundings:
//   it is within (6 m + 12) u of the exact t_m, relatively.
// - The exact terms fall with m: t_m / t_(m-1) is y (i + df2 - 4) / (i - 2)
//   <= y < 1. With m rising and t_m falling, sum m t_m <= (n + 1) / 2 sum t_m
//   (Chebyshev's sum inequality, n terms), so the terms together are off by
//   at most (3 (n + 1) + 12) u S, where S = sum t_m = p0 - (1 - T) is at most
//   the tail T itself, and at most 1.
// - Every subtraction p - t has a result in [0, 1] (the exact partial sums
//   fall from p0 < 1 to 1 - T), so rounds by at most half a unit of 2^-53:
//   n / 2 u in all. This is the part no bound on the terms can shrink.
// - The opening p0 (an atan, a square root or a product, at most a few
//   roundings of a value below 1) is within 8 u; 1 - p rounds by u / 2 and
//   the clamp only moves p toward the exact one; terms below the smallest
//   double lose less than 2^-1074 each.
// - w is F df1 / df2 rounded twice, 2 u; the tail moves with ln w by at
//   most the density of ln F, below 0.37 for df2 <= 2 (the largest density
//   of ln of a chi-square over its degrees of freedom, 1 or 2, which no
//   independent numerator raises): 1 u covers it.
// In all |series - T| <= ((3 (n + 1) + 12) S 1.0001 + n / 2 + 10) u with n
// the terms the second loop takes off, (df1 - 1) / 2 or (df1 - 2) / 2. At
// df1 = 32767 and S = 1 that is 3.5 n + 22 units, 6.4e-12, a fifth of the
// generic bound; where S is known to be small (a tail of 0.01, say) it
// falls to about n / 2 units.
double short_error(int df1, double sum)
{
    // First order holds for up to 200,000 factors; a sum is never negative.
    assert(df1 >= 1 && df1 <= 200000 && sum >= 0.0);
    double n = (df1 - (df1 % 2 ? 1 : 2)) / 2;
    double S = sum < 1.0 ? sum : 1.0;
    return ((3.0 * (n + 1.0) + 12.0) * S * 1.0001 + 0.5 * n + 10.0) * 0x1p-53;
}

// The cheap bounds with one denominator degree of freedom: the long double
// tail's, which cost about what the double one's do there and are some 1e5
// times narrower, so that brackets are placed closer to the root; the
// double one's where those are not derived.
bool search_exact_short(double x, void *arg, double *lower, double *upper)
{
    return search_finer(x, arg, lower, upper) || search_exact(x, arg, lower, upper);
}

// Bounds on the short series itself (df2 <= 2) at F, not on T: the long
// double tail's bounds widened by short_error with S at most the tail's
// upper bound (the tail at w, which S is below, is within a unit of the
// tail at F). Far narrower than the a priori bound where the tail is
// small, and asked only where a midpoint would otherwise be evaluated.
bool short_bounds(FSearch *s, double F, Wide *lower, Wide *upper)
{
    if (s->df2 > SHORT_DF2 || s->df1 < F_EXACT_MIN_DF1 || !(F > 0.0))
        return false;
    Wide q, bound;
    if (!search_wide_tail(s, F, &q, &bound))
        return false;
    Wide top = fminl(q + bound, 1.0L);
    Wide e = short_error(s->df1, static_cast<double>(top) * (1.0 + 0x1p-50) + 0x1p-52);
    *lower = q - bound - e;
    *upper = q + bound + e;
    return true;
}

// Bounds on f_prob(F) for the short series: the series' own, or where it
// may fall below SMALLTAIL, the incomplete beta value f_prob then weighs it
// against, formed as f_prob forms it. f_prob keeps the series where
// |s - q| <= TAILRELERR q: where every s in the bounds is kept (or none is)
// with a part in a million to spare for that test's roundings, f_prob is
// the series (or q itself).
bool short_prob_bounds(FSearch *s, double F, double *lower, double *upper)
{
    Wide lo, hi;
    if (!short_bounds(s, F, &lo, &hi))
        return false;
    if (lo >= SMALLTAIL) {
        *lower = wide_round(lo, true);
        *upper = wide_round(hi, false);
        return true;
    }
    double q = beta_tail(std::log(static_cast<double>(s->df2) / s->df1) - std::log(F), s->df1,
                         s->df2, nullptr, s->lbeta_double);
    if (!(q >= 0.0 && q <= 1.0))
        return false;
    Wide Q = q, window = TAILRELERR * Q;
    if (hi < SMALLTAIL && lo >= Q - window * (1.0L - 1e-6L) && hi <= Q + window * (1.0L - 1e-6L)) {
        *lower = wide_round(lo, true);
        *upper = wide_round(hi, false);
    } else if (hi < SMALLTAIL &&
               (hi < Q - window * (1.0L + 1e-6L) || lo > Q + window * (1.0L + 1e-6L))) {
        *lower = *upper = q;
    } else {
        *lower = wide_round(fminl(lo, Q), true);
        *upper = wide_round(fmaxl(hi, Q), false);
    }
    return true;
}

// The replay's bounds on the value it would evaluate at x: the first
// search's series (1 below F_EPSILON), or f_prob.
bool search_computed(double x, void *arg, double *lower, double *upper)
{
    FSearch *s = static_cast<FSearch *>(arg);
    double F = s->squared ? x * x : x;
    if (s->full)
        return short_prob_bounds(s, F, lower, upper);
    if (F < F_EPSILON) {
        *lower = *upper = 1.0;
        return true;
    }
    Wide lo, hi;
    if (!short_bounds(s, F, &lo, &hi))
        return false;
    *lower = wide_round(lo, true);
    *upper = wide_round(hi, false);
    return true;
}

}  // namespace fdist

using namespace fdist;

double f_series_error(int df1, int df2)
{
    if (df2 <= SHORT_DF2 && df1 >= 1 && df2 >= 1)
        return short_error(df1, 1.0);
    return (8.0 * (static_cast<double>(df1) + df2) + 32.0) * 0x1p-53;
}

bool f_series_bounds(double F, int df1, int df2, double *lower, double *upper)
{
    FSearch s{};
    s.df1 = df1;
    s.df2 = df2;
    s.lbeta_double = NAN;
    Wide lo, hi;
    if (df1 < 1 || df2 < 1 || !short_bounds(&s, F, &lo, &hi))
        return false;
    *lower = wide_round(lo, true);
    *upper = wide_round(hi, false);
    return true;
}

double f_short_error(int df1, double sum)
{
    return short_error(df1, sum);
}

}  // namespace suite
