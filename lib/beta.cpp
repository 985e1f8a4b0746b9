// Module beta: the regularised incomplete beta function behind the F and t
// tails, by its continued fraction in double (f_prob's small tails and the
// searches' cheap bounds), and in long double with a bound on its distance
// from the exact tail worked out from what it rounds.
#include <cassert>
#include <cfloat>
#include <cmath>

#include "fsearch.h"

namespace suite {
namespace fdist {

const double BETA_RELERR = 1e-16;
const int BETA_MAXTERMS = 100000;  // far above what 16383.5 needs

// Continued fraction of the regularised incomplete beta function I_x(a, b)
// (modified Lentz), good where x < (a + 1) / (a + b + 2).
double beta_fraction(double a, double b, double x)
{
    const double tiny = 1e-300;
    double c = 1.0, d = 1.0 - (a + b) * x / (a + 1.0);
    if (std::fabs(d) < tiny)
        d = tiny;
    d = 1.0 / d;
    double h = d;
    for (int m = 1; m < BETA_MAXTERMS; m++) {
        for (int odd = 0; odd < 2; odd++) {
            double num = odd ? -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1))
                             : m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m));
            d = 1.0 + num * d;
            if (std::fabs(d) < tiny)
                d = tiny;
            c = 1.0 + num / c;
            if (std::fabs(c) < tiny)
                c = tiny;
            d = 1.0 / d;
            h *= d * c;
            if (odd && std::fabs(d * c - 1.0) < BETA_RELERR)
                return h;
        }
    }
    return h;
}

// ln B(df2/2, df1/2) as beta_tail forms it: the same double wherever it is
// formed, so that a search can form it once.
double beta_log(int df1, int df2)
{
    double a = 0.5 * df2, b = 0.5 * df1;
    return std::lgamma(a) + std::lgamma(b) - std::lgamma(a + b);
}

// Upper tail of F with df1 and df2 degrees of freedom, given the logarithm
// of r = df2 / (df1 F) rather than F, so that ratios beyond the largest
// double (huge t squared) can be asked for. It is I_x(df2/2, df1/2) with
// x = r / (1 + r); the prefactor is formed in logarithms so that it
// underflows only with the tail. *complement, when asked for, tells
// whether the tail was formed as 1 - (the lower tail). lbeta, where given,
// is beta_log(df1, df2), formed once by the caller.
double beta_tail(double logr, int df1, int df2, bool *complement, double lbeta)
{
    double a = 0.5 * df2, b = 0.5 * df1;
    double r = std::exp(logr);
    double logx = logr - std::log1p(r), log1mx = -std::log1p(r);
    double x = r / (1.0 + r);
    if (std::isnan(lbeta))
        lbeta = beta_log(df1, df2);
    double front = std::exp(a * logx + b * log1mx - lbeta);
    bool lower = x >= (a + 1.0) / (a + b + 2.0);
    if (complement)
        *complement = lower;
    if (!lower)
        return front * beta_fraction(a, b, x) / a;
    return 1.0 - front * beta_fraction(b, a, 1.0 / (1.0 + r)) / b;
}

