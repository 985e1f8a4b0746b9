// Module gamma: the regularised upper incomplete gamma function Q(a, y),
// by its power series or continued fraction, with a bound on its distance
// from the exact value worked out from what it rounds; the prefactor's
// exponent in long double for a tighter bound, and ln Gamma with its error.
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "chisqsearch.h"

namespace suite {
namespace chisq {

// The unit roundoff of long double arithmetic as this machine carries it
// out: half LDBL_EPSILON, or double's where long double operations are
// rounded to doubles (as under some emulators), so that the bounds below
// hold there too.
long double wide_unit()
{
    static long double unit = -1.0L;
    if (unit < 0.0L) {
        volatile long double one = 1.0L;
        volatile long double sum = one + LDBL_EPSILON;
        unit = sum != one ? LDBL_EPSILON * 0.5L : static_cast<long double>(UNIT);
    }
    return unit;
}

double gamma_sum(double a, double y, double pre, double err_pre, double *bound);

// Regularised upper incomplete gamma Q(a, y) for a > 0, y > 0, by the power
// series of P = 1 - Q when y < a + 1, else by the continued fraction of Q
// (modified Lentz). The prefactor y^a e^-y / Gamma(a) is formed from
// logarithms, so that it underflows only when the tail itself does; its
// relative error grows with a (about 1e-11 at a = 16383.5). lg is
// ln Gamma(a).
//
// Where bound is not null, *bound is set to a bound on the distance of
// the value from the exact Q(a, y), worked out from what is rounded, given
// a bound lg_error on lg's error; or to -1 where that is not derived (a
// prefactor below the normal doubles, a sum that does not settle). u is
// 2^-53; log and exp are taken as good to GAMMA_LIBM units of u of their
// results.
// - The exponent a ln y - y - ln Gamma(a): ln y is off by GAMMA_LIBM u
//   |ln y| (y = x/2 is exact), a ln y by a times that and u of itself, the
//   two subtractions by u of the sum of the parts' sizes each, and ln
//   Gamma(a) by lg_error. e^E is then within 1.01 err (err < 0.01) of the
//   exact prefactor, and exp adds GAMMA_LIBM u.
// - Below y = a + 1 the power series: term n is 1/a times n quotients and
//   n products, each rounded once, so within (2n + 1) u of itself; the
//   terms are positive and their n additions round by at most u of the sum
//   each: (3n + 2) u of the sum in all. The terms left out after the last,
//   each at most r = y / (a + n + 1) < 1 times the one before, sum to at
//   most term r / (1 - r). Q is 1 less the prefactor times the sum: its
//   error is that of the lower tail, absolute.
// - From y = a + 1 on the continued fraction, where it converges fast:
//   taken as good to GAMMA_STEP u a step, each step rounding some ten
//   times, plus twice its last step's change for the steps not taken. This
//   part is not derived from first principles; the tails reference test
//   holds it against 32-digit values, to a small share of the whole bound.
double gamma_core(double a, double y, double lg, double lg_error, double *bound)
{
    const double u = UNIT;
    double ly = std::log(y);
    double t = a * ly;
    double pre = std::exp(t - y - lg);
    double err_pre = -1.0;
    if (bound != nullptr) {
        *bound = -1.0;
        double err = a * GAMMA_LIBM * u * std::fabs(ly) + u * std::fabs(t) +
                     2.0 * u * (std::fabs(t) + y + std::fabs(lg)) + lg_error;
        if (err < 0.01 && pre >= DBL_MIN)
            err_pre = 1.01 * err + GAMMA_LIBM * u;
    }
    return gamma_sum(a, y, pre, err_pre, bound);
}
// The exponent a ln y - y - ln Gamma(a) from ly and lg, and the bound on
// its error that the derivation below gives.
long double wide_exponent(double a, double y, long double ly, long double lg, long double *err)
{
    const long double U = LDBL_EPSILON * 0.5L;
    long double t = a * ly;
    *err = 8.0L * U * a * fabsl(ly) + U * fabsl(t) + 2.0L * U * (fabsl(t) + y + fabsl(lg)) +
           64.0L * U * fabsl(lg);
    return t - y - lg;
}
// gamma_core with the prefactor's exponent formed in long double, for a
// tighter bound where a is large: a logl(y) is off by a 8 U |ln y| (logl
// taken as good to 8 of its units U), lgammal by 64 U of itself, and the
// two subtractions round by U of the parts' sizes each; expl adds 8 U and
// the rounding to a double u. ly and lg are logl(y) and lgammal(a), which
// the caller has.
double gamma_wide(double a, double y, long double ly, long double lg, double *bound)
{
    const long double U = LDBL_EPSILON * 0.5L;
    long double err;
    long double e = wide_exponent(a, y, ly, lg, &err);
    double pre = static_cast<double>(expl(e));
    double err_pre = -1.0;
    *bound = -1.0;
    if (err < 0.01L && pre >= DBL_MIN)
        err_pre = static_cast<double>(1.01L * err + 8.0L * U) + UNIT;
    return gamma_sum(a, y, pre, err_pre, bound);
}
// The sum or continued fraction of gamma_core, given the prefactor and a
// bound on its relative error (negative where there is none).
double gamma_sum(double a, double y, double pre, double err_pre, double *bound)
{
    const double u = UNIT;
    if (y < a + 1.0) {
        double term = 1.0 / a, sum = term;
        int n = 1;
        // a + n, kept as it steps: exact (below 2^53). The quotients
        // y / (a + n) do not depend on the running term, so they are formed
        // two at a time; each is the one the plain step forms.
        const Pair ys = {y, y}, two = {2.0, 2.0};
        Pair an = {a + 1.0, a + 1.0 + 1.0};
        bool stopped = false;
        for (; n + 1 < GAMMA_MAXTERMS; n += 2, an += two) {
            Pair q = ys / an;
            term *= q[0];
            sum += term;
            if (term < sum * GAMMA_RELERR) {
                stopped = true;
                break;
            }
            term *= q[1];
            sum += term;
            if (term < sum * GAMMA_RELERR) {
                n++;
                stopped = true;
                break;
            }
        }
        for (double last = an[0]; !stopped && n < GAMMA_MAXTERMS; n++, last += 1.0) {
            term *= y / last;
            sum += term;
            if (term < sum * GAMMA_RELERR)
                break;
        }
        double q = 1.0 - pre * sum;
        if (err_pre >= 0.0 && n < GAMMA_MAXTERMS) {
            double r = y / (a + n + 1.0);
            double rest = 1.01 * term * r / (1.0 - r);
            double err_sum = 1.01 * (3.0 * n + 2.0) * u + rest / sum;
            *bound = 1.01 * pre * sum * (err_pre + err_sum + 2.0 * u) + 2.0 * u * std::fabs(q);
        }
        return q;
    }
    const double tiny = 1e-300;
    double b = y + 1.0 - a, c = 1.0 / tiny, d = 1.0 / b, h = d;
    for (int n = 1; n < GAMMA_MAXTERMS; n++) {
        double an = -n * (n - a);
        b += 2.0;
        d = an * d + b;
        if (std::fabs(d) < tiny)
            d = tiny;
        c = b + an / c;
        if (std::fabs(c) < tiny)
            c = tiny;
        d = 1.0 / d;
        double step = d * c;
        h *= step;
        if (std::fabs(step - 1.0) < GAMMA_RELERR) {
            if (err_pre >= 0.0 && pre * h >= 0.0) {
                double err_fraction = GAMMA_STEP * u * (n + 1.0) + 2.0 * std::fabs(step - 1.0);
                *bound = 1.01 * pre * h * (err_pre + err_fraction + 2.0 * u);
            }
            break;
        }
    }
    return pre * h;
}
double gamma_upper(double a, double y)
{
    return gamma_core(a, y, std::lgamma(a), 0.0, nullptr);
}
// ln Gamma(v) for gamma_core's bounds, from lgammal rounded once, and a
// bound on its error: half a unit in the last place of the double, and
// lgammal taken as good to 64 units of its own (a 2^-57 share of that).
double lgamma_bounded(double v, double *error)
{
    double lg = static_cast<double>(lgammal(static_cast<long double>(v)));
    *error = (0x1p-53 + 0x1p-57) * std::fmax(std::fabs(lg), 1.0);
    return lg;
}

}  // namespace chisq

using namespace chisq;

bool chisq_tail_bounded(double x, int df, double *tail, double *bound)
{
    if (!(x > 0.0) || df < 1) {
        *tail = 1.0;
        *bound = 0.0;
        return true;
    }
    double lg_error;
    double lg = lgamma_bounded(0.5 * df, &lg_error);
    *tail = gamma_core(0.5 * df, 0.5 * x, lg, lg_error, bound);
    return *bound >= 0.0;
}

long double chisq_wide_exponent(double a, double y, long double ly, long double lg,
                                long double *err)
{
    return wide_exponent(a, y, ly, lg, err);
}

}  // namespace suite
