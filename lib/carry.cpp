// Module carry: an upper incomplete gamma tail carried from a point where
// it is bounded to nearby points through its density, so that a search
// that asks near a point it has pays for an integral of the density and not
// for the whole tail again.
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

// The integral of e^(b s - kappa s^2) over s from 0 to h, over h, where
// mu = |b h| + kappa h^2 <= 1: its Taylor series at 0 has terms d_n
// h^n, (n + 1) d_(n+1) = b h d_n - 2 kappa h^2 d_(n-1), d_0 = 1, and the
// integral over h is the sum of d_n / (n + 1). The series of
// e^(|b h| t + kappa h^2 t^2) bounds each |d_n| (and satisfies the same
// recurrence with the signs made positive); its terms of degree over n
// come from products of A^p B^i (A = |b h|, B = kappa h^2) with
// p + 2 i > n, so p + i > n / 2, and sum to at most e^mu mu^r / r!,
// r = floor(n / 2) + 1. Each d_n is off by at most 5 u (n + 1) of that
// series' term (its recurrence's roundings, a product by a rounded 1 / n
// among them, carried by the positive one), and each term of the sum
// rounds by 3 u of e^mu at most: (5 + 3 N) u e^mu for N terms.
// The integral over h is at least e^-mu. *rel bounds its relative error,
// the tail left out included: so where the series is cut (where that
// tail's bound falls below target, or after six terms where mu <= 2^-20
// and it is below 1e-18) moves the cost alone.
const int GAUSS_TERMS = 40;  // e mu^r / r! < 1e-47 by r = 40: below any target

double gauss_run(double bh, double kh, double target, double *rel)
{
    // 1 / n, rounded, for n up to 2 GAUSS_TERMS: a product by one rounds
    // twice where a quotient would once.
    static double inverse[2 * GAUSS_TERMS + 2];
    if (inverse[1] == 0.0)
        for (int n = 1; n < 2 * GAUSS_TERMS + 2; n++)
            inverse[n] = 1.0 / n;
    double mu = std::fabs(bh) + kh;
    // e^mu <= 1 + mu + mu^2 for mu <= 1.
    double grow = (1.0 + mu + mu * mu) * (1.0 + 4.0 * UNIT);
    if (mu <= 0x1p-20) {
        // The common case, near the point: r = 3 (e^mu mu^3 / 6 < 1e-18)
        // and six terms, as the loop below would form them.
        double d1 = bh;
        double d2 = (bh * d1 - 2.0 * kh) * 0.5;
        double d3 = (bh * d2 - 2.0 * kh * d1) * inverse[3];
        double d4 = (bh * d3 - 2.0 * kh * d2) * 0.25;
        double d5 = (bh * d4 - 2.0 * kh * d3) * inverse[5];
        double sum = 1.0 + d1 * 0.5 + d2 * inverse[3] + d3 * 0.25 + d4 * inverse[5] +
                     d5 * inverse[6];
        double pw = mu * mu * mu * inverse[6];
        *rel = ((5.0 + 3.0 * 6.0) * UNIT * grow + 1.01 * pw * grow) * grow;
        return sum;
    }
    // The least r with e^mu mu^r / r! below target (pw rounds by 2 u a
    // step, which the 1.01 below covers); then N = 2 r terms.
    double pw = 1.0;
    int r = 0;
    do {
        r++;
        pw *= mu * inverse[r];
    } while (pw * grow >= target && r < GAUSS_TERMS);
    int terms = 2 * r;
    double prev = 0.0, d = 1.0, sum = 1.0;
    for (int n = 0; n + 1 < terms; n++) {
        double next = (bh * d - 2.0 * kh * prev) * inverse[n + 1];
        prev = d;
        d = next;
        sum += d * inverse[n + 2];
    }
    *rel = ((5.0 + 3.0 * terms) * UNIT * grow + 1.01 * pw * grow) * grow;
    return sum;
}