// ---- the incomplete beta function in long double, with its own bound ----
//
// The same evaluation as beta_tail, in long double, and a bound on its
// distance from the exact tail worked out from the size of every quantity
// it rounds. U is long double's unit roundoff (2^-64 on x86-64; where long
// double is double the bound is simply wider). Every basic operation rounds
// by at most U of its result; logl, log1pl and expl are taken to be good to
// WIDE_LIBM units, lgammal to WIDE_LGAMMA units of its result or of 1,
// whichever is more (near its zeros at 1 and 2 its error is absolute) -
// each several times what the library documents. Then:
// - r = df2 / (df1 F) is formed by two roundings: r(1 + h), |h| <= 2.01 U.
// - ln r is off by |ln(1 + h)| <= 2.02 U plus WIDE_LIBM U |ln r|, ln(1 + r)
//   by r h / (1 + r) <= 2.02 U plus WIDE_LIBM U ln(1 + r); ln x, their
//   difference, by the two and U |ln x|; ln(1 - x) = -ln(1 + r) by the second.
// - a ln x and b ln(1 - x) carry a and b times those, and U of themselves;
//   the exponent E = a ln x + b ln(1 - x) - ln B(a, b) adds ln B's error
//   and 2 U of the sum of the sizes of its parts for its two additions.
// - e^E is then within a relative e^err - 1 < 1.01 err (err < 0.01) of the
//   exact prefactor, and expl adds WIDE_LIBM U.
// - The continued fraction is evaluated where it converges (x below the
//   mean, as beta_tail chooses), each step rounding some ten times; it is
//   taken as good to 16 U a step, plus twice its last step's change for
//   the steps not taken. That is the one part not derived from first
//   principles: the tails reference test holds every evaluation against
//   32-digit values to a small share of the whole bound.
// - The tail is the prefactor times the fraction over a (two roundings),
//   or 1 less that over b: its error is then the lower tail's, absolute.
// For F(32767, 1) the bound is near 1e-13 of the tail, where the double
// form's is 1e-8.
typedef long double Wide;
const Wide WIDE_U = LDBL_EPSILON * 0.5L;
const Wide WIDE_LIBM = 8.0L;
const Wide WIDE_LGAMMA = 32.0L;
const Wide WIDE_STEP = 16.0L;
const int WIDE_MAXTERMS = 100000;

// ln B(a, b) in long double and a bound on its error.
void wide_lbeta(Wide a, Wide b, Wide *lbeta, Wide *error)
{
    Wide ga = lgammal(a), gb = lgammal(b), gab = lgammal(a + b);
    *lbeta = ga + gb - gab;
    Wide size = fabsl(ga) + fabsl(gb) + fabsl(gab);
    *error = WIDE_LGAMMA * WIDE_U * (fmaxl(fabsl(ga), 1.0L) + fmaxl(fabsl(gb), 1.0L) +
                                     fmaxl(fabsl(gab), 1.0L)) +
             2.0L * WIDE_U * size;
}

// The continued fraction of beta_fraction in long double; false where it
// does not settle. *error bounds its relative error.
bool wide_fraction(Wide a, Wide b, Wide x, Wide *value, Wide *error)
{
    const Wide tiny = 1e-300L;
    Wide c = 1.0L, d = 1.0L - (a + b) * x / (a + 1.0L);
    if (fabsl(d) < tiny)
        d = tiny;
    d = 1.0L / d;
    Wide h = d;
    for (int m = 1; m < WIDE_MAXTERMS; m++) {
        Wide change = 0.0L;
        for (int odd = 0; odd < 2; odd++) {
            Wide num = odd ? -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1))
                           : m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m));
            d = 1.0L + num * d;
            if (fabsl(d) < tiny)
                d = tiny;
            c = 1.0L + num / c;
            if (fabsl(c) < tiny)
                c = tiny;
            d = 1.0L / d;
            h *= d * c;
            Wide moved = fabsl(d * c - 1.0L);
            if (moved > change)
                change = moved;
        }
        if (change < WIDE_STEP * WIDE_U) {
            *value = h;
            *error = WIDE_STEP * WIDE_U * (2.0L * m + 2.0L) + 2.0L * change;
            return h > 0.0L;
        }
    }
    return false;
}

// v as a double bound: the double below it (down) or above it.
double wide_round(Wide v, bool down)
{
    double d = static_cast<double>(v);
    if (down && static_cast<Wide>(d) > v)
        d = std::nextafter(d, -HUGE_VAL);
    else if (!down && static_cast<Wide>(d) < v)
        d = std::nextafter(d, HUGE_VAL);
    assert(std::isnan(v) || (down ? static_cast<Wide>(d) <= v : static_cast<Wide>(d) >= v));
    return d;
}

