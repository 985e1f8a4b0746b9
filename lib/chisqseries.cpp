// Module chisqseries: the series of ACM Algorithm 299 behind chisq_prob,
// as written and in its fast form, which reads its running sums of
// logarithms from tables built once per parity and skips terms that cannot
// count; the tables also keep each sum's error from the roundings that
// happened, for the bounds on the computed series.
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

const double LOG_SQRT_PI = 0.5723649429247001;  // ln Gamma(1/2), where odd df's log sums start
const double I_SQRT_PI = 0.5641895835477563;    // 1/Gamma(1/2), in odd df's first direct term

double ex(double t)
{
    return t < -BIGX ? 0.0 : std::exp(t);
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
const int LOGBLOCK = 64;  // 64 entries read as two numbers, for 2/64 more memory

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

const double *logslips(bool even, int n)
{
    const std::vector<double> &d = Logslip[even ? 0 : 1];
    return static_cast<int>(d.size()) < n ? nullptr : d.data();
}

bool have_shifts(bool even, int n)
{
    return static_cast<int>(Logshift[even ? 0 : 1].size()) >= n;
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
// The terms of n that can count: every one before *first and from *end on
// adds exactly 0.
const double LOGSKIP_MARGIN = 1.0;  // far above LOG_EXPONENT_ERROR, a whole e of room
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

}  // namespace chisq

using namespace chisq;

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

}  // namespace suite