// Q at x from c: Q(x) = Q(x0) - I, I the integral of the density f from
// x0 to x. With h = x - x0, ln f(x0 + s) = ln f(x0) + phi(s), phi(s) =
// k ln(1 + s/x0) - rate s with k >= 0, which is concave: below its tangent
// b s (b = k/x0 - rate) and above it less c = k h^2 / (2 m^2) over the
// interval, m the smaller of x and x0. So I lies between f(x0) J and
// f(x0) e^-c J, J = (e^(bh) - 1)/b, whichever the sign of h. Where h is
// small enough, the second order below is taken instead, far narrower
// further out (as the points of a sample's earlier searches are). False
// where that widens c's bound by a quarter or more, or by a quarter of
// floor where that is larger (what the caller can spare).
bool carry(const Carried &c, double x, double *q, double *bound, double floor)
{
    double x0 = c.x0;
    if (!(c.density_error >= 0.0) || !(c.k >= 0.0) || !(x > 0.0) || !(x0 > 0.0))
        return false;
    double h = x - x0;
    double m = std::fmin(x, x0);
    double b = c.k / x0 - c.rate;
    double allowed = 0.25 * (c.bound > floor ? c.bound : floor);
    double bh = b * h;
    // Nearer the second order, first: k ln(1 + s/x0) is k (s/x0 - s^2 /
    // (2 x0^2)) plus a remainder k s^3 / (3 (x0 + xi)^3), xi between 0 and
    // s, so within tau = k |h|^3 / (3 m^3) of it over the interval; with
    // kappa = k / (2 x0^2), I = f(x0) h G e^(theta tau), |theta| <= 1, G
    // from gauss_run. The roundings of b and kappa move the exponent by at
    // most 2 u (k / x0 + rate) |h| + 4 u kappa h^2; the products and G's
    // own rounding add 3 u.
    double kappa = 0.5 * c.k / x0 / x0;
    double kh = kappa * h * h;
    double hm = std::fabs(h) / m;
    double tau = c.k * hm * hm * hm / 3.0;
    double mid, spread;
    if (std::fabs(bh) + kh <= 1.0 && tau < 1e-3) {
        // The series need be no finer than a hundredth of the room the
        // bound leaves, relative to I (about f(x0) h).
        double room = 0.01 * allowed / (std::fabs(c.density * h) + DBL_MIN);
        double target = std::fmin(std::fmax(room, 1e-18), 1e-6);
        double rel;
        double g = gauss_run(bh, kh, target, &rel);
        mid = c.density * (h * g);
        double shift = 2.0 * UNIT * (c.k / x0 + c.rate) * std::fabs(h) + 4.0 * UNIT * kh;
        spread = std::fabs(mid) *
                 (c.density_error + 1.001 * tau + rel + 1.01 * shift + 3.0 * UNIT) * 1.001;
    } else {
        double j = bh == 0.0 ? h : std::expm1(bh) / b;
        double curve = c.k * (h / m) * (h / m) * 0.5;
        double i1 = c.density * j;
        double i2 = i1 * std::exp(-curve);
        mid = 0.5 * (i1 + i2);
        // The density's own error, b's rounding (h b off by at most 3u of
        // itself moves expm1 by 3u of e^(bh) h b), expm1, the division and
        // the products: 16 u of I covers what is rounded beyond the
        // density.
        spread = 0.5 * std::fabs(i1 - i2) +
                 std::fabs(i1) * (c.density_error + 16.0 * UNIT * (1.0 + std::fabs(bh)) *
                                                        std::exp(std::fabs(bh)));
    }
    if (!(spread < allowed))
        return false;
    *q = c.q - mid;
    *bound = c.bound + spread * 1.01 + 2.0 * UNIT * (c.q + std::fabs(mid));
    return true;
}

// Q(shape, y) by gamma_wide, kept in c with the density of Q's variable
// 2y (y when half is false) at the same point, for carry; lg is
// lgammal(shape).
bool keep_wide(Carried *c, double shape, long double lg, double y, bool half, double *q,
               double *bound)
{
    double b;
    long double ly = logl(static_cast<long double>(y));
    double v = gamma_wide(shape, y, ly, lg, &b);
    if (!(b >= 0.0))
        return false;
    // Room for the rounding of the two bounds themselves.
    *q = v;
    *bound = b * 1.01 + 4.0 * UNIT * v;
    // The density in long double: logl and lgammal taken as good to 64
    // units U of their results, each product and sum rounding by U of its
    // size: 256 U of the parts' sizes in all, expl 8 U, and the rounding to
    // a double u. In 2y it is half that in y.
    const long double U = LDBL_EPSILON * 0.5L;
    long double front = -lg - (half ? logl(2.0L) : 0.0L);
    long double middle = (shape - 1.0L) * ly;
    long double e = 256.0L * U * (fabsl(front) + fabsl(middle) + y) + 8.0L * U;
    c->x0 = half ? 2.0 * y : y;
    c->q = *q;
    c->bound = *bound;
    c->density = static_cast<double>(expl(front + middle - y));
    c->density_error = e < 0.01L ? static_cast<double>(1.01L * e) + UNIT : -1.0;
    c->k = shape - 1.0;
    c->rate = half ? 0.5 : 1.0;
    return true;
}

}  // namespace chisq

}  // namespace suite
