// Module chisq: the chi-square distribution with integer degrees of freedom.
// chisq_prob gives the upper tail by the series of ACM Algorithm 299 (with a
// logarithmic form for large statistics), checked against the regularised
// incomplete gamma function where that series can be short; chisq_crit
// inverts it by bisection.
#include <cmath>

#include "suite.h"

namespace suite {

namespace {

const double BIGX = 20.0;                     // exp(t) for t < -BIGX is 0
const double LOG_SQRT_PI = 0.5723649429247001;
const double I_SQRT_PI = 0.5641895835477563;
const double CHISQ_MAX = 99999.0;             // top of the search interval
const double CHISQ_EPSILON = 0.000001;
// A search made again, where the first one was out, goes this much finer,
// so that its answer prints as the exact one rounds.
const double FINER = 0.001;

// The series is kept wherever it agrees with the exact tail to this.
const double TAILRELERR = 1e-10;

const double GAMMA_RELERR = 1e-16;  // stops the series and continued fraction
const int GAMMA_MAXTERMS = 100000;  // far above what a = 16383.5 needs

double ex(double t)
{
    return t < -BIGX ? 0.0 : std::exp(t);
}

// Regularised upper incomplete gamma Q(a, y) for a > 0, y > 0, by the power
// series of P = 1 - Q when y < a + 1, else by the continued fraction of Q
// (modified Lentz). The prefactor y^a e^-y / Gamma(a) is formed from
// logarithms, so that it underflows only when the tail itself does; its
// relative error grows with a (about 1e-11 at a = 16383.5).
double gamma_upper(double a, double y)
{
    double pre = std::exp(a * std::log(y) - y - std::lgamma(a));
    if (y < a + 1.0) {
        double term = 1.0 / a, sum = term;
        for (int n = 1; n < GAMMA_MAXTERMS; n++) {
            term *= y / (a + n);
            sum += term;
            if (term < sum * GAMMA_RELERR)
                break;
        }
        return 1.0 - pre * sum;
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
        if (std::fabs(step - 1.0) < GAMMA_RELERR)
            break;
    }
    return pre * h;
}

// The upper tail by the series of ACM Algorithm 299.
double series_prob(double x, int df)
{
    if (x <= 0.0)
        return 1.0;
    double a = 0.5 * x;
    bool even = (df % 2) == 0;
    double y = 0.0;
    if (df > 1)
        y = ex(-a);
    double s = even ? y : 2.0 * normal_poly_prob(-std::sqrt(x));
    if (df <= 2)
        return s;

    double xl = 0.5 * (df - 1.0);
    double z = even ? 1.0 : 0.5;
    if (a > BIGX) {
        // Terms as logarithms, so that large statistics neither overflow
        // nor lose the whole sum to exp underflow at once.
        double e = even ? 0.0 : LOG_SQRT_PI;
        double c = std::log(a);
        while (z <= xl) {
            e = std::log(z) + e;
            s = s + ex(c * z - a - e);
            z = z + 1.0;
        }
        return s;
    }
    double e = even ? 1.0 : I_SQRT_PI / std::sqrt(a);
    double c = 0.0;
    while (z <= xl) {
        e = e * (a / z);
        c = c + e;
        z = z + 1.0;
    }
    return c * y + s;
}

// Q(df/2, x/2): the tail with no term dropped.
double exact_prob(double x, int df)
{
    return gamma_upper(0.5 * df, 0.5 * x);
}

// Tolerance of a critical value v: 0.000001, or a unit in the ninth
// significant digit above 1000.
double tolerance(double v)
{
    if (v < 1000.0)
        return CHISQ_EPSILON;
    return std::pow(10.0, std::floor(std::log10(v)) - 8.0);
}

// Whether the exact answer lies within the tolerance of v.
bool within(double v, double p, int df)
{
    double tol = tolerance(v);
    return (v - tol <= 0.0 || exact_prob(v - tol, df) >= p) &&
           exact_prob(v + tol, df) <= p;
}

// Bisection over [0, CHISQ_MAX] with the given upper tail, first probe
// df / sqrt(p), to the given width.
double search(double p, int df, double (*prob)(double, int), double width)
{
    double low = 0.0, high = CHISQ_MAX;
    double v = df / std::sqrt(p);
    while (high - low > width) {
        if (prob(v, df) < p)
            high = v;
        else
            low = v;
        v = (high + low) * 0.5;
        // Far out the ends can be neighbouring doubles more than the
        // tolerance apart: stop when halving no longer moves.
        if (v == low || v == high)
            break;
    }
    return v;
}

}  // namespace

double chisq_prob(double x, int df)
{
    if (x <= 0.0 || df < 1)
        return 1.0;
    double s = series_prob(x, df);
    // Even degrees of freedom below x = 40 sum every term exactly as the
    // exact Poisson form does. Elsewhere terms under e^-20 are dropped, odd
    // degrees of freedom carry the normal polynomial's error of about 2e-9,
    // and at large degrees of freedom the rounding of some 16,000 logarithms
    // adds up: the series stands only where it agrees with the exact tail.
    if (df % 2 == 0 && x <= 2.0 * BIGX)
        return s;
    double q = exact_prob(x, df);
    return std::fabs(s - q) <= TAILRELERR * q ? s : q;
}

double chisq_crit(double p, int df)
{
    if (p <= 0.0)
        return CHISQ_MAX;
    if (p >= 1.0)
        return 0.0;
    // An answer already within the tolerance stays exactly as it was.
    double v = search(p, df, series_prob, CHISQ_EPSILON);
    if (within(v, p, df))
        return v;
    return search(p, df, exact_prob, FINER * CHISQ_EPSILON);
}

}  // namespace suite