// The upper tail of F at F > 0 and a bound on its distance from the exact
// one, given ln B(df2/2, df1/2) and its error; false where the bound is not
// derived (a prefactor out of long double's normal range, an exponent too
// far off).
bool wide_tail(double F, int df1, int df2, Wide lbeta, Wide lbeta_error, Wide *tail,
               Wide *bound)
{
    const Wide U = WIDE_U, L = WIDE_LIBM;
    Wide a = 0.5L * df2, b = 0.5L * df1;
    Wide r = static_cast<Wide>(df2) / (static_cast<Wide>(df1) * F);
    Wide lr = logl(r), l1 = log1pl(r);
    Wide logx = lr - l1, log1mx = -l1;
    Wide err_logx = 4.04L * U + L * U * (fabsl(lr) + l1) + U * fabsl(logx);
    Wide err_log1mx = 2.02L * U + L * U * l1;
    Wide t1 = a * logx, t2 = b * log1mx;
    Wide E = t1 + t2 - lbeta;
    Wide err = a * err_logx + b * err_log1mx + U * (fabsl(t1) + fabsl(t2)) + lbeta_error +
               2.0L * U * (fabsl(t1) + fabsl(t2) + fabsl(lbeta));
    if (!(err < 0.01L))
        return false;
    Wide front = expl(E);
    if (!(front >= LDBL_MIN))
        return false;
    Wide err_front = 1.01L * err + L * U;
    // x and 1 - x are rounded too: within 4.1 U of themselves, r's error
    // included. The fraction is the lower tail over the prefactor, so its
    // logarithm moves with ln x by the lower tail's x f(x) / I = front /
    // ((1 - x) I) less the prefactor's a - b x / (1 - x): 1.1 times that
    // bounds the part of its error that x's rounding makes.
    Wide x = r / (1.0L + r), y = 1.0L / (1.0L + r);
    Wide fraction, err_fraction;
    Wide q, absolute;
    if (x < (a + 1.0L) / (a + b + 2.0L)) {
        if (!wide_fraction(a, b, x, &fraction, &err_fraction))
            return false;
        q = front * fraction / a;
        Wide moved = 1.1L * (a / (y * fraction) + fabsl(a - b * r)) * 4.1L * U;
        absolute = q * 1.01L * (err_front + err_fraction + moved + 2.0L * U);
    } else {
        if (!wide_fraction(b, a, y, &fraction, &err_fraction))
            return false;
        Wide part = front * fraction / b;
        q = 1.0L - part;
        Wide moved = 1.1L * (b / (x * fraction) + fabsl(b - a / r)) * 4.1L * U;
        absolute = part * 1.01L * (err_front + err_fraction + moved + 2.0L * U) + U * fabsl(q);
    }
    *tail = q;
    *bound = absolute;
    return true;
}

}  // namespace fdist

using namespace fdist;

double f_tail_exact(double F, int df1, int df2)
{
    if (!(F > 0.0) || df1 < 1 || df2 < 1)
        return 1.0;
    return beta_tail(std::log(static_cast<double>(df2) / df1) - std::log(F), df1, df2);
}

double t_prob_exact(double t, int df)
{
    if (!(t != 0.0) || df < 1)
        return 1.0;
    return beta_tail(std::log(static_cast<double>(df)) - 2.0 * std::log(std::fabs(t)), 1, df);
}

bool f_tail_wide(double F, int df1, int df2, long double *tail, long double *bound)
{
    if (!(F > 0.0) || df1 < 1 || df2 < 1) {
        *tail = 1.0L;
        *bound = 0.0L;
        return true;
    }
    Wide lbeta, error;
    wide_lbeta(0.5L * df2, 0.5L * df1, &lbeta, &error);
    return wide_tail(F, df1, df2, lbeta, error, tail, bound);
}

double f_wide_round(long double v, bool down)
{
    return wide_round(v, down);
}

}  // namespace suite
