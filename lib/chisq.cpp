// Module chisq: the chi-square distribution with integer degrees of freedom.
// chisq_prob gives the upper tail by the series of ACM Algorithm 299 (with a
// logarithmic form for large statistics); chisq_crit inverts it by bisection.
#include <cmath>

#include "suite.h"

namespace suite {

namespace {

const double BIGX = 20.0;                     // exp(t) for t < -BIGX is 0
const double LOG_SQRT_PI = 0.5723649429247001;
const double I_SQRT_PI = 0.5641895835477563;
const double CHISQ_MAX = 99999.0;             // top of the search interval
const double CHISQ_EPSILON = 0.000001;

double ex(double t)
{
    return t < -BIGX ? 0.0 : std::exp(t);
}

}  // namespace

double chisq_prob(double x, int df)
{
    if (x <= 0.0 || df < 1)
        return 1.0;
    double a = 0.5 * x;
    bool even = (df % 2) == 0;
    double y = 0.0;
    if (df > 1)
        y = ex(-a);
    double s = even ? y : 2.0 * normal_prob(-std::sqrt(x));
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

double chisq_crit(double p, int df)
{
    if (p <= 0.0)
        return CHISQ_MAX;
    if (p >= 1.0)
        return 0.0;
    double low = 0.0, high = CHISQ_MAX;
    double v = df / std::sqrt(p);
    while (high - low > CHISQ_EPSILON) {
        if (chisq_prob(v, df) < p)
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

}  // namespace suite
