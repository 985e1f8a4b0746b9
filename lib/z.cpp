// Module z: the standard normal distribution. normal_prob gives the lower
// tail by the polynomial approximation of ACM Algorithm 209; normal_crit
// inverts it by bisection.
#include <cmath>

#include "suite.h"

namespace suite {

namespace {

const double ZMAX = 6.0;          // |z| beyond this: probability 0 or 1
const double ZEPSILON = 0.000001; // bisection stops at this width

// Inner region (|z| < 2), polynomial in y*y, highest power first.
const double Inner[] = {
    0.000124818987, -0.001075204047, 0.005198775019,
    -0.019198292004, 0.059054035642, -0.151968751364,
    0.319152932694,  -0.531923007300, 0.797884560593,
};

// Outer region (2 <= |z| < 6), polynomial in y - 2, highest power first.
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

}  // namespace

double normal_prob(double z)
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

double normal_crit(double p)
{
    if (p <= 0.0 || p >= 1.0)
        return 0.0;
    double low = -ZMAX, high = ZMAX, z = 0.0;
    while (high - low > ZEPSILON) {
        if (normal_prob(z) > p)
            high = z;
        else
            low = z;
        z = (high + low) * 0.5;
    }
    return z;
}

}  // namespace suite
