// Module f: the F distribution with integer degrees of freedom. f_prob gives
// the upper tail by an exact finite series chosen by the parities of the two
// degrees of freedom; f_crit inverts it by bisection. t is F with 1 and df.
#include <cmath>

#include "suite.h"

namespace suite {

namespace {

const double F_EPSILON = 0.000001;  // smallest ratio; bisection tolerance
const double F_MAX = 9999.0;        // top of the search interval
const double I_PI = 0.3183098861837907;

// Keeps the mantissa of a scaled term in [0.5, 1).
void rescale(double *m, int *e)
{
    int k;
    *m = std::frexp(*m, &k);
    *e += k;
}

}  // namespace

double f_prob(double F, int df1, int df2)
{
    if (F < F_EPSILON || df1 < 1 || df2 < 1)
        return 1.0;
    int a = df1 % 2 ? 1 : 2;
    int b = df2 % 2 ? 1 : 2;
    double w = F * df1 / df2;
    double z = 1.0 / (1.0 + w);
    double p, d, y;
    if (a == 1) {
        if (b == 1) {
            p = std::sqrt(w);
            y = I_PI;
            d = y * z / p;
            p = 2.0 * y * std::atan(p);
        } else {
            p = std::sqrt(w * z);
            d = 0.5 * p * z / w;
        }
    } else if (b == 1) {
        p = std::sqrt(z);
        d = 0.5 * z * p;
        p = 1.0 - p;
    } else {
        d = z * z;
        p = w * z;
    }
    y = 2.0 * w / z;
    // A ratio this far out (w above about 1e154) has a tail far below
    // anything printable, and the series would meet inf * 0.
    if (std::isinf(y))
        return 0.0;
    // With large degrees of freedom the term d falls below the smallest
    // double in the first loop and climbs back in the second, so it is
    // carried as dm * 2^de. Scaling by a power of two is exact: wherever a
    // plain double would not underflow, every result is the same.
    int de;
    double dm = std::frexp(d, &de);
    for (int j = b + 2; j <= df2; j += 2) {
        dm = (1.0 + a / (j - 2.0)) * z * dm;
        rescale(&dm, &de);
        if (a == 1)
            p = p + std::ldexp(dm * y / (j - 1.0), de);
        else
            p = (p + w) * z;
    }
    y = w * z;
    z = 2.0 / z;
    b = df2 - 2;
    for (int i = a + 2; i <= df1; i += 2) {
        int j = i + b;
        dm = y * j / (i - 2.0) * dm;
        rescale(&dm, &de);
        p = p - std::ldexp(z * dm / j, de);
    }
    if (p < 0.0)
        p = 0.0;
    else if (p > 1.0)
        p = 1.0;
    return 1.0 - p;
}

double f_crit(double p, int df1, int df2)
{
    if (p <= 0.0 || p >= 1.0)
        return 0.0;
    double low = 0.0, high = F_MAX;
    double f = 1.0 / p;
    while (std::fabs(high - low) > F_EPSILON) {
        if (f_prob(f, df1, df2) < p)
            high = f;
        else
            low = f;
        f = (high + low) * 0.5;
        // Far out (a very small p moves the interval up there) the ends can
        // be neighbouring doubles more than the tolerance apart: stop when
        // halving no longer moves, instead of looping for ever.
        if (f == low || f == high)
            break;
    }
    return f;
}

}  // namespace suite
