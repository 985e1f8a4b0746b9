// Module z: the standard normal distribution. normal_prob gives the lower
// tail by the polynomial approximation of ACM Algorithm 209 near the centre
// and from erfc in the tails; normal_crit inverts it by bisection.
#include <cfloat>
#include <cmath>

#include "numeric.h"

namespace suite {

namespace {

const double ZMAX = 6.0;          // first bisection interval [-ZMAX, ZMAX]
const double ZEPSILON = 0.000001; // bisection stops at this width

// The polynomial's absolute error is about 1e-9 everywhere, which is a
// relative error above 4e-7 from |z| = 3 on (and 100% at 6). Measured
// against exact values, below |z| = 3 it moves no quantile by more than
// 1.4e-7, so the polynomial stays there and erfc (good to a few units in
// the last place) takes the tails.
const double ZTAIL = 3.0;

// Every answer lies above this: the lower tail underflows below it.
const double ZLOWEST = -40.0;

// Inner region (|z| < 2), polynomial in y*y, highest power first.
const double Inner[] = {
    0.000124818987, -0.001075204047, 0.005198775019,
    -0.019198292004, 0.059054035642, -0.151968751364,
    0.319152932694,  -0.531923007300, 0.797884560593,
};

// Outer region (2 <= |z| < ZTAIL), polynomial in y - 2, highest power first.
const double Outer[] = {
    -0.000045255659, 0.000152529290,  -0.000019538132, -0.000676904986,
    0.001390604284,  -0.000794620820, -0.002034254874, 0.006549791214,
    -0.010557625006, 0.011630447319,  -0.009279453341, 0.005353579108,
    -0.002141268741, 0.000535310849,  0.999936657524,
};

double horner(const double *coef, int n, double x)
{
    double v = coef[0];
    for (int i = 1; i < n; i++)
        v = v * x + coef[i];
    return v;
}

// Bisection on [low, high] with the given lower tail, first probe z. It
// differs from the other searches' on purpose: the tail rises, so a probe
// above p moves high, and within [-6, 6] halving always moves, so there is
// no stop for ends that no longer part.
double bisect(double p, double (*prob)(double), double low, double high, double z,
              double width)
{
    while (high - low > width) {
        if (prob(z) > p)
            high = z;
        else
            low = z;
        z = (high + low) * 0.5;
    }
    return z;
}

}  // namespace

double normal_poly_prob(double z)
{
    double x;  // P(|Z| < |z|)
    if (z == 0.0) {
        x = 0.0;
    } else {
        double y = 0.5 * std::fabs(z);
        if (y >= ZMAX * 0.5)
            x = 1.0;
        else if (y < 1.0)
            x = horner(Inner, sizeof Inner / sizeof Inner[0], y * y) * y * 2.0;
        else
            x = horner(Outer, sizeof Outer / sizeof Outer[0], y - 2.0);
    }
    return z > 0.0 ? (x + 1.0) * 0.5 : (1.0 - x) * 0.5;
}

double normal_prob(double z)
{
    if (std::fabs(z) >= ZTAIL)
        return normal_prob_exact(z);
    return normal_poly_prob(z);
}

double normal_prob_exact(double z)
{
    return 0.5 * std::erfc(-z / std::sqrt(2.0));
}

namespace {

// The polynomial's search mirrored, x = -z, so that its tail falls as the
// replay wants: the mirror's tail at x is the polynomial at -x (the same
// double), within NORMAL_POLY_ERROR of the exact tail.
double mirror_tail(double x, void *)
{
    return normal_poly_prob(-x);
}

double mirror_error(double, void *)
{
    return NORMAL_POLY_ERROR;
}

double mirror_density(double x, void *, double *bend)
{
    *bend = -x;
    return 0.3989422804014327 * std::exp(-0.5 * x * x);
}

// bisect(p, normal_poly_prob, -ZMAX, ZMAX, 0.0, ZEPSILON), replayed. The
// bisection moves its top down where the polynomial exceeds p, which in
// the mirror is a tail at or below p: below the next double up from p.
// Negation is exact, so every midpoint is the mirror of the bisection's.
double poly_search(double p)
{
    if (p != p)
        return bisect(p, normal_poly_prob, -ZMAX, ZMAX, 0.0, ZEPSILON);
    double level = std::nextafter(p, HUGE_VAL);
    Replay r;
    replay_start(&r, mirror_tail, mirror_error, mirror_density, nullptr);
    replay_root(&r, level, -normal_guess(p), -ZMAX, ZMAX, ZEPSILON);
    return -replay_bisect(&r, level, -ZMAX, ZMAX, -0.0, ZEPSILON, false);
}

// The polynomial search's answer z for p if it is within the tolerance of
// the exact one, which then stays exactly as it was; else the exact search.
double checked(double p, double z)
{
    // Near 1 a lower tail cannot resolve z (at z = 7 a step of 1e-6 moves
    // it by less than one rounding of 1), but 1 - p is exact there: the
    // check and the search work on the mirror image.
    double q = p > 0.5 ? 1.0 - p : p;
    double zq = p > 0.5 ? -z : z;
    if (normal_prob(zq - ZEPSILON) <= q && normal_prob(zq + ZEPSILON) > q)
        return z;
    zq = bisect(q, normal_prob, ZLOWEST, 0.0, ZLOWEST * 0.5, ZEPSILON * FINER);
    return p > 0.5 ? -zq : zq;
}

}  // namespace

double normal_crit_literal(double p)
{
    if (p <= 0.0 || p >= 1.0)
        return 0.0;
    return checked(p, bisect(p, normal_poly_prob, -ZMAX, ZMAX, 0.0, ZEPSILON));
}

double normal_crit(double p)
{
    if (p <= 0.0 || p >= 1.0)
        return 0.0;
    return checked(p, poly_search(p));
}

double normal_guess(double p)
{
    // A rational approximation good to about 1e-9 relative, in three pieces.
    static const double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,
                               -2.759285104469687e+02, 1.383577518672690e+02,
                               -3.066479806614716e+01, 2.506628277459239e+00};
    static const double b[] = {-5.447609879822406e+01, 1.615858368580409e+02,
                               -1.556989798598866e+02, 6.680131188771972e+01,
                               -1.328068155288572e+01};
    static const double c[] = {-7.784894002430293e-03, -3.223964580411365e-01,
                               -2.400758277161838e+00, -2.549732539343734e+00,
                               4.374664141464968e+00,  2.938163982698783e+00};
    static const double d[] = {7.784695709041462e-03, 3.224671290700398e-01,
                               2.445134137142996e+00, 3.754408661907416e+00};
    const double split = 0.02425;
    if (!(p > 0.0))
        return ZLOWEST;
    if (!(p < 1.0))
        return -ZLOWEST;
    if (p < split || p > 1.0 - split) {
        double q = std::sqrt(-2.0 * std::log(p < split ? p : 1.0 - p));
        double z = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
                   ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1.0);
        return p < split ? z : -z;
    }
    double q = p - 0.5, r = q * q;
    return (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
           (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1.0);
}

double crit_tolerance(double v)
{
    if (v < 1000.0)
        return ZEPSILON;
    return std::pow(10.0, std::floor(std::log10(v)) - 8.0);
}

bool crit_within(double v, bool (*at_least)(double x, const void *arg),
                 bool (*at_most)(double x, const void *arg), const void *arg)
{
    if (!(v < DBL_MAX))
        return false;
    double tol = crit_tolerance(v);
    return at_least(v - tol, arg) && at_most(v + tol, arg);
}

}  // namespace suite
