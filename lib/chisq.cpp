// Module chisq: the chi-square distribution with integer degrees of freedom.
// chisq_prob gives the upper tail by the series of ACM Algorithm 299 (with a
// logarithmic form for large statistics), checked against the regularised
// incomplete gamma function where that series can be short; chisq_crit
// inverts it by bisection.
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "numeric.h"

namespace suite {

namespace {

const double BIGX = 20.0;                     // exp(t) for t < -BIGX is 0
const double LOG_SQRT_PI = 0.5723649429247001;
const double I_SQRT_PI = 0.5641895835477563;
const double CHISQ_MAX = 99999.0;             // top of the search interval
const double CHISQ_EPSILON = 0.000001;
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
const double GAMMA_LIBM = 4.0;
const double GAMMA_STEP = 16.0;
const double UNIT = 0x1p-53;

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

// The upper tail by the series of ACM Algorithm 299, term by term as the
// algorithm gives it: the reference that series_prob must match bit for bit.
double series_literal(double x, int df)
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

// The running sums of logarithms of the log form, one table per parity:
// Logsum[odd][k] is the e of the term z = k + (odd ? 0.5 : 1), formed by the
// same additions in the same order as the series forms it, so every degree
// of freedom reads the same doubles it would have summed.
std::vector<double> Logsum[2];

// Null where there is no memory for the table: the caller then sums the
// series literally.
const double *logsum(bool even, int n)
{
    std::vector<double> &v = Logsum[even ? 0 : 1];
    if (static_cast<int>(v.size()) < n) {
        size_t k = v.size();
        try {
            v.resize(n);
        } catch (const std::bad_alloc &) {
            return nullptr;
        }
        double z = (even ? 1.0 : 0.5) + static_cast<double>(k);
        double e = k > 0 ? v[k - 1] : (even ? 0.0 : LOG_SQRT_PI);
        for (; k < v.size(); k++) {
            e = std::log(z) + e;
            v[k] = e;
            z = z + 1.0;
        }
    }
    return v.data();
}

// How far each Logsum entry may lie from the exact sum it stands for,
// ln Gamma(z + 1) (that is ln z + ln(z - 1) + ... down to 1, or to 1/2 and
// ln sqrt(pi)), from the roundings that actually happened rather than the
// worst case. Entry k is the first entry plus the logarithms l_j of the
// later z_j, less the error d_j of each addition, found exactly by Knuth's
// two-sum; so it departs from the exact sum by the first entry's error,
// the sum of (l_j - ln z_j) and minus the sum of the d_j. That signed sum G
// is formed in long double, with ln z_j from logl: its rounding adds at
// most 2 U (|G| + |l_j - logl z_j| + |d_j|) a step (U long double's unit
// roundoff), and logl, taken as good to 4 of its units in the last place
// (glibc documents 1), at most 8 U ln z_j. Logbound[odd][k] is the largest
// such bound of entries 0 to k, 1% wider, so that one number serves every
// term of a degree of freedom. At 32767 degrees of freedom it is about
// 1e-9, where the worst case n L 2^-53 is 6e-7.
std::vector<double> Logbound[2];
// The signed errors G themselves (Logshift), the part of each bound that
// is not |G| (Logsure: G's own rounding, which only grows with k), and the
// least and greatest G of each block of LOGBLOCK entries: so the spread
// of the errors over a run of terms is had without reading them all.
std::vector<double> Logshift[2], Logsure[2], Logleast[2], Logmost[2];
// The rounding d of each addition that formed a Logsum entry, exactly:
// entry k is log(z_k) + entry k - 1 - d.
std::vector<double> Logslip[2];
const int LOGBLOCK = 64;

// Null where there is no memory (or no table): the caller then takes the
// worst case.
const double *logbound(bool even, int n)
{
    std::vector<double> &b = Logbound[even ? 0 : 1];
    if (static_cast<int>(b.size()) >= n)
        return b.data();
    const double *v = logsum(even, n);
    if (v == nullptr)
        return nullptr;
    int odd = even ? 0 : 1;
    int blocks = (n + LOGBLOCK - 1) / LOGBLOCK;
    try {
        b.resize(n);
        Logshift[odd].resize(n);
        Logsure[odd].resize(n);
        Logslip[odd].resize(n);
        Logleast[odd].resize(blocks);
        Logmost[odd].resize(blocks);
    } catch (const std::bad_alloc &) {
        b.clear();
        Logshift[odd].clear();
        Logslip[odd].clear();
        return nullptr;
    }
    const long double U = LDBL_EPSILON * 0.5L;
    // The first entry's own error: ln sqrt(pi) rounded, for odd df.
    const long double opening = even ? 0.0L : 1e-16L;
    long double g = 0.0L, rounding = 0.0L, logs = 0.0L, most = 0.0L;
    double z = even ? 1.0 : 0.5;
    double e = even ? 0.0 : LOG_SQRT_PI;
    for (int k = 0; k < n; k++) {
        double l = std::log(z);
        double sum = l + e;  // the addition logsum made: v[k]
        double bb = sum - l;
        double d = (l - (sum - bb)) + (e - bb);
        long double off = static_cast<long double>(l) - logl(z);
        g += off - d;
        rounding += 2.0L * U * (fabsl(g) + fabsl(off) + fabsl(static_cast<long double>(d)));
        logs += fabsl(static_cast<long double>(l));
        long double bound = 1.01L * (fabsl(g) + rounding + 8.0L * U * logs) + opening;
        most = fmaxl(most, bound);
        b[k] = static_cast<double>(most) * (1.0 + 0x1p-50);
        double shift = static_cast<double>(g);
        Logshift[odd][k] = shift;
        Logslip[odd][k] = d;
        Logsure[odd][k] = static_cast<double>(bound - 1.01L * fabsl(g) +
                                              fabsl(g - static_cast<long double>(shift))) *
                          (1.0 + 0x1p-50);
        if (k % LOGBLOCK == 0 || shift < Logleast[odd][k / LOGBLOCK])
            Logleast[odd][k / LOGBLOCK] = shift;
        if (k % LOGBLOCK == 0 || shift > Logmost[odd][k / LOGBLOCK])
            Logmost[odd][k / LOGBLOCK] = shift;
        e = v[k];
        z = z + 1.0;
    }
    return b.data();
}

// Where the log form may skip terms without computing them. Below LOGSKIP_A
// every quantity in a term's exponent c*z - a - e is under 2^21, so each of
// its three roundings is at most 2^-32, and e, a sum of at most 16,383
// logarithms under 2^18, is off its exact value by at most
// 16383 * (2^-36 + 2e-15) < 3e-7: the computed exponent is within 1e-6 of
// the exact one. The exact exponent rises with z while z < a (its step is
// log a - log z) and falls beyond. So where z < a - 1 and the computed
// exponent is below -BIGX - LOGSKIP_MARGIN, every earlier term's exact
// exponent is lower still and its computed one below -BIGX: it adds exactly
// 0, as does every later term where z > a + 1 and the same holds.
const double LOGSKIP_A = 1048576.0;  // 2^20
const double LOGSKIP_MARGIN = 1.0;
const double LOG_EXPONENT_ERROR = 1e-6;

// The log form's terms at one statistic: term k has the exponent
// c (z0 + k) - a - e[k], c = ln a, computed as the series computes it.
struct LogForm {
    const double *e;
    double a, c, z0;
};

double expo(const LogForm &f, int k)
{
    return f.c * (f.z0 + k) - f.a - f.e[k];
}

// The terms of n that can count: every one before *first and from *end on
// adds exactly 0.
void log_span(const LogForm &f, int n, int *first, int *end)
{
    const double cut = -BIGX - LOGSKIP_MARGIN;
    double a = f.a, z0 = f.z0;
    *first = 0;
    *end = n;
    if (!(a < LOGSKIP_A))
        return;
    // The last term with z < a - 1, and the first with z > a + 1.
    int rise = static_cast<int>(std::fmin(std::ceil(a - 1.0 - z0) - 1.0, n - 1.0));
    int fall = static_cast<int>(std::fmax(std::floor(a + 1.0 - z0) + 1.0, 0.0));
    if (rise >= 0) {
        // Invariant: lo is skippable (or -1), hi is not (or rise + 1).
        int lo = -1, hi = rise + 1;
        if (expo(f, rise) < cut) {
            lo = rise;
        } else {
            while (hi - lo > 1) {
                int m = lo + (hi - lo) / 2;
                if (expo(f, m) < cut)
                    lo = m;
                else
                    hi = m;
            }
        }
        *first = lo + 1;
    }
    if (fall < n) {
        // Invariant: hi is skippable with all after it (or n).
        int lo = fall - 1, hi = n;
        if (expo(f, fall) < cut) {
            hi = fall;
        } else {
            while (hi - lo > 1) {
                int m = lo + (hi - lo) / 2;
                if (expo(f, m) < cut)
                    hi = m;
                else
                    lo = m;
            }
        }
        *end = hi;
    }
}

// series_literal with the same operations in the same order, less those
// whose result cannot change the sum: the logarithms come from the table,
// exp runs only on exponents at or above -BIGX (a lower one adds +0.0), the
// log form starts and ends where its terms can count, and the direct form
// stops once its term has underflowed to 0 (it stays 0 from there).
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

    double z0 = even ? 1.0 : 0.5;
    if (a > BIGX) {
        int n = (df - 1) / 2;  // terms z0, z0 + 1, ... up to (df - 1) / 2
        const double *e = logsum(even, n);
        if (e == nullptr)
            return series_literal(x, df);
        LogForm f = {e, a, std::log(a), z0};
        int first, end;
        log_span(f, n, &first, &end);
        for (int k = first; k < end; k++) {
            double t = expo(f, k);
            if (!(t < -BIGX))
                s = s + std::exp(t);
        }
        return s;
    }
    double xl = 0.5 * (df - 1.0);
    double z = z0;
    double e = even ? 1.0 : I_SQRT_PI / std::sqrt(a);
    double c = 0.0;
    while (z <= xl) {
        e = e * (a / z);
        if (e == 0.0)
            break;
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

// Bisection over [0, CHISQ_MAX], first probe df / sqrt(p), to the given
// width: side(v, arg) is -1 where the tail at v is below p, else 1.
double bisect(double p, int df, double width, int (*side)(double v, const void *arg),
              const void *arg)
{
    double low = 0.0, high = CHISQ_MAX;
    double v = df / std::sqrt(p);
    while (high - low > width) {
        if (side(v, arg) < 0)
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

// What bisect asks of a tail evaluated at every probe.
struct Evaluated {
    double (*prob)(double, int);
    double p;
    int df;
};

int evaluated_side(double v, const void *arg)
{
    const Evaluated *e = static_cast<const Evaluated *>(arg);
    return e->prob(v, e->df) < e->p ? -1 : 1;
}

// Bisection with the given upper tail evaluated at every probe.
double search(double p, int df, double (*prob)(double, int), double width)
{
    Evaluated e = {prob, p, df};
    return bisect(p, df, width, evaluated_side, &e);
}

// From here on the series' root phase and brackets come from the bounds
// of the incomplete gamma function, and its close midpoints from the
// bounds on the computed series: below, the series is about as cheap
// (measured in instructions over samples at 35 to 49 degrees of freedom).
const int EXACT_MIN_DF = 40;

// ln Gamma(v) for gamma_core's bounds, from lgammal rounded once, and a
// bound on its error: half a unit in the last place of the double, and
// lgammal taken as good to 64 units of its own (a 2^-57 share of that).
double lgamma_bounded(double v, double *error)
{
    double lg = static_cast<double>(lgammal(static_cast<long double>(v)));
    *error = (0x1p-53 + 0x1p-57) * std::fmax(std::fabs(lg), 1.0);
    return lg;
}

// Bounds on an upper incomplete gamma tail Q at x0, and its density
// (the density of x^k e^(-rate x), normalised) there with a bound on
// that density's relative error (negative where there is none): Q at points
// near x0 follows from them (carry).
struct Carried {
    double x0, q, bound, density, density_error;
    double k, rate;
};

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
const int GAUSS_TERMS = 40;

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
bool carry(const Carried &c, double x, double *q, double *bound, double floor = 0.0)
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

// What the first search inverts: the series, with its error bound and
// density.
struct Search {
    int df;
    double logfront;  // log of the density's constant factor
    // Parts of the error bound that depend on df alone.
    double terms;     // n
    double opening;   // of the normal polynomial, for odd df
    double big;       // L
    double logsum;    // the running log sums' error: at most n (L + ln(n + 1))
    // lgamma's own double for df/2, as exact_prob takes it; its error and
    // lgammal's are found when first asked for (the error is negative
    // before; see fine_constants).
    double lgamma_std;
    mutable double lgamma_std_error;
    mutable long double lgamma_wide;  // lgammal's
    // The last bounds on T from gamma_wide, carried to points near
    // (exact_near); the same for the terms search_computed leaves out
    // below, with the span of terms it last found.
    mutable Carried exact, below;
    mutable int span_first, span_end;
    mutable double span_least, span_most;
    // The level the bisection decides against (NaN where none): bounds on
    // the computed series that leave it open are narrowed further.
    double level;
    // exact_near's last point and answer, and the point it carried from.
    mutable double near_x, near_from, near_q, near_bound;
    // The last point search_error was asked at, and its answer.
    mutable double error_x, error_value;
    // Bounds on the exact sum of the series' added terms at a point on
    // each side of the level's root, with the span they hold for (see
    // sum_bracketed); bracket_level is NaN until they are placed. Between
    // firm_from and firm_to (NaN where not proven) the span holds firmly,
    // and firm_low and firm_high are the terms' factors there.
    struct Bracket {
        bool on;
        double x, least, most;
    };
    mutable Bracket sum_low, sum_high;
    mutable double bracket_level;
    mutable int bracket_first, bracket_end;
    mutable double firm_from, firm_to, firm_low, firm_high;
    // The largest y = x/2 for which firm_low and firm_high hold.
    mutable double firm_covered;
    Replay *replay;  // the search's, told the ranges the brackets decide
    // Where log_gap last took logl (NaN before), log's double there and
    // its distance from logl's.
    mutable double gap_at, gap_log;
    mutable long double gap;
};

void fine_constants(const Search *s);

double search_tail(double x, const void *arg)
{
    return series_prob(x, static_cast<const Search *>(arg)->df);
}

// ilogb(v) for a positive finite v, from its bits where it is normal.
int exponent_of(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    int e = static_cast<int>((bits >> 52) & 0x7ff);
    return e != 0 ? e - 1023 : std::ilogb(v);
}

// The series against the exact tail Q(df/2, x/2), at x > 0.
// - Rounding of the direct form (a = x/2 <= BIGX): term k is formed by 2k
//   roundings, the terms weigh in like a Poisson distribution of mean a,
//   and there are n = (df - 1)/2 additions: (n + 2a + 8) units of 2^-53.
// - Odd degrees of freedom open with twice the normal polynomial's tail,
//   even ones with e^-a, which is taken as 0 beyond a = BIGX.
// - The log form (a > BIGX) drops terms below e^-20 (the computed exponent
//   is within 1e-6 of the exact one, see LOGSKIP_A). Those sum to at most
//   n of them, and to at most e^-20 (0.45 sqrt(a) + 1): all the Poisson
//   terms of mean a (at whole or half steps) below e^-20 were measured to
//   sum to at most 0.83 of that, for a from 20 to 60,000 (every 0.01 up to
//   3,000, every 0.5 or 2 beyond). Each kept term is off by the error of
//   its running log sum (the bound Logbound keeps, from the roundings that
//   happened; without that table the worst case, n additions each rounded
//   by at most 2^-53 times a sum below L = (n + 1) ln(n + 1) + 1, and n
//   logarithms), by 4 roundings of an exponent whose parts are below
//   ln(a) (n + 1), a and L, and by exp's own; the terms sum to at most 1.
// How far a kept term's computed exponent may lie from the exact one,
// at a = x/2 > BIGX (see search_error).
double exponent_error(const Search *s, double a)
{
    // ln a is below (ilogb(a) + 1) ln 2, which costs no logarithm.
    double loga = (exponent_of(a) + 1.0) * 0.6931471805599453;
    double n = s->terms;
    return s->logsum + (4.0 * (loga * (n + 1.0) + a + s->big) + n + 4.0) * 2.0 * UNIT;
}

double search_error_at(const Search *s, double x)
{
    const double unit = 0x1p-53;
    double n = s->terms;
    double a = 0.5 * x;
    double e = (n + 2.0 * a + 8.0) * 2.0 * unit + s->opening;
    if (a > BIGX) {
        if (s->df % 2 == 0)
            e += std::exp(-BIGX);  // e^-a, taken as 0
        if (s->df > 2) {
            e += std::fmin(n, 0.45 * std::sqrt(a) + 1.0) * std::exp(-BIGX) * 1.000001;
            e += exponent_error(s, a);
        }
    }
    return e;
}

double search_error(double x, const void *arg)
{
    const Search *s = static_cast<const Search *>(arg);
    // The replay asks again and again at the same point.
    if (x == s->error_x)
        return s->error_value;
    s->error_x = x;
    s->error_value = search_error_at(s, x);
    return s->error_value;
}

// T near the point its bounds were last kept at, and at x, kept there.
// The last answer is kept: the replay and the computed series' bounds ask
// at the same midpoint in turn.
bool exact_near(const Search *s, double x, double *q, double *bound)
{
    if (x == s->near_x && s->exact.x0 == s->near_from) {
        *q = s->near_q;
        *bound = s->near_bound;
        return true;
    }
    if (!carry(s->exact, x, q, bound))
        return false;
    s->near_x = x;
    s->near_from = s->exact.x0;
    s->near_q = *q;
    s->near_bound = *bound;
    return true;
}

bool exact_keep(const Search *s, double x, double *q, double *bound)
{
    s->near_x = NAN;
    fine_constants(s);
    return keep_wide(&s->exact, 0.5 * s->df, s->lgamma_wide, 0.5 * x, true, q, bound);
}

// The incomplete gamma function's kept points of earlier searches at the
// same degrees of freedom, by buckets of x a quarter wide (one point a
// bucket, the first found; a slot of another bucket or df is taken over):
// a sample searches thousands of draws whose roots lie closer than carry
// reaches, and each then starts from a point it already has. Only the
// bounds' cost depends on them, never a decision's outcome.
const int NEARBY_SLOTS = 4096;
const double NEARBY_STEP = 0.25;
struct Nearby {
    int df;
    long bucket;
    Carried point;
};
Nearby Nearbys[NEARBY_SLOTS];

long nearby_bucket(double x)
{
    return static_cast<long>(std::floor(x / NEARBY_STEP));
}

Nearby *nearby_slot(long bucket)
{
    unsigned long b = static_cast<unsigned long>(bucket);
    return &Nearbys[(b ^ (b >> 12)) % NEARBY_SLOTS];
}

// T at x from a kept point of an earlier search in x's bucket or a
// neighbouring one, the nearer first (a sample's searches move through
// the buckets in order); that point then stands for the search's own.
bool exact_from_nearby(const Search *s, double x, double *q, double *bound)
{
    if (!(x < 1e15))
        return false;
    long bucket = nearby_bucket(x);
    double within = x / NEARBY_STEP - static_cast<double>(bucket);
    long nearer = within < 0.5 ? bucket - 1 : bucket + 1;
    for (long b : {bucket, nearer, 2 * bucket - nearer}) {
        const Nearby *n = nearby_slot(b);
        if (n->df == s->df && n->bucket == b && carry(n->point, x, q, bound)) {
            s->exact = n->point;
            s->near_x = NAN;
            return true;
        }
    }
    return false;
}

void nearby_keep(const Search *s, double x)
{
    if (!(x < 1e15))
        return;
    long bucket = nearby_bucket(x);
    Nearby *n = nearby_slot(bucket);
    if (n->df == s->df && n->bucket == bucket)
        return;
    n->df = s->df;
    n->bucket = bucket;
    n->point = s->exact;
}

// Chernoff's bound on the upper tail of chi-square with df degrees of
// freedom beyond its mean: P(X >= x) <= e^(-theta x) (1 - 2 theta)^(-df/2)
// for every theta in [0, 1/2), least at theta = (1 - df/x) / 2, which
// gives exp(-df/2 (t - 1 - ln t)), t = x/df. Computed, t - 1 - ln t is off
// by at most u of t from t's rounding (its slope is below 1), 2 u of the
// subtractions' sizes, and log's GAMMA_LIBM u of ln t; the exponent then
// rounds by u twice more, and exp by GAMMA_LIBM u. False where x is not
// above df.
bool tail_chernoff(double x, int df, double *upper)
{
    const double u = UNIT;
    double t = x / df;
    if (!(t > 1.0) || !(t < 1e300))
        return false;
    double lt = std::log(t);
    double g = t - 1.0 - lt;
    double off = u * t + 2.0 * u * (t + 1.0 + lt) + GAMMA_LIBM * u * lt;
    double half = 0.5 * df;
    double e = -half * g;
    double room = half * off * 1.01 + 4.0 * u * std::fabs(e);
    *upper = std::exp(e + room) * (1.0 + 2.0 * GAMMA_LIBM * u);
    return true;
}

// Bounds on the exact tail Q(df/2, x/2) itself, from gamma_core: far
// cheaper than the series where it is long; near a point gamma_core
// already gave, cheaper still from there.
bool search_exact(double x, const void *arg, double *lower, double *upper)
{
    const Search *s = static_cast<const Search *>(arg);
    if (!(x > 0.0)) {
        *lower = *upper = 1.0;
        return true;
    }
    // Far above the root (as a bisection's first probe, df / sqrt(p), is)
    // Chernoff's bound, where it lies under a hundredth of the level, does
    // what the incomplete gamma function would, for a logarithm and an exp.
    if (s->level > 0.0 && x > 1.1 * s->df && tail_chernoff(x, s->df, upper) &&
        *upper < 0.01 * s->level) {
        *lower = 0.0;
        return true;
    }
    double q, bound;
    if (!exact_near(s, x, &q, &bound) && !exact_from_nearby(s, x, &q, &bound)) {
        if (!exact_keep(s, x, &q, &bound))
            return false;
        nearby_keep(s, x);
    }
    *lower = q - bound;
    *upper = q + bound;
    return true;
}

// The least and greatest signed error of the log sums k1 to k2 - 1 (a
// table logbound has built), each widened by its own rounding.
void shift_range(bool even, int k1, int k2, double *least, double *most)
{
    int odd = even ? 0 : 1;
    const double *g = Logshift[odd].data();
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    auto take = [&](double least, double most) {
        lo = least < lo ? least : lo;
        hi = most > hi ? most : hi;
    };
    int k = k1;
    for (; k < k2 && k % LOGBLOCK != 0; k++)
        take(g[k], g[k]);
    for (; k + LOGBLOCK <= k2; k += LOGBLOCK)
        take(Logleast[odd][k / LOGBLOCK], Logmost[odd][k / LOGBLOCK]);
    for (; k < k2; k++)
        take(g[k], g[k]);
    double sure = Logsure[odd][k2 - 1];
    *least = lo - sure;
    *most = hi + sure;
}

// At least |c - L(a)|, c = log(a) as the series forms it (a > BIGX) and L
// logl's logarithm at the point where the Search last took it (L(a) then
// stands for ln a, off it by no more than logl's own error there). The
// midpoints of a bisection lie close together, so logl is taken at the
// first and the others come from it: where d = (a - a0) / a0 is within
// 2^-20, L(a) = L(a0) + ln(1 + d), whose series d - d^2/2 + d^3/3 leaves
// out at most d^4 / (4 (1 - |d|)) < d^4 / 3. a - a0 and c - c0 are exact
// (Sterbenz); d, the series and the two additions round by at most 10 U
// |d| and 2 U of the result in long double (unit U).
double log_gap(const Search *s, double a, double c)
{
    // (No long double arithmetic on the NaN of a fresh search: the x87
    // unit takes hundreds of cycles over one.)
    if (s->gap_at > 0.0) {
        const long double U = wide_unit();
        long double d = static_cast<long double>(a - s->gap_at) / s->gap_at;
        if (fabsl(d) <= 0x1p-20L) {
            long double l = d - d * d * 0.5L + d * d * d / 3.0L;
            long double g = (static_cast<long double>(c - s->gap_log) + s->gap) - l;
            long double e = 16.0L * U * fabsl(d) + 2.0L * U * fabsl(g) + d * d * d * d / 3.0L;
            return static_cast<double>((fabsl(g) + e) * 1.001L);
        }
    }
    s->gap_at = a;
    s->gap_log = c;
    s->gap = static_cast<long double>(c) - logl(static_cast<long double>(a));
    return static_cast<double>(fabsl(s->gap));
}

// How far the roundings of a term's exponent c z - a - e (not e's own
// error) may take it from z ln a - a - e, for z up to top, where the term
// is added (its exponent then lies in [-BIGX, 0] and the last subtraction
// rounds by at most u 21): c is off ln a by at most its distance from
// logl's logarithm (log_gap) and logl's own error, taken as 4 of its
// units in the last place (8 U of the value); c z rounds by u c z, and
// less a by u of the larger of the two.
double rounding_error(const Search *s, const LogForm &f, double top)
{
    const double u = UNIT;
    double gap = log_gap(s, f.a, f.c);
    double c = std::fabs(f.c);
    double off = gap * 1.01 + static_cast<double>(8.0L * wide_unit()) * c;
    return 1.01 * (top * off + u * c * top + u * std::fmax(c * top, f.a) + 21.0 * u);
}

// Computed exponents at or above this are those of terms whose exact
// exponent is above -BIGX by more than the computed one's error.
const double SURE = -BIGX + 2.0 * LOG_EXPONENT_ERROR;

// Whether every term between k1 and k2 - 1, both added, is added too: a
// run of four or fewer is checked term by term; in a longer one, the exact
// exponent of every term between k1 + 1 and k2 - 2 is at least the smaller
// of those two (it is concave), so where both computed ones are SURE, so
// are the exact ones of every term between less the computed error.
bool kept_between(const LogForm &f, int k1, int k2)
{
    if (k2 - k1 <= 4) {
        for (int k = k1; k < k2; k++)
            if (!(expo(f, k) >= -BIGX))
                return false;
        return true;
    }
    return expo(f, k1 + 1) >= SURE && expo(f, k2 - 2) >= SURE;
}

// Whether the series at f adds the same terms as at the last point
// search_computed found them for, k1 <= k < k2: those two and the next
// ones in are added (as below), and the ones just outside are not, with
// room, where the exact exponent rises up to k1 - 1 and falls from k2 on;
// so do all the terms further out.
bool span_again(const Search *s, const LogForm &f, int n, int *first, int *end)
{
    int k1 = s->span_first, k2 = s->span_end;
    if (k1 < 0 || k2 > n || k2 <= k1)
        return false;
    const double out = -BIGX - 2.0 * LOG_EXPONENT_ERROR;
    if (!(expo(f, k1) >= -BIGX) || !(expo(f, k2 - 1) >= -BIGX) || !kept_between(f, k1, k2))
        return false;
    if (k1 > 0 && !(f.z0 + (k1 - 1) < f.a - 1.0 && expo(f, k1 - 1) < out))
        return false;
    if (k2 < n && !(f.z0 + k2 > f.a + 1.0 && expo(f, k2) < out))
        return false;
    *first = k1;
    *end = k2;
    return true;
}

// The computed series itself, to within about 1e-12 of it, where the
// bounds of search_computed leave the level open: the terms it adds,
// k1 <= k < k2, summed with one exp in FINE_RUN rather than one a term,
// in doubles alone. Term k is exp(t_k) rounded (GAMMA_LIBM u), t_k =
// expo(f, k) the computed exponent, which is cheap. Write X_k = c z_k -
// a - e_k exactly; t_k = X_k - rho_k, rho_k the exponent's rounding. From
// one term b on, X_j - X_(j-1) = c - (e_j - e_(j-1)), and the log sums
// step by e_j = l_j + e_(j-1) - d_j, l_j = log(z_j) rounded and d_j the
// addition's rounding (Logslip, exact): so
//   exp(t_j) = exp(t_b) e^(rho_b - rho_j) e^D_j  prod (e^c / z_i) e^-o_i
// over i = b + 1 to j, D_j the sum of those d_i and o_i = l_i - ln z_i,
// at most GAMMA_LIBM u ln z_i. The sum takes P_j = exp(t_b) prod e^c /
// z_i with exp(c) rounded, and P_j (1 + w), w = rho_b - rho_j + D_j:
// - rho_k exactly: the product c z rounds by ep = c z - fl(c z), which
//   Veltkamp's split of c into two halves of 26 bits gives (each half
//   times z, of at most 15 bits, is exact, and so is the difference of
//   the high one's from fl(c z)); less a, fl(c z) >= a, rounds by eq,
//   exact by Dekker's fast two-sum; less e_k rounds not at all
//   (Sterbenz: fl(c z) - a lies within a factor 2 of e_k where e_k >= 42,
//   as t_k is in [-BIGX, 1]: at least -BIGX for a term added, and the
//   exponent of a Poisson probability, at most 0, moved by less than
//   1e-6, see LOGSKIP_A). rho_k = ep + eq, at most u (2.01 c z_top + a),
//   and D_j at most m u e_top (each d at most u of its entry); the
//   roundings of ep, rho and w come to at most 8 u (|w| + 2 (those)).
// - exp(t_b) and exp(c) are off by GAMMA_LIBM u each, e^c compounding over
//   the m = j - b < FINE_RUN steps; each step's product and quotient round
//   by u; the o_i add at most m GAMMA_LIBM u ln z_top; e^w is 1 + w to
//   w^2 (|w| < 0.5), and P_j (1 + w) rounds twice: with w's roundings,
//   (2 + GAMMA_LIBM) u + m (2 + GAMMA_LIBM (1 + ln z_top)) u + w^2 of the
//   term.
// - The positive terms are summed with K = k2 - k1 additions, u of the
//   whole each.
// The series then adds the same K terms after its opening (its own
// double), each rounded by exp, and each addition by u of the whole.
const int FINE_RUN = 32;

bool series_fine(const Search *s, const LogForm &f, int k1, int k2, double open, double *lower,
                 double *upper)
{
    int odd = s->df % 2;
    if (static_cast<int>(Logslip[odd].size()) < k2 || k1 < 0 || k2 <= k1)
        return false;
    const double *slip = Logslip[odd].data();
    const double c = f.c, a = f.a;
    // The conditions of the two-sums, at the first term for all (c z and
    // e_k grow with k; e_k >= 1 from z = 1 on).
    if (!(c * (f.z0 + k1) >= a) || !(f.e[k1] >= 2.0 * (BIGX + 1.0)))
        return false;
    double v = c * 134217729.0;  // 2^27 + 1
    const double ch = v - (v - c), cl = c - ch;
    const double step = std::exp(c);
    const double *e = f.e;
    double sum = 0.0, z = f.z0 + k1;
    for (int k = k1; k < k2;) {
        // The run's first term by exp, then each from the one before.
        int end = k + FINE_RUN < k2 ? k + FINE_RUN : k2;
        double pz = c * z, q = pz - a;
        double base = ((ch * z - pz) + cl * z) + ((pz - q) - a);
        double term = std::exp(q - e[k]);
        double slips = 0.0;
        sum += term;
        for (k++, z += 1.0; k < end; k++, z += 1.0) {
            pz = c * z;
            q = pz - a;
            double rho = ((ch * z - pz) + cl * z) + ((pz - q) - a);
            // The quotient apart from the running term, so that the steps'
            // divisions overlap (the same two roundings a step).
            term = term * (step / z);
            slips += slip[k];
            sum += term * (1.0 + ((base - rho) + slips));
        }
    }
    const double u = UNIT;
    double K = k2 - k1;
    double top_z = f.z0 + (k2 - 1.0);
    // ln z_top from z_top's exponent, without a logarithm (z_top >= 1).
    double log_top = (exponent_of(top_z) + 1.0) * 0.6931471805599454;
    double m = FINE_RUN - 1.0;
    // |ep| + |eq| <= u (2.01 c z_top + a), and each d is at most u e_top.
    double part = u * (2.01 * c * top_z + a) + m * u * f.e[k2 - 1];
    double w = 2.0 * part;
    if (!(w < 1e-3))
        return false;
    double rel = (2.0 + GAMMA_LIBM) * u + m * (2.0 + GAMMA_LIBM * (1.0 + log_top)) * u + w * w +
                 8.0 * u * (w + 2.0 * part) + K * u;
    // The series' own exp of each term, and the rounding of rel itself.
    double eps = 1.01 * (rel + GAMMA_LIBM * u);
    if (!(sum > 0.0))
        return false;
    double top = (open + sum * (1.0 + eps)) * (1.0 + 4.0 * u);
    double adds = 1.01 * K * u * top;
    *lower = (open + sum * (1.0 - eps)) * (1.0 - 4.0 * u) - adds;
    *upper = top + adds;
    return true;
}

double search_density(double x, const void *arg, double *bend)
{
    const Search *s = static_cast<const Search *>(arg);
    double k = 0.5 * s->df - 1.0;
    *bend = k / x - 0.5;
    return std::exp(s->logfront + k * std::log(x) - 0.5 * x);
}

// Bounds on series_prob(x) itself in the log form, far narrower than the
// exact tail's distance from it, which the terms dropped below e^-20 set.
// The terms the series adds, k1 <= k < k2, are found from their computed
// exponents; their exact sum is a difference of incomplete gamma
// functions, Q(z0 + k2, a) - Q(z0 + k1, a) (Q(s + 1, a) = Q(s, a) +
// a^s e^-a / Gamma(s + 1)), which gamma_core bounds. The computed sum
// departs from it by each term's exponent error b (exponent_error) and
// exp's rounding, at most (1.0001 b + 4.01 u) of the sum, and by the
// additions' rounding, at most u of the running sum each. The opening
// (0 for even df, the normal polynomial for odd) is the series' own double.
//
// Which terms are added: term k is added when its computed exponent is
// at or above -BIGX, and computed exponents are within LOG_EXPONENT_ERROR
// of the exact ones (see LOGSKIP_A). k1 and k2 - 1 are checked directly.
// The exact exponent is concave in k (its second difference is
// ln z - ln(z + 1)), so every term between k1 + 1 and k2 - 2 has an exact
// exponent at least the smaller of those two; where both computed ones are
// 2 LOG_EXPONENT_ERROR above -BIGX, every term between is added too.
struct Computed {
    LogForm f;
    int n, k1, k2;
    double open;
    double low, high;    // the terms' computed over exact sum, at least and most
    double least, most;  // bounds on the exact sum of the terms added
};

// The span of terms at x and the factors of each term's error, or the
// series itself where it is only its opening (*settled). False where no
// bound is derived.
bool computed_start(const Search *s, double x, Computed *q, bool *settled)
{
    double a = 0.5 * x;
    int df = s->df;
    *settled = false;
    if (!(a > BIGX) || df <= 2 || df < EXACT_MIN_DF)
        return false;
    bool even = df % 2 == 0;
    // The series' opening as it forms it (e^-a is 0 beyond a = BIGX).
    q->open = even ? 0.0 : 2.0 * normal_poly_prob(-std::sqrt(x));
    if (!(a < LOGSKIP_A)) {
        // Every term's computed exponent is at most c z (1 + u) - a (1 - u)
        // + 0.13 (each e is at least ln(sqrt(pi) / 2) > -0.13), z at most
        // df / 2: where that is below -BIGX no term is added, and the
        // series is its opening.
        double c = std::log(a);
        if (!(a < HUGE_VAL) || !(c * (0.5 * df) * 1.001 - 0.999 * a + 1.0 < -BIGX))
            return false;
        *settled = true;
        return true;
    }
    int n = (df - 1) / 2;
    const double *e = logsum(even, n);
    if (e == nullptr)
        return false;
    double z0 = even ? 1.0 : 0.5;
    q->f = {e, a, std::log(a), z0};
    q->n = n;
    const LogForm &f = q->f;
    int k1, k2;
    if (!span_again(s, f, n, &k1, &k2)) {
        log_span(f, n, &k1, &k2);
        while (k1 < k2 && expo(f, k1) < -BIGX)
            k1++;
        while (k2 > k1 && expo(f, k2 - 1) < -BIGX)
            k2--;
        if (k1 == k2) {
            // No term is added: the series is its opening.
            *settled = true;
            return true;
        }
        if (!kept_between(f, k1, k2))
            return false;
        if (k1 != s->span_first)
            s->below.density_error = -1.0;
        s->span_first = k1;
        s->span_end = k2;
        if (static_cast<int>(Logshift[even ? 0 : 1].size()) >= n) {
            shift_range(even, k1, k2, &s->span_least, &s->span_most);
        } else {
            s->span_least = -s->logsum;
            s->span_most = s->logsum;
        }
    }
    q->k1 = k1;
    q->k2 = k2;
    // A term's computed exponent is the exact one less its log sum's
    // error g, plus the rounding r: e^(-g + r) lies between 1 + d and
    // 1 + d' + d'^2 for d = -gmax - r, d' = -gmin + r (|d'| < 1); exp adds
    // its 4 u, and these factors' own rounding is covered by 10 u.
    const double u = UNIT;
    double r = rounding_error(s, f, z0 + (k2 - 1));
    double d = -s->span_most - r, dd = -s->span_least + r;
    if (!(std::fabs(d) < 1e-3) || !(std::fabs(dd) < 1e-3))
        return false;
    q->low = (1.0 + d) * (1.0 - 10.0 * u);
    q->high = (1.0 + dd + dd * dd) * (1.0 + 10.0 * u);
    return true;
}

// The sums below the terms, Q(z0 + k1, a), that earlier searches at the
// same degrees of freedom kept, one a first term k1 (a slot of another is
// taken over): a sample searches its draws in rising order, many share
// k1, and carry reaches from one to the next. Only the bounds' cost
// depends on them, never a decision's outcome.
const int BELOW_SLOTS = 1024;
struct KeptBelow {
    int df, first;
    Carried point;
};
KeptBelow KeptBelows[BELOW_SLOTS];

// Bounds on the exact sum of the terms q adds, at x.
bool computed_sum(const Search *s, double x, Computed *q)
{
    const double u = UNIT;
    double a = 0.5 * x, z0 = q->f.z0;
    double hi, hi_bound, lo, lo_bound;
    if (q->k2 == q->n) {
        if (!exact_near(s, x, &hi, &hi_bound) && !exact_from_nearby(s, x, &hi, &hi_bound) &&
            !exact_keep(s, x, &hi, &hi_bound))
            return false;
    } else {
        double shape = z0 + q->k2, lg_error;
        double lg = lgamma_bounded(shape, &lg_error);
        hi = gamma_core(shape, a, lg, lg_error, &hi_bound);
        if (!(hi_bound >= 0.0))
            return false;
        hi_bound = hi_bound * 1.01 + 4.0 * u * hi;
    }
    // The sum below need be no finer than the rounding of the one above,
    // which the terms' bounds carry anyway.
    double spare = UNIT * hi;
    if (!carry(s->below, x, &lo, &lo_bound, spare)) {
        KeptBelow *k = &KeptBelows[q->k1 % BELOW_SLOTS];
        if (k->df == s->df && k->first == q->k1 && carry(k->point, x, &lo, &lo_bound, spare)) {
            s->below = k->point;
        } else {
            if (!keep_wide(&s->below, z0 + q->k1, lgammal(static_cast<long double>(z0 + q->k1)),
                           a, true, &lo, &lo_bound))
                return false;
            *k = {s->df, q->k1, s->below};
        }
    }
    double room = 4.0 * u * (hi + lo + hi_bound + lo_bound);
    q->least = std::fmax((hi - hi_bound) - (lo + lo_bound) - room, 0.0);
    q->most = (hi + hi_bound) - (lo - lo_bound) + room;
    return true;
}

// The series' bounds from q's: the terms' sum within its bounds times the
// factors, the opening added, and each addition's rounding.
void computed_bounds(const Computed &q, double *lower, double *upper)
{
    const double u = UNIT;
    double top = (q.open + q.most * q.high) * (1.0 + 4.0 * u);
    double adds = 1.01 * (q.k2 - q.k1) * u * top;
    *lower = (q.open + q.least * q.low) * (1.0 - 4.0 * u) - adds;
    *upper = top + adds;
}

// Whether the span of q holds firmly at its point: the end terms k1 and
// k2 - 1 are added with room (their exact exponents at least -BIGX +
// LOG_EXPONENT_ERROR), and the terms just outside are not, with room,
// where the exact exponent rises up to k1 - 1 (z < a - 1) and falls from
// k2 on (z > a + 1); there is a term below the span.
bool span_firm(const Computed &q)
{
    const LogForm &f = q.f;
    const double out = -BIGX - 2.0 * LOG_EXPONENT_ERROR;
    if (q.k1 < 1 || !(expo(f, q.k1) >= SURE) || !(expo(f, q.k2 - 1) >= SURE))
        return false;
    if (!(f.z0 + (q.k1 - 1) < f.a - 1.0 && expo(f, q.k1 - 1) < out))
        return false;
    return q.k2 == q.n || (f.z0 + q.k2 > f.a + 1.0 && expo(f, q.k2) < out);
}

// The series at x from the bracket on the same side of the root, without
// the incomplete gamma functions, where that decides the level. Between
// x and the bracket's point b, both firm for the same span:
// - The series adds the same terms at every point. Each term's exact
//   exponent z ln(x/2) - x/2 - ln Gamma(z + 1) is concave in x, so the end
//   terms k1 and k2 - 1 keep their room throughout, and so (concave in k)
//   does every term between. Term k1 - 1 has z < a - 1 at both ends, so
//   its exponent falls as x grows: it is at most its value at the lower
//   end, where it is dropped with room, and so are the terms below it
//   (lower still). Term k2, where z > a + 1, rises with x and is dropped
//   up to the upper end, with the terms above it.
// - The exact sum S of the terms falls as x grows: with a = x/2, dS/da =
//   p(z0 + k1 - 1) - p(z0 + k2 - 1) (p the Poisson probabilities of mean
//   a), and ln of p(z0 + k2 - 1) / p(z0 + k1 - 1) rises with a, and is
//   positive at the lower end, where the one term is added and the other
//   not. Each p is at most 1, so S moves by at most |x - b| / 2.
// So below b, S lies between S(b)'s least and its most plus |x - b| / 2;
// above, between its least less that and its most. The factors of the
// terms' own errors are x's.
bool sum_bracketed(const Search *s, double x, Computed *q, double *lower, double *upper)
{
    if (!(s->bracket_level == s->level) || q->k1 != s->bracket_first ||
        q->k2 != s->bracket_end)
        return false;
    const Search::Bracket *b = s->sum_low.on && x <= s->sum_low.x     ? &s->sum_low
                               : s->sum_high.on && x >= s->sum_high.x ? &s->sum_high
                                                                      : nullptr;
    if (b == nullptr || !span_firm(*q))
        return false;
    double moved = std::fabs(x - b->x) * 0.5 * (1.0 + 4.0 * UNIT);
    q->least = x <= b->x ? b->least : std::fmax(b->least - moved, 0.0);
    q->most = x <= b->x ? b->most + moved : b->most;
    computed_bounds(*q, lower, upper);
    return *lower >= s->level || *upper < s->level;
}

// The factors of computed_start for q's span, at every a up to a_max:
// c = log(a) rounded is taken as within GAMMA_LIBM u of ln a (the bound
// on log's error used throughout) rather than its distance found at a.
bool factors_over(const Search *s, const Computed &q, double a_max, double *low,
                  double *high)
{
    const double u = UNIT;
    double c = std::log(a_max) * (1.0 + 8.0 * u);
    double top = q.f.z0 + (q.k2 - 1);
    double off = GAMMA_LIBM * u * c * 1.01;
    double r = 1.01 * (top * off + u * c * top + u * std::fmax(c * top, a_max) + 21.0 * u);
    double d = -s->span_most - r, dd = -s->span_least + r;
    if (!(std::fabs(d) < 1e-3) || !(std::fabs(dd) < 1e-3) || !(c > 0.0))
        return false;
    *low = (1.0 + d) * (1.0 - 10.0 * u);
    *high = (1.0 + dd + dd * dd) * (1.0 + 10.0 * u);
    return true;
}

// What the brackets decide of the whole firm range on either side, told
// to the replay: firm_bracketed's bounds at the far end of each (the
// opening is 0 there, as everywhere in the log form: the normal
// polynomial is exactly 0 below -6), which hold throughout, the sum having
// moved least there.
void decide_ranges(const Search *s, Computed t)
{
    const double u = UNIT;
    Replay *r = s->replay;
    if (r == nullptr || !(s->firm_from > 2.0 * BIGX))
        return;
    t.open = 0.0;
    double lo, hi;
    bool low = false, high = false;
    if (s->sum_low.on) {
        t.least = s->sum_low.least;
        t.most = s->sum_low.most + (s->sum_low.x - s->firm_from) * 0.5 * (1.0 + 4.0 * u);
        computed_bounds(t, &lo, &hi);
        low = lo >= s->level;
    }
    if (s->sum_high.on) {
        t.least = 0.0;
        t.most = s->sum_high.most;
        computed_bounds(t, &lo, &hi);
        high = hi < s->level;
    }
    if (!low && !high)
        return;
    r->computed_level = s->level;
    r->computed_from = s->firm_from;
    r->computed_low = low ? s->sum_low.x : -HUGE_VAL;
    r->computed_high = high ? s->sum_high.x : HUGE_VAL;
    r->computed_to = s->firm_to;
}

// Whether y has the span of q, firmly (y in the log form).
bool firm_at(double y, const Computed &q)
{
    double a = 0.5 * y;
    if (!(a > BIGX && a < LOGSKIP_A))
        return false;
    Computed p = q;
    p.f.a = a;
    p.f.c = std::log(a);
    return span_firm(p);
}

const double BRACKET_FROM = 4.0;

// Places the brackets for the level, from the bounds q gave at x: the
// root of the series from their middle and T's density; a range around
// it, eight times x's distance from it, where the span holds firmly (so
// it does between its ends, as in sum_bracketed) and the factors are
// bounded once; and a point on each side of the root half as far again as
// the bounds' spread with those factors, each kept where its own bounds
// put it on its side of the level.
void place_brackets(const Search *s, double x, const Computed &q)
{
    s->bracket_level = s->level;
    s->bracket_first = q.k1;
    s->bracket_end = q.k2;
    s->sum_low.on = s->sum_high.on = false;
    s->firm_from = s->firm_to = NAN;
    double bend;
    double density = search_density(x, s, &bend);
    if (!(density > 0.0) || q.k1 < 1)
        return;
    Computed at = q;
    double lower, upper;
    computed_bounds(at, &lower, &upper);
    double root = x + (0.5 * (lower + upper) - s->level) / density;
    // They cost four points' bounds: where x lies so close to the root
    // that few midpoints remain (as at small degrees of freedom, where the
    // series strays little from the exact tail), they would not pay.
    if (!(std::fabs(x - root) > BRACKET_FROM * CHISQ_EPSILON))
        return;
    double reach = 8.0 * std::fabs(x - root) + 0x1p-30 * x, off = 0.0, covered = 0.0;
    for (int tries = 0; tries < 2; tries++) {
        covered = 0.5 * (root + reach);
        if (!factors_over(s, q, covered, &at.low, &at.high))
            return;
        computed_bounds(at, &lower, &upper);
        off = 0.75 * (upper - lower) / density + 0x1p-40 * x;
        if (2.0 * off <= reach)
            break;
        reach += 2.0 * off;
    }
    if (!(2.0 * off <= reach))
        return;
    // Every x the factors serve from here on, the firm range and the two
    // brackets, lies within root + reach.
    assert(0.5 * (root + reach) <= covered);
    s->firm_covered = covered;
    bool firm = firm_at(root - reach, q) && firm_at(root + reach, q);
    if (firm) {
        s->firm_from = root - reach;
        s->firm_to = root + reach;
        s->firm_low = at.low;
        s->firm_high = at.high;
    }
    for (int side = -1; side <= 1; side += 2) {
        // Within the firm range y has q's span, and at takes its factors;
        // elsewhere y's own are found.
        double y = root + side * off;
        Computed p = at;
        bool settled;
        if (!firm && (!computed_start(s, y, &p, &settled) || settled || p.k1 != q.k1 ||
                      p.k2 != q.k2 || !span_firm(p)))
            continue;
        if (firm)
            p.open = s->df % 2 == 0 ? 0.0 : 2.0 * normal_poly_prob(-std::sqrt(y));
        if (!computed_sum(s, y, &p))
            continue;
        double lo, hi;
        computed_bounds(p, &lo, &hi);
        Search::Bracket *b = side < 0 ? &s->sum_low : &s->sum_high;
        if (side < 0 ? lo >= s->level : hi < s->level)
            *b = {true, y, p.least, p.most};
    }
    if (firm)
        decide_ranges(s, at);
}

// sum_bracketed for an x in the firm range, where nothing at x itself
// need be found but the opening.
bool firm_bracketed(const Search *s, double x, double *lower, double *upper)
{
    if (!(s->bracket_level == s->level) || !(x >= s->firm_from && x <= s->firm_to))
        return false;
    const Search::Bracket *b = s->sum_low.on && x <= s->sum_low.x     ? &s->sum_low
                               : s->sum_high.on && x >= s->sum_high.x ? &s->sum_high
                                                                      : nullptr;
    if (b == nullptr)
        return false;
    assert(0.5 * x <= s->firm_covered);
    Computed q;
    q.open = s->df % 2 == 0 ? 0.0 : 2.0 * normal_poly_prob(-std::sqrt(x));
    q.k1 = s->bracket_first;
    q.k2 = s->bracket_end;
    q.low = s->firm_low;
    q.high = s->firm_high;
    double moved = std::fabs(x - b->x) * 0.5 * (1.0 + 4.0 * UNIT);
    q.least = x <= b->x ? b->least : std::fmax(b->least - moved, 0.0);
    q.most = x <= b->x ? b->most + moved : b->most;
    computed_bounds(q, lower, upper);
    return *lower >= s->level || *upper < s->level;
}

bool search_computed(double x, const void *arg, double *lower, double *upper)
{
    const Search *s = static_cast<const Search *>(arg);
    if (firm_bracketed(s, x, lower, upper))
        return true;
    Computed q;
    bool settled;
    if (!computed_start(s, x, &q, &settled))
        return false;
    if (settled) {
        *lower = *upper = q.open;
        return true;
    }
    if (sum_bracketed(s, x, &q, lower, upper))
        return true;
    if (!computed_sum(s, x, &q))
        return false;
    computed_bounds(q, lower, upper);
    // The first bounds asked for at a level place the brackets, which then
    // decide the midpoints on either side without the sums.
    if (!std::isnan(s->level) && !(s->bracket_level == s->level))
        place_brackets(s, x, q);
    // Where these leave the level open, the terms themselves: dearer, but
    // far cheaper than the series' exp of each.
    if (*lower < s->level && *upper >= s->level)
        series_fine(s, q.f, q.k1, q.k2, q.open, lower, upper);
    return true;
}

// What a search takes from its degrees of freedom alone, found for the
// last df asked: a sample searches thousands of draws at one. The fine
// ones are found when first asked for (fine_constants).
struct DfConstants {
    int df;
    double logfront, terms, opening, big, logsum;
    double lgamma_std;
    double lgamma_std_error;  // negative until fine_constants finds it
    long double lgamma_wide;
};
DfConstants LastDf = {-1, 0, 0, 0, 0, 0, 0, -1.0, 0};

const DfConstants &df_constants(int df)
{
    DfConstants &k = LastDf;
    if (k.df == df)
        return k;
    k.df = df;
    k.lgamma_std_error = -1.0;
    k.lgamma_std = std::lgamma(0.5 * df);
    k.logfront = -0.5 * df * std::log(2.0) - k.lgamma_std;
    double n = df > 2 ? 0.5 * (df - 1) : 0.0;
    k.terms = n;
    k.opening = df % 2 ? 2.0 * NORMAL_POLY_ERROR : 0.0;
    k.big = (n + 1.0) * std::log(n + 1.0) + 1.0;
    // The terms sum to at most 1, and a term whose exponent is off by b is
    // off by at most e^b - 1 < 1.0001 b of itself.
    int terms = static_cast<int>(n);
    const double *bound = terms > 0 ? logbound(df % 2 == 0, terms) : nullptr;
    if (bound != nullptr)
        k.logsum = bound[terms - 1] * 1.0001;
    else
        k.logsum = n * (k.big + std::log(n + 1.0)) * 2.0 * 0x1p-53;
    return k;
}

// lgammal(df/2) and lgamma's distance from it (lgammal taken as good to
// 64 of its units), into s where it has none yet.
void fine_constants(const Search *s)
{
    if (s->lgamma_std_error >= 0.0)
        return;
    df_constants(s->df);
    DfConstants &k = LastDf;
    if (k.lgamma_std_error < 0.0) {
        k.lgamma_wide = lgammal(0.5L * s->df);
        k.lgamma_std_error = static_cast<double>(fabsl(k.lgamma_std - k.lgamma_wide) +
                                                 64.0L * LDBL_EPSILON * fabsl(k.lgamma_wide)) *
                             1.01;
    }
    s->lgamma_wide = k.lgamma_wide;
    s->lgamma_std_error = k.lgamma_std_error;
}

void search_start(Search *s, Replay *r, int df)
{
    const DfConstants &k = df_constants(df);
    s->df = df;
    s->exact.density_error = -1.0;
    s->near_x = NAN;
    s->below.density_error = -1.0;
    s->span_first = -1;
    s->error_x = NAN;
    s->gap_at = NAN;
    s->bracket_level = NAN;
    s->level = NAN;
    s->logfront = k.logfront;
    s->terms = k.terms;
    s->opening = k.opening;
    s->big = k.big;
    s->logsum = k.logsum;
    s->lgamma_std = k.lgamma_std;
    s->lgamma_std_error = -1.0;
    replay_start(r, search_tail, search_error, search_density, s);
    s->replay = r;
    // The density's exponent has parts below 1e6, each within a few units
    // of its last place: far inside 1e-6 of itself. T is taken at x itself.
    r->density_error = 1e-6;
    if (df >= EXACT_MIN_DF) {
        r->exact = search_exact;
        r->computed = search_computed;
    }
}

// A starting x for the upper tail p: exact for 1 and 2 degrees of
// freedom, else the cube-root normal approximation, or the leading term of
// the lower tail where that is too small to trust.
double search_guess(double p, int df)
{
    if (df == 1) {
        double z = normal_guess(0.5 * p);
        return z * z;
    }
    if (df == 2)
        return -2.0 * std::log(p);
    double h = 2.0 / (9.0 * df);
    double c = 1.0 - h - normal_guess(p) * std::sqrt(h);
    if (c > 0.5)
        return df * c * c * c;
    double k = 0.5 * df;
    return 2.0 * std::exp((std::log1p(-p) + std::lgamma(k + 1.0)) / k);
}

// A bound on exact_prob's distance from Q(a, y), a = df/2, y = x/2, found
// before evaluating it: gamma_core's bound with what is known beforehand
// in place of what the evaluation finds. |ln y| is bounded from y's
// exponent (no logarithm taken), lgamma's error is its distance from
// lgammal (taken as good to 64 of its units); the power series stops
// before GAMMA_MAXTERMS terms (at a <= 16383.5 and y < a + 1 the n-th term
// is below e^(-(n - 1)(n - 2) / (2 (a + n))) of the first), and the terms
// it leaves out are below 1e-16 (a + 2) of the sum (r / (1 - r) < a + 2);
// the continued fraction takes fewer than GAMMA_MAXTERMS steps. So
// exact_prob lies within rel Q + abs of Q: rel for the continued fraction
// (y >= a + 1), whose bound is relative; abs for the sum, whose error is
// absolute on the lower tail (at most 1). That bound needs a prefactor
// above e^-707 (a normal double with its error); below e^-701 the tail and
// its value both lie within 1e-300 of 0 (the continued fraction, at most 1
// here, makes both smaller) or, where y <= a, of 1 (the sum's ratios are
// at most a / (a + 1) and its first term 1/a, so it is below 3). Between
// a and a + 1 the prefactor is about 1/sqrt(2 pi a), far above either.
// So 1e-300 more covers every y.
//
// Unless fine, ln Gamma(a) is bounded without evaluating it (Gamma(a) <=
// a^a from a = 1, and |ln Gamma| < 0.6 below), and lgamma taken as good to
// 32 units of that: a wider bound, asked first because it is cheaper.
bool exact_prob_error(const Search *s, double x, bool fine, double *rel, double *abs)
{
    const double u = UNIT;
    double a = 0.5 * s->df, y = 0.5 * x;
    if (!(y > 0.0) || !(y < HUGE_VAL) || !(a <= 16383.5))
        return false;
    // ln 2 rounded up, so that these are at least |ln y| and |ln a|.
    const double LN2 = 0.6931471805599454;
    int e = exponent_of(y);
    double ly = (e >= 0 ? e + 1.0 : -e) * LN2;
    double lg, lg_error;
    if (fine) {
        fine_constants(s);
        lg = std::fabs(s->lgamma_std);
        lg_error = s->lgamma_std_error;
    } else {
        lg = std::fmax(a * (exponent_of(a) + 1.0) * LN2, 0.6);
        lg_error = 32.0 * u * lg;
    }
    double t = a * ly;
    double err = a * GAMMA_LIBM * u * ly + u * t + 2.0 * u * (t + y + lg) + lg_error;
    if (!(err < 0.001))
        return false;
    double err_pre = 1.01 * err + GAMMA_LIBM * u;
    if (y < a + 1.0) {
        double err_sum = 1.01 * (3.0 * GAMMA_MAXTERMS + 2.0) * u + 1.01 * GAMMA_RELERR * (a + 2.0);
        *rel = 0.0;
        *abs = 1.03 * (err_pre + err_sum + 2.0 * u) + 2.02 * u + 1e-300;
    } else {
        double err_fraction = GAMMA_STEP * u * (GAMMA_MAXTERMS + 1.0) + 2.0 * GAMMA_RELERR;
        *rel = 1.02 * (err_pre + err_fraction + 2.0 * u);
        *abs = 1e-300;
    }
    return true;
}

// Below y = a + 1 (a = df/2, y = x/2), exact_prob(x) from T(x) = Q(a, y)
// itself, with the prefactor's error found at x rather than bounded
// beforehand: exact_prob lies within err of T - (1 - T) k for some k in
// [*k_lo, *k_hi]. exact_prob forms its exponent E = a log(y) - y -
// lgamma(a) in doubles; the same exponent in long double (unit U) is off
// the exact one by at most a 8 U |ln y| (logl), U of the product, U of
// each subtraction's result and 64 U of lgammal's: so exp(E) is the exact
// prefactor times e^delta, delta within those of E less the long double
// exponent. The power series then stops by term N, the least n with
// n (n - 1) / (2 (a + n)) > 37.85 (ln 1e16 with a wide margin for the
// terms' and the test's roundings: term n is at most
// e^(-n (n - 1) / (2 (a + n))) of the first, see exact_prob_error, and
// the sum at least the first), so its sum is within 1.01 (3 N + 2) u +
// 1.01e-16 R of the full one, R a bound on r / (1 - r) = y / (a + n + 1 -
// y) at the stopping term n (see gamma_sum): a + 2, or less where the
// series cannot stop early. It stops at the first n whose term is below
// 1e-16 of the sum; term n is at least the first times (y / (a + n))^n,
// and the sum at most the first over 1 - y / (a + 1), both to within far
// less than 1e-11 as computed. So no n with n ln((a + n) / y) <= L, L =
// ln 1e16 - ln((a + 1) / (a + 1 - y)) less 1e-11, stops; as ln((a + n) /
// y) <= (a + n - y) / y, neither does any n up to the root m of n (a + n -
// y) = L y; then R = y / (a + m + 1 - y). With exp's GAMMA_LIBM u and the
// product's u, the lower tail pre sum is P e^delta (1 + theta), P = 1 - T
// <= 1, |theta| within 1.01 of those; and 1 less it rounds by u of at
// most 1.01. So exact_prob = 1 - P e^delta (1 + theta) (1 + phi) lies
// within 1.01 (e^delta |theta| + 1.01 u) of T - (1 - T) (e^delta - 1).
// At 32767 degrees of freedom err is about 4e-13 and k within 1e-12 of
// its centre, where exact_prob_error allows 3.6e-10 of the tail. False
// above y = a + 1, where the continued fraction's steps are not bounded
// beforehand, and where the prefactor is not a normal double.
bool exact_near_tail(const Search *s, double x, double *k_lo, double *k_hi, double *err)
{
    const double u = UNIT;
    double a = 0.5 * s->df, y = 0.5 * x;
    if (!(y > 0.0) || !(y < a + 1.0) || !(a <= 16383.5))
        return false;
    fine_constants(s);
    double ly = std::log(y);
    double t = a * ly;
    double e = t - y - s->lgamma_std;  // as gamma_core forms it
    if (!(e > -700.0) || !(e < 700.0))
        return false;
    const long double U = wide_unit();
    long double lyl = logl(static_cast<long double>(y));
    long double tl = a * lyl;
    long double lg = s->lgamma_wide;
    long double el = tl - y - lg;
    long double gap = static_cast<long double>(e) - el;
    long double off = 8.0L * U * a * fabsl(lyl) + U * fabsl(tl) +
                      2.0L * U * (fabsl(tl) + y + fabsl(lg)) + 64.0L * U * fabsl(lg) +
                      U * fabsl(gap);
    double delta = static_cast<double>(gap);
    double spread = static_cast<double>(off * 1.01L) + u * std::fabs(delta);
    if (!(spread < 1e-6) || !(std::fabs(delta) < 1e-3))
        return false;
    double lo = std::expm1(delta - spread), hi = std::expm1(delta + spread);
    *k_lo = lo - 8.0 * u * std::fabs(lo) - 1e-300;
    *k_hi = hi + 8.0 * u * std::fabs(hi) + 1e-300;
    double n = std::ceil((77.0 + std::sqrt(77.0 * 77.0 + 4.0 * 75.7 * a)) * 0.5);
    double rest = a + 2.0;
    double L = 36.84 - (std::log((a + 1.0) / (a + 1.0 - y)) + 1e-9);
    if (L > 0.0) {
        // The root, in the form that does not cancel.
        double m = 0.999 * 2.0 * L * y / (std::sqrt((a - y) * (a - y) + 4.0 * L * y) + (a - y));
        // m must lie at or below the root, where n (a + n - y) <= L y.
        assert(m * (a + m - y) <= L * y);
        rest = std::fmin(rest, 1.01 * y / (a + m + 1.0 - y));
    }
    double err_sum = 1.01 * (3.0 * n + 2.0) * u + 1.01 * GAMMA_RELERR * rest;
    double theta = 1.01 * (GAMMA_LIBM * u + err_sum + u);
    *err = 1.01 * (std::exp(delta + spread) * theta + 1.01 * u);
    return true;
}

// -1 where exact_prob(x) < p is proven, 1 where exact_prob(x) > p is, 0
// where neither: from the bounds on T kept by the replay r (T falls, so a
// point above x bounds T(x) below and one under x above), then T's own
// bounds at x where the search has them. exact_prob(x) is at least
// lower (1 - rel) - abs and at most upper (1 + rel) + abs for bounds
// lower <= T(x) <= upper, with 2u of p for the rounding of these. The
// cheaper bound on exact_prob's error is tried first, and last the one
// found at x (exact_near_tail).
int exact_proven(const Replay *r, double x, double p)
{
    const Search *s = static_cast<const Search *>(r->arg);
    double room = 2.0 * UNIT * p;
    bool have = false;
    double lower = 0.0, upper = 0.0;
    // The tightest bounds on T(x) the kept points give, found once for
    // the three levels.
    double kept_lower = -HUGE_VAL, kept_upper = HUGE_VAL;
    for (int i = 0; i < r->count; i++) {
        if (r->x[i] >= x && r->lower[i] > kept_lower)
            kept_lower = r->lower[i];
        if (r->x[i] <= x && r->upper[i] < kept_upper)
            kept_upper = r->upper[i];
    }
    for (int level = 0; level < 3; level++) {
        double above, below;
        if (level < 2) {
            double rel, abs;
            if (!exact_prob_error(s, x, level == 1, &rel, &abs))
                return 0;
            above = (p + room + abs) / (1.0 - rel);
            below = (p - room - abs) / (1.0 + rel);
        } else {
            // exact_prob >= T - k_hi (1 - T) - err > p where T exceeds
            // above, and <= T - k_lo (1 - T) + err < p where T is below
            // below.
            double k_lo, k_hi, err;
            if (!exact_near_tail(s, x, &k_lo, &k_hi, &err))
                return 0;
            above = (p + room + k_hi + err) / (1.0 + k_hi);
            below = (p - room + k_lo - err) / (1.0 + k_lo);
        }
        // Room for the rounding of above and below themselves.
        above *= 1.0 + 4.0 * UNIT;
        below *= 1.0 - 4.0 * UNIT;
        if (kept_lower > above)
            return 1;
        if (kept_upper < below)
            return -1;
        if (!have && r->exact != nullptr)
            have = r->exact(x, r->arg, &lower, &upper);
        if (have && lower > above)
            return 1;
        if (have && upper < below)
            return -1;
    }
    return 0;
}

// Whether exact_prob(x) < p (-1) or not (1), evaluating it only where
// exact_proven leaves it open.
int exact_side(const Replay *r, double x, double p, int df)
{
    int side = exact_proven(r, x, p);
    if (side != 0)
        return side;
    return exact_prob(x, df) < p ? -1 : 1;
}

bool exact_at_least(double x, const void *arg)
{
    const Check *c = static_cast<const Check *>(arg);
    if (x <= 0.0)
        return true;
    if (c->r == nullptr)
        return exact_prob(x, c->df) >= c->p;
    return exact_side(c->r, x, c->p, c->df) > 0;
}

bool exact_at_most(double x, const void *arg)
{
    const Check *c = static_cast<const Check *>(arg);
    int side = c->r != nullptr ? exact_proven(c->r, x, c->p) : 0;
    if (side != 0)
        return side < 0;
    return exact_prob(x, c->df) <= c->p;
}

// What bisect asks of exact_prob where a replay's bounds decide most probes.
struct Proven {
    const Replay *r;
    double p;
    int df;
};

int proven_side(double v, const void *arg)
{
    const Proven *e = static_cast<const Proven *>(arg);
    return exact_side(e->r, v, e->p, e->df);
}

// search(p, df, exact_prob, width), each probe decided by exact_side.
double exact_search(const Replay *r, double p, int df, double width)
{
    Proven e = {r, p, df};
    return bisect(p, df, width, proven_side, &e);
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

double chisq_series_error(double x, int df)
{
    Search s;
    Replay r;
    search_start(&s, &r, df);
    return search_error(x, &s);
}

bool chisq_series_bounds_at(double x0, double x, int df, double level, double *lower,
                            double *upper)
{
    if (df < 1 || df > REPLAY_DFMAX)
        return false;
    Search s;
    Replay r;
    search_start(&s, &r, df);
    if (!std::isnan(x0))
        search_computed(x0, &s, lower, upper);
    s.level = level;
    return search_computed(x, &s, lower, upper);
}

bool chisq_series_ranges(double x0, double level, int df, double range[4], const double *xs,
                         int n, double *lower, double *upper, bool *bounded)
{
    if (df < 1 || df > REPLAY_DFMAX)
        return false;
    Search s;
    Replay r;
    search_start(&s, &r, df);
    s.level = level;
    double lo, hi;
    search_computed(x0, &s, &lo, &hi);
    if (!(r.computed_level == level))
        return false;
    range[0] = r.computed_from;
    range[1] = r.computed_low;
    range[2] = r.computed_high;
    range[3] = r.computed_to;
    for (int i = 0; i < n; i++)
        bounded[i] = search_computed(xs[i], &s, &lower[i], &upper[i]);
    return true;
}

bool chisq_series_bounds(double x0, double x, int df, double *lower, double *upper)
{
    return chisq_series_bounds_at(x0, x, df, NAN, lower, upper);
}

bool chisq_exact_bounded(double x, int df, double *tail, double *rel, double *abs)
{
    if (df < 1 || df > REPLAY_DFMAX)
        return false;
    Search s;
    Replay r;
    search_start(&s, &r, df);
    *tail = exact_prob(x, df);
    return exact_prob_error(&s, x, true, rel, abs);
}

bool chisq_exact_near_tail(double x, int df, double *tail, double *k_lo, double *k_hi,
                           double *err)
{
    if (df < 1 || df > REPLAY_DFMAX)
        return false;
    Search s;
    Replay r;
    search_start(&s, &r, df);
    double rel, abs;
    *tail = exact_prob(x, df);
    return exact_prob_error(&s, x, true, &rel, &abs) && exact_near_tail(&s, x, k_lo, k_hi, err);
}

bool chisq_tail_near(double x0, double x, int df, double *tail, double *bound)
{
    if (df < EXACT_MIN_DF || df > REPLAY_DFMAX || !(x0 > 0.0))
        return false;
    Search s;
    Replay r;
    search_start(&s, &r, df);
    double q, b;
    return exact_keep(&s, x0, &q, &b) && exact_near(&s, x, tail, bound);
}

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

bool chisq_tail_chernoff(double x, int df, double *upper)
{
    return df >= 1 && tail_chernoff(x, df, upper);
}

const double *chisq_logsums(bool even, int n, const double **bounds)
{
    *bounds = logbound(even, n);
    return *bounds != nullptr ? logsum(even, n) : nullptr;
}

double chisq_series(double x, int df)
{
    return series_prob(x, df);
}

double chisq_series_literal(double x, int df)
{
    return series_literal(x, df);
}

double chisq_crit_literal(double p, int df)
{
    if (p <= 0.0)
        return CHISQ_MAX;
    if (p >= 1.0)
        return 0.0;
    double v = search(p, df, series_prob, CHISQ_EPSILON);
    Check c = {nullptr, p, df};
    if (crit_within(v, exact_at_least, exact_at_most, &c))
        return v;
    return search(p, df, exact_prob, FINER * CHISQ_EPSILON);
}

double chisq_crit(double p, int df)
{
    if (p <= 0.0)
        return CHISQ_MAX;
    if (p >= 1.0)
        return 0.0;
    // The error bounds are derived for degrees of freedom 1 to 32767.
    if (df < 1 || df > REPLAY_DFMAX)
        return chisq_crit_literal(p, df);
    // An answer already within the tolerance stays exactly as it was.
    Search s;
    Replay r;
    search_start(&s, &r, df);
    s.level = p;
    replay_root(&r, p, search_guess(p, df), 0.0, CHISQ_MAX, CHISQ_EPSILON);
    double v = replay_bisect(&r, p, 0.0, CHISQ_MAX, df / std::sqrt(p), CHISQ_EPSILON, false);
    Check c = {&r, p, df};
    if (crit_within(v, exact_at_least, exact_at_most, &c))
        return v;
    return exact_search(&r, p, df, FINER * CHISQ_EPSILON);
}

long double chisq_wide_exponent(double a, double y, long double ly, long double lg,
                                long double *err)
{
    return wide_exponent(a, y, ly, lg, err);
}

}  // namespace suite
