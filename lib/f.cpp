// Module f: the F distribution with integer degrees of freedom. f_prob gives
// the upper tail by an exact finite series chosen by the parities of the two
// degrees of freedom, and small tails by the regularised incomplete beta
// function; f_crit inverts it by bisection. t is F with 1 and df.
#include <cassert>
#include <cfloat>
#include <cmath>

#include "numeric.h"

namespace suite {

long CheckEvaluations = 0;

namespace {

const double F_EPSILON = 0.000001;  // bisection tolerance
const double F_MAX = 9999.0;        // top of the first search interval
const double I_PI = 0.3183098861837907;

// The series ends in 1 - p, whose rounding (about 1e-16 times the number
// of terms) swamps a small upper tail: below SMALLTAIL the tail is taken
// from the incomplete beta function instead, unless the series agrees with
// it to TAILRELERR.
const double SMALLTAIL = 1e-3;

// Beyond the first interval a search grows its top by this factor.
const double F_GROW = 16.0;
// A t search beyond the largest F bisects to this relative width.
const double F_RELTOL = 1e-9;

const double BETA_RELERR = 1e-16;
const int BETA_MAXTERMS = 100000;  // far above what 16383.5 needs

// Keeps the mantissa of a scaled term in [0.5, 1).
void rescale(double *m, int *e)
{
    int k;
    *m = std::frexp(*m, &k);
    *e += k;
}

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
double beta_tail(double logr, int df1, int df2, bool *complement = nullptr, double lbeta = NAN)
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

// The upper tail by the finite series of the two parities, renormalising
// the running term at every step: the reference that f_series_prob must
// match bit for bit.
double series_literal(double F, int df1, int df2)
{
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

// The running term of f_series_prob is dm * 2^de, renormalised (by an exact
// power of two) only when dm leaves [2^-128, 2^128]. Where the ratio w lies
// in [2^-300, 2^300] every factor and addend of the two loops lies within
// 2^-320 ... 2^610, so every product and quotient with such a dm stays far
// inside the normal range: each is the literal one's (whose dm is in
// [0.5, 1)) times the same power of two, with the same rounding. Elsewhere
// dm is renormalised at every step, as the literal series does.
const double DM_LOW = 0x1p-128, DM_HIGH = 0x1p128;
const double W_LOW = 0x1p-300, W_HIGH = 0x1p300;
// A term |t| * 2^de with |t| < 2^730 and de below this is under 2^-1075 and
// rounds to +0.0: adding or subtracting it leaves p as it is.
const int DE_NOTHING = -1805;
// An exponent this close to 0 is folded into dm (which then stays in range).
const int DE_FOLD = 120;

// dm * 2^de held with a scale 2^de when that is a normal double, so that a
// term is one multiplication, rounded once as ldexp rounds it.
struct Term {
    double dm;
    int de;
    double scale;  // 2^de, or 0 when de is outside the normal exponents
    bool relaxed;  // whether dm may leave [0.5, 1)
};

void renormalise(Term *t)
{
    int k;
    t->dm = std::frexp(t->dm, &k);
    t->de += k;
    if (t->relaxed && t->de >= -DE_FOLD && t->de <= DE_FOLD && t->dm != 0.0 &&
        std::isfinite(t->dm)) {
        t->dm = std::ldexp(t->dm, t->de);
        t->de = 0;
    }
    t->scale = t->de >= DBL_MIN_EXP - 1 && t->de < DBL_MAX_EXP ? std::ldexp(1.0, t->de) : 0.0;
}

inline void settle(Term *t)
{
    if (!(t->relaxed && t->dm >= DM_LOW && t->dm <= DM_HIGH))
        renormalise(t);
}

// The literal ldexp(v, de) for v a product with this term's dm.
double scaled(double v, const Term &t)
{
    if (t.de == 0)
        return v;
    if (t.scale != 0.0)
        return v * t.scale;
    return std::ldexp(v, t.de);
}

// ---- the rest of a long series, where it cannot move p ----
//
// Far out in the tail every term the series has still to add or take off
// can be too small to move p: each addition then rounds back to p, and p as
// it stands is what the whole series returns. The terms decay or rise by
// known ratios, so from the running term dm 2^de a bound on every later
// term follows (in logarithms):
// - The first loop with an odd df1 adds dm_j y1 / (j - 1) for j = b + 2,
//   b + 4, ..., df2 (y1 = 2w/z); the next term after step j is
//   dm_j z y1 / j, and each term is z (j - 1) / j < 1 of the one before,
//   so the next is the largest. The running term that loop hands on is
//   dm_j z^R prod (k - 1) / (k - 2) over its R remaining steps k; since
//   ((k - 1) / (k - 2))^2 <= (k - 1) / (k - 3) for k >= 4, the product is
//   at most sqrt((df2 - 1) / (j - 1)), with a factor 2 first where j = 1.
// - With an even df1 the first loop takes p to (p + w) z at every step, the
//   same map each time: once it returns p, p stays. Its running term grows
//   by j z / (j - 2) a step, df2 / j z^R over the R steps left.
// - The second loop takes off Z dm_i / (i + c) (Z = 2/z, c = df2 - 2) with
//   dm_i = dm_{i-2} y (i + c) / (i - 2): after step i the next term is
//   Z dm_i y / i, and each is r(i) = y (i + c) / i of the one before. For
//   c <= 0 every ratio is below 1 and the next term is the largest. For
//   c > 0, g(t) = ln(1 + c/t) falls with t, so the log of k ratios from i0
//   is at most H(k) = k ln y + g(i0) + (G(i0 + 2k - 2) - G(i0)) / 2 with
//   G(t) = (t + c) ln(t + c) - t ln t (each later g below its mean over the
//   step before). H is concave in k: at any k0 it lies below its tangent,
//   which bounds it over the steps left; its slope ln y + g(i0 + 2k - 2)
//   is taken good to 1e-9.
// Those bounds hold for the exact recurrences from the doubles the series
// holds (dm, z, y1, y, Z); each of the at most 5 roundings a step makes is
// within 2^-53 of its result (the running term stays normal where w is at
// least W_LOW and 2w(1 + w) is finite), so over 32767 steps every term is
// within a factor 1 + 2^-30 of its bound, plus 2^-1075 where it underflows.
// A term below half the spacing of the doubles just under |p|, at least
// 2^(ilogb(p) - 53), leaves p as it is, either way. The limit is set two
// bits and two nats below that: the bits for those roundings, the nats for
// the logarithms, formed in double from values below 1e7 with a few dozen
// roundings (some 1e-9 in all).
const int REST_MIN_STEPS = 512;     // shorter series are not checked
const double LN2 = 0.6931471805599453;

// The log of the largest product of the first k ratios y (t + c) / t,
// t = i0, i0 + 2, ..., for k from 0 to n - 1.
double rest_rise(double y, double c, double i0, int n)
{
    if (n <= 1 || !(c > 0.0))
        return 0.0;
    double ly = std::log(y);
    auto G = [c](double t) { return (t + c) * std::log(t + c) - t * std::log(t); };
    double last = n - 1.0;
    // Where the ratio falls to 1, t = c y / (1 - y): the top of H.
    double k0 = y < 1.0 ? 1.0 + 0.5 * (c * y / (1.0 - y) - i0) : last;
    k0 = std::fmin(std::fmax(k0, 1.0), last);
    double h = k0 * ly + std::log1p(c / i0) + 0.5 * (G(i0 + 2.0 * k0 - 2.0) - G(i0));
    double slope = ly + std::log1p(c / (i0 + 2.0 * k0 - 2.0));
    double tangent = std::fmax(slope * (last - k0), slope * (1.0 - k0)) + 1e-9 * n;
    return std::fmax(0.0, h + tangent);
}

// What the checks need of a series: its constants, the second loop's as
// they will be formed, and when the next check is due.
struct Rest {
    bool on;
    int df1, df2, a;
    double z, y1, y2, Z;
    int due;  // steps (times 2) from the last check to the next
};

// The log of the limit a term must stay under to leave p as it is; -inf
// where p is not a normal number well above the smallest.
double rest_limit(double p)
{
    if (!(std::fabs(p) >= 0x1p-900) || !std::isfinite(p))
        return -HUGE_VAL;
    return (std::ilogb(p) - 56) * LN2 - 2.0;
}

// Whether the next term, v 2^de, is too large by itself: then no check is
// made (which is always safe), saving its logarithms.
inline bool rest_large(double v, int de, double limit)
{
    return (static_cast<double>(std::ilogb(v)) + de) * LN2 >= limit;
}

// The log of a bound on every term the second loop takes off after its
// step i (i = a before the first), its running term then dm 2^de.
double rest_second(const Rest &r, double dm, int de, int i, double limit)
{
    int n = (r.df1 - i) / 2;
    if (n <= 0)
        return -HUGE_VAL;
    if (rest_large(r.Z * dm * r.y2 / i, de, limit))
        return HUGE_VAL;
    return std::log(r.Z) + std::log(dm) + de * LN2 + std::log(r.y2) - std::log(static_cast<double>(i)) +
           rest_rise(r.y2, r.df2 - 2.0, i + 2.0, n);
}

// The same for the rest of the first loop after its step j (j = b before
// the first) and the whole second loop. With an even df1 the first loop
// adds no terms, and the caller has seen p at its fixed point.
double rest_first(const Rest &r, double dm, int de, int j, double limit)
{
    int left = (r.df2 - j) / 2;
    double ln = std::log(dm) + de * LN2;
    if (left == 0)
        return rest_second(r, dm, de, r.a, limit);
    double next = -HUGE_VAL, grown;
    if (r.a == 1) {
        if (rest_large(dm * r.z * r.y1 / j, de, limit))
            return HUGE_VAL;
        next = ln + std::log(r.z) + std::log(r.y1) - std::log(static_cast<double>(j));
        grown = j == 1 ? LN2 + 0.5 * std::log(0.5 * (r.df2 - 1.0))
                       : 0.5 * std::log((r.df2 - 1.0) / (j - 1.0));
    } else {
        grown = std::log(static_cast<double>(r.df2) / j);
    }
    double carried = ln + left * std::log(r.z) + grown;
    double second = r.df1 > r.a ? std::log(r.Z) + carried + std::log(r.y2) -
                                      std::log(static_cast<double>(r.a)) +
                                      rest_rise(r.y2, r.df2 - 2.0, r.a + 2.0, (r.df1 - r.a) / 2)
                                : -HUGE_VAL;
    return std::fmax(next, second);
}

// The last step of a loop over [from, last] (step 2) before the next
// check: 16 steps after its start, then each time twice as many.
inline int rest_until(Rest *r, int from, int last)
{
    r->due = 2 * r->due + 32;
    long until = from + static_cast<long>(r->due) - 2;
    return until < last ? static_cast<int>(until) : last;
}

void rest_start(Rest *r, double w, double z, double y1, int df1, int df2, int a)
{
    r->on = static_cast<long>(df1) + df2 >= 2 * REST_MIN_STEPS && w >= W_LOW;
    r->df1 = df1;
    r->df2 = df2;
    r->a = a;
    r->z = z;
    r->y1 = y1;
    r->y2 = w * z;
    r->Z = 2.0 / z;
    r->due = 0;
}

// Where f_series_prob stopped early: the loop (1 or 2) and its step, the
// running term then, and the bound (a log) on the terms it left.
struct Stopped {
    int loop, step;
    double dm;
    int de;
    double bound;
};

// The second loop's steps i, i + 2, ... up to until, two at a time while
// the running term stays where settle leaves it alone: the quotients that
// do not depend on it, y k / (i - 2) for both steps, are formed together,
// then the two terms Z dm / k together, and p takes them off one after the
// other. Every value is the scalar loop's: the same operations on the same
// operands, in the same order for each. Returns the first step not taken.
int second_pairs(Term *t, double *sum, double y, double Z, int i, int c, int until, bool skip)
{
    // The literal ldexp of each term, as scaled forms it: a product with
    // the scale 2^de, or with 1 (exact) where de is 0; elsewhere the terms
    // are left to the scalar loop.
    double scale = t->de == 0 ? 1.0 : t->scale;
    if (scale == 0.0)
        return i;
    double p = *sum, dm = t->dm;
    bool nothing = skip && t->de < DE_NOTHING;
    Pair ys = {y, y}, zs = {Z, Z};
    Pair ks = {static_cast<double>(i + c), static_cast<double>(i + 2 + c)};
    Pair below = {i - 2.0, static_cast<double>(i)};
    const Pair four = {4.0, 4.0};
    for (; i + 2 <= until; i += 4) {
        Pair ratio = ys * ks / below;
        double dm1 = ratio[0] * dm;
        if (!(dm1 >= DM_LOW && dm1 <= DM_HIGH))
            break;
        double dm2 = ratio[1] * dm1;
        if (!(dm2 >= DM_LOW && dm2 <= DM_HIGH))
            break;
        Pair dms = {dm1, dm2};
        Pair terms = zs * dms / ks;
        dm = dm2;
        if (!nothing) {
            p = p - terms[0] * scale;
            p = p - terms[1] * scale;
        }
        ks += four;
        below += four;
    }
    *sum = p;
    t->dm = dm;
    return i;
}

// series_literal with the same operations in the same order, less the
// renormalisations that change nothing, the terms that add +0.0, and the
// steps that cannot move p; *stopped, when asked for, tells where it
// stopped (loop 0 where it ran to the end).
double f_series_prob(double F, int df1, int df2, Stopped *stopped = nullptr)
{
    if (stopped)
        stopped->loop = 0;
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
    if (std::isinf(y))
        return 0.0;
    Term t;
    t.dm = std::frexp(d, &t.de);
    t.relaxed = w >= W_LOW && w <= W_HIGH;
    t.scale = t.de >= DBL_MIN_EXP - 1 && t.de < DBL_MAX_EXP ? std::ldexp(1.0, t.de) : 0.0;
    bool skip = t.relaxed;  // whether a term's size bounds hold
    // Long series stop at checks spaced out geometrically (each costs a
    // dozen logarithms) once the rest cannot move p; the steps between
    // checks are the literal ones.
    Rest rest;
    rest_start(&rest, w, z, y, df1, df2, a);
    bool settled = false;
    int j = b + 2;
    while (j <= df2) {
        int until = rest.on ? rest_until(&rest, j, df2) : df2;
        for (; j <= until; j += 2) {
            t.dm = (1.0 + a / (j - 2.0)) * z * t.dm;
            settle(&t);
            if (a == 1 && !(skip && t.de < DE_NOTHING))
                p = p + scaled(t.dm * y / (j - 1.0), t);
            else if (a != 1)
                p = (p + w) * z;
        }
        // With an even df1, p is taken (p + w) z at each step: once that
        // gives p again, it gives p at every step left.
        if (j > df2 || !(a == 1 || (p + w) * z == p))
            continue;
        double limit = rest_limit(p);
        double bound = rest_first(rest, t.dm, t.de, j - 2, limit);
        if (bound < limit) {
            settled = true;
            if (stopped)
                *stopped = {1, j - 2, t.dm, t.de, bound};
            break;
        }
    }
    y = w * z;
    z = 2.0 / z;
    b = df2 - 2;
    rest.due = 0;
    int i = a + 2;
    while (i <= df1 && !settled) {
        int until = rest.on ? rest_until(&rest, i, df1) : df1;
        if (t.relaxed)
            i = second_pairs(&t, &p, y, z, i, b, until, skip);
        for (; i <= until; i += 2) {
            int k = i + b;
            t.dm = y * k / (i - 2.0) * t.dm;
            settle(&t);
            if (!(skip && t.de < DE_NOTHING))
                p = p - scaled(z * t.dm / k, t);
        }
        if (i > df1)
            break;
        double limit = rest_limit(p);
        double bound = rest_second(rest, t.dm, t.de, i - 2, limit);
        if (bound < limit) {
            if (stopped)
                *stopped = {2, i - 2, t.dm, t.de, bound};
            break;
        }
    }
    if (p < 0.0)
        p = 0.0;
    else if (p > 1.0)
        p = 1.0;
    return 1.0 - p;
}

// The search as it always was: bisection on the series (taken as 1 below
// a ratio of 0.000001) over [0, F_MAX], first probe 1/p. Right wherever
// its answer lies inside that interval and the series is good there. Its
// width is |high - low|, as the replay takes it with `absolute`.
double first_search_literal(double p, int df1, int df2)
{
    double low = 0.0, high = F_MAX;
    double f = 1.0 / p;
    while (std::fabs(high - low) > F_EPSILON) {
        double prob = f < F_EPSILON ? 1.0 : f_series_prob(f, df1, df2);
        if (prob < p)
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

// What a search inverts: the first search the series, taken as 1 below a
// ratio of F_EPSILON; the exact searches f_prob itself, in F or in t (whose
// F is t * t); with its error bound and density.
struct FSearch {
    int df1, df2;
    double logfront;  // log of the density's constant factor
    double error;
    bool full;        // f_prob, not the first search's series
    bool squared;     // the variable is t
    // ln B(df2/2, df1/2) and its error for wide_tail, once it is asked for.
    bool wide;
    Wide lbeta, lbeta_error;
    double lbeta_double;  // beta_log's, for beta_tail (NaN: not formed)
    // The last long double tail formed, at held_F, and its bound.
    bool held;
    double held_F;
    Wide held_q, held_bound;
};

// A sample searches the same degrees of freedom thousands of times: the
// constants of the last pair searched are kept, each formed as before (the
// same doubles), the long double ones once they are asked for.
struct PairConstants {
    int df1 = 0, df2 = 0;
    double logfront = 0.0, lbeta = 0.0;
    bool wide = false;
    Wide lbeta_wide = 0.0L, lbeta_error = 0.0L;
};
PairConstants LastPair;

PairConstants &pair_constants(int df1, int df2)
{
    PairConstants &c = LastPair;
    if (c.df1 != df1 || c.df2 != df2) {
        double h1 = 0.5 * df1;
        c.df1 = df1;
        c.df2 = df2;
        // The density's constant sums the same three log-gammas as ln B
        // (in another order: addition commutes exactly).
        c.lbeta = beta_log(df1, df2);
        c.logfront = h1 * std::log(static_cast<double>(df1) / df2) - c.lbeta;
        c.wide = false;
    }
    return c;
}

// ln B(df2/2, df1/2) and its error in long double, for wide_tail.
void search_wide(FSearch *s)
{
    PairConstants &c = pair_constants(s->df1, s->df2);
    if (!c.wide) {
        wide_lbeta(0.5L * s->df2, 0.5L * s->df1, &c.lbeta_wide, &c.lbeta_error);
        c.wide = true;
    }
    s->lbeta = c.lbeta_wide;
    s->lbeta_error = c.lbeta_error;
    s->wide = true;
}

double search_tail(double x, void *arg)
{
    const FSearch *s = static_cast<const FSearch *>(arg);
    double F = s->squared ? x * x : x;
    if (s->full)
        return f_prob(F, s->df1, s->df2);
    return F < F_EPSILON ? 1.0 : f_series_prob(F, s->df1, s->df2);
}

// The incomplete beta form of the tail is far cheaper than the series of a
// few hundred terms and more. Its relative error is the prefactor's: an
// exponent of five parts, each below 6e5 where a degree of freedom is at
// most 32767 (the three log-gammas, a ln x and b ln(1 - x)), each rounded a
// few times, so within about 1e-15 * 6e5 * 10 = 6e-9 of its exact value,
// plus the continued fraction's 1e-16 per step. Where it is formed as
// 1 - (the lower tail) that error is the lower tail's, relative to the lower
// tail: the tail itself can be as small as about 0.08 there, so its bounds
// (search_exact) are taken from the lower tail, with the subtraction's
// rounding. It was measured at below 1e-10 against 32-digit values (the
// tails reference test); this bound is far above both.
const int F_EXACT_MIN_DF = 400;
// With one or two denominator degrees of freedom the tail falls as a power
// of F, Halley's steps converge slowly, and each costs a series: there the
// cheap bounds pay from this many numerator degrees of freedom.
const int F_EXACT_MIN_DF1 = 150;

// The series against the exact tail. Every quantity the two loops form is
// a product of at most 4 roundings per step onto the running term, carried
// over at most (df1 + df2) / 2 steps, so each term is within a relative
// 6 (df1 + df2) / 2 units of the last place (2^-53) of its exact value,
// including the rounding of z; the terms added or taken off sum to at most 1
// each way, and every one of the at most (df1 + df2) / 2 additions rounds by
// at most 2^-53. With the opening term, the clamp and 1 - p the whole stays
// below (4 (df1 + df2) + 16) 2^-53; twice that is the bound used. The
// rounding of w and z is no departure: it is monotone in F. Below F_EPSILON
// the first search takes the tail as exactly 1. f_prob is the series, or
// below SMALLTAIL possibly the incomplete beta value, within F_EXACT_RELERROR
// of a tail below SMALLTAIL plus the series' error.
double search_error(double x, void *arg)
{
    const FSearch *s = static_cast<const FSearch *>(arg);
    double F = s->squared ? x * x : x;
    if (s->full)
        return F > 0.0 ? s->error + 2.0 * F_EXACT_RELERROR * SMALLTAIL : 0.0;
    return F < F_EPSILON ? 0.0 : s->error;
}

// ---- the short series: one or two denominator degrees of freedom ----
//
// With df2 <= 2 the first loop is empty, and a far tighter bound than the
// one above follows from the second loop alone. u is 2^-53; w is the double
// F df1 / df2, and the exact terms below are those of the tail at that w.
// - z = 1/(1 + w) is rounded twice, so within 2 u; y = w z within 3 u of
//   w / (1 + w), and Z = 2 / z within 3 u of 2 (1 + w). Every error is
//   relative and taken to first order: products of at most 200,000 factors
//   1 + u stray from the sum of their parts by less than a part in 1e6.
// - The opening term d is formed with at most 6.5 u (I_PI, z, sqrt(w) or
//   sqrt(w z), a product and a quotient). Step m multiplies the running
//   term by (y k) / (i - 2), y's 3 u and two roundings, and rounds the
//   product: 6 u a step. Term m, Z dm / k, adds Z's 3 u and two roundings:
//   it is within (6 m + 12) u of the exact t_m, relatively.
// - The exact terms fall with m: t_m / t_(m-1) is y (i + df2 - 4) / (i - 2)
//   <= y < 1. With m rising and t_m falling, sum m t_m <= (n + 1) / 2 sum t_m
//   (Chebyshev's sum inequality, n terms), so the terms together are off by
//   at most (3 (n + 1) + 12) u S, where S = sum t_m = p0 - (1 - T) is at most
//   the tail T itself, and at most 1.
// - Every subtraction p - t has a result in [0, 1] (the exact partial sums
//   fall from p0 < 1 to 1 - T), so rounds by at most half a unit of 2^-53:
//   n / 2 u in all. This is the part no bound on the terms can shrink.
// - The opening p0 (an atan, a square root or a product, at most a few
//   roundings of a value below 1) is within 8 u; 1 - p rounds by u / 2 and
//   the clamp only moves p toward the exact one; terms below the smallest
//   double lose less than 2^-1074 each.
// - w is F df1 / df2 rounded twice, 2 u; the tail moves with ln w by at
//   most the density of ln F, below 0.37 for df2 <= 2 (the largest density
//   of ln of a chi-square over its degrees of freedom, 1 or 2, which no
//   independent numerator raises): 1 u covers it.
// In all |series - T| <= ((3 (n + 1) + 12) S 1.0001 + n / 2 + 10) u with n
// the terms the second loop takes off, (df1 - 1) / 2 or (df1 - 2) / 2. At
// df1 = 32767 and S = 1 that is 3.5 n + 22 units, 6.4e-12, a fifth of the
// generic bound; where S is known to be small (a tail of 0.01, say) it
// falls to about n / 2 units.
const int SHORT_DF2 = 2;
double short_error(int df1, double sum)
{
    // First order holds for up to 200,000 factors; a sum is never negative.
    assert(df1 >= 1 && df1 <= 200000 && sum >= 0.0);
    double n = (df1 - (df1 % 2 ? 1 : 2)) / 2;
    double S = sum < 1.0 ? sum : 1.0;
    return ((3.0 * (n + 1.0) + 12.0) * S * 1.0001 + 0.5 * n + 10.0) * 0x1p-53;
}


bool search_exact(double x, void *arg, double *lower, double *upper)
{
    const FSearch *s = static_cast<const FSearch *>(arg);
    double F = s->squared ? x * x : x;
    if (!(F > 0.0) || (!s->full && F < F_EPSILON)) {
        *lower = *upper = 1.0;
        return true;
    }
    bool complement = false;
    double q = beta_tail(std::log(static_cast<double>(s->df2) / s->df1) - std::log(F), s->df1,
                         s->df2, &complement, s->lbeta_double);
    if (!(q >= 0.0 && q <= 1.0))
        return false;
    double error = complement ? F_EXACT_RELERROR * (1.0 - q) + 0x1p-52 : F_EXACT_RELERROR * q;
    *lower = q - error;
    *upper = q + error;
    return true;
}

// wide_tail at F for the search s; the last one is kept, since a midpoint
// asked about by its bounds may then be asked about by short_bounds.
bool search_wide_tail(FSearch *s, double F, Wide *q, Wide *bound)
{
    if (s->held && s->held_F == F) {
        *q = s->held_q;
        *bound = s->held_bound;
        return true;
    }
    if (!s->wide)
        search_wide(s);
    if (!wide_tail(F, s->df1, s->df2, s->lbeta, s->lbeta_error, q, bound))
        return false;
    s->held = true;
    s->held_F = F;
    s->held_q = *q;
    s->held_bound = *bound;
    return true;
}

// search_exact's bounds from the long double form, where those leave a
// midpoint open.
bool search_finer(double x, void *arg, double *lower, double *upper)
{
    FSearch *s = static_cast<FSearch *>(arg);
    double F = s->squared ? x * x : x;
    if (!(F > 0.0) || (!s->full && F < F_EPSILON)) {
        *lower = *upper = 1.0;
        return true;
    }
    Wide q, bound;
    if (!search_wide_tail(s, F, &q, &bound))
        return false;
    *lower = wide_round(fmaxl(q - bound, 0.0L), true);
    *upper = wide_round(fminl(q + bound, 1.0L), false);
    return true;
}

// The cheap bounds with one denominator degree of freedom: the long double
// tail's, which cost about what the double one's do there and are some 1e5
// times narrower, so that brackets are placed closer to the root; the
// double one's where those are not derived.
bool search_exact_short(double x, void *arg, double *lower, double *upper)
{
    return search_finer(x, arg, lower, upper) || search_exact(x, arg, lower, upper);
}

// Bounds on the short series itself (df2 <= 2) at F, not on T: the long
// double tail's bounds widened by short_error with S at most the tail's
// upper bound (the tail at w, which S is below, is within a unit of the
// tail at F). Far narrower than the a priori bound where the tail is
// small, and asked only where a midpoint would otherwise be evaluated.
bool short_bounds(FSearch *s, double F, Wide *lower, Wide *upper)
{
    if (s->df2 > SHORT_DF2 || s->df1 < F_EXACT_MIN_DF1 || !(F > 0.0))
        return false;
    Wide q, bound;
    if (!search_wide_tail(s, F, &q, &bound))
        return false;
    Wide top = fminl(q + bound, 1.0L);
    Wide e = short_error(s->df1, static_cast<double>(top) * (1.0 + 0x1p-50) + 0x1p-52);
    *lower = q - bound - e;
    *upper = q + bound + e;
    return true;
}

// Bounds on f_prob(F) for the short series: the series' own, or where it
// may fall below SMALLTAIL, the incomplete beta value f_prob then weighs it
// against, formed as f_prob forms it. f_prob keeps the series where
// |s - q| <= TAILRELERR q: where every s in the bounds is kept (or none is)
// with a part in a million to spare for that test's roundings, f_prob is
// the series (or q itself).
bool short_prob_bounds(FSearch *s, double F, double *lower, double *upper)
{
    Wide lo, hi;
    if (!short_bounds(s, F, &lo, &hi))
        return false;
    if (lo >= SMALLTAIL) {
        *lower = wide_round(lo, true);
        *upper = wide_round(hi, false);
        return true;
    }
    double q = beta_tail(std::log(static_cast<double>(s->df2) / s->df1) - std::log(F), s->df1,
                         s->df2, nullptr, s->lbeta_double);
    if (!(q >= 0.0 && q <= 1.0))
        return false;
    Wide Q = q, window = TAILRELERR * Q;
    if (hi < SMALLTAIL && lo >= Q - window * (1.0L - 1e-6L) && hi <= Q + window * (1.0L - 1e-6L)) {
        *lower = wide_round(lo, true);
        *upper = wide_round(hi, false);
    } else if (hi < SMALLTAIL &&
               (hi < Q - window * (1.0L + 1e-6L) || lo > Q + window * (1.0L + 1e-6L))) {
        *lower = *upper = q;
    } else {
        *lower = wide_round(fminl(lo, Q), true);
        *upper = wide_round(fmaxl(hi, Q), false);
    }
    return true;
}

// The replay's bounds on the value it would evaluate at x: the first
// search's series (1 below F_EPSILON), or f_prob.
bool search_computed(double x, void *arg, double *lower, double *upper)
{
    FSearch *s = static_cast<FSearch *>(arg);
    double F = s->squared ? x * x : x;
    if (s->full)
        return short_prob_bounds(s, F, lower, upper);
    if (F < F_EPSILON) {
        *lower = *upper = 1.0;
        return true;
    }
    Wide lo, hi;
    if (!short_bounds(s, F, &lo, &hi))
        return false;
    *lower = wide_round(lo, true);
    *upper = wide_round(hi, false);
    return true;
}

double search_density(double x, void *arg, double *bend)
{
    const FSearch *s = static_cast<const FSearch *>(arg);
    double F = s->squared ? x * x : x;
    double h1 = 0.5 * s->df1, h2 = 0.5 * s->df2;
    double ratio = static_cast<double>(s->df1) / s->df2;
    double d = std::exp(s->logfront + (h1 - 1.0) * std::log(F) -
                        (h1 + h2) * std::log1p(F * ratio));
    double slope = (h1 - 1.0) / F - (h1 + h2) * ratio / (1.0 + F * ratio);
    if (!s->squared) {
        *bend = slope;
        return d;
    }
    *bend = 2.0 * x * slope + 1.0 / x;
    return 2.0 * x * d;
}

void search_start(FSearch *s, Replay *r, int df1, int df2, bool full = false,
                  bool squared = false)
{
    s->df1 = df1;
    s->df2 = df2;
    s->full = full;
    s->squared = squared;
    const PairConstants &c = pair_constants(df1, df2);
    s->logfront = c.logfront;
    s->error = f_series_error(df1, df2);
    s->wide = false;
    s->held = false;
    s->lbeta_double = NAN;
    replay_start(r, search_tail, search_error, search_density, s);
    // The density is formed from a few logarithms and log-gammas, each
    // within a few units of its last place, of parts below 1e8: far inside
    // 1e-6 of itself. T is the exact tail at w = F df1 / df2, F = t * t in
    // t, each rounded: x moves by at most 4 units. Below F_EPSILON the
    // first search's tail is 1, flat.
    r->density_error = squared && !full ? -1.0 : 1e-6;
    r->position_error = 4.0 * 0x1p-53;
    r->smooth_from = full ? 0.0 : F_EPSILON;
    if (static_cast<long>(df1) + df2 >= F_EXACT_MIN_DF || (df2 <= 2 && df1 >= F_EXACT_MIN_DF1)) {
        r->exact = search_exact;
        r->finer = search_finer;
        s->lbeta_double = c.lbeta;
    }
    if (df2 <= SHORT_DF2 && df1 >= F_EXACT_MIN_DF1) {
        r->computed = search_computed;
        // (With two, the double bounds measured cheaper.)
        if (df2 == 1) {
            r->exact = search_exact_short;
            r->finer = nullptr;
        }
    }
}

// A starting F for the upper tail p: t's expansion in z for one numerator
// degree of freedom or (swapped) one denominator degree, a closed form for
// two denominator ones, else the cube-root normal approximation.
double search_guess(double p, int df1, int df2)
{
    if (df1 == 1) {
        double t;
        if (df2 == 1) {
            t = 1.0 / std::tan(0.5 * p * 3.141592653589793);
        } else if (df2 == 2) {
            t = std::sqrt(2.0 * (1.0 - p) * (1.0 - p) / (p * (2.0 - p)));
        } else {
            double z = -normal_guess(0.5 * p), z2 = z * z, v = df2;
            t = z + z * (z2 + 1.0) / (4.0 * v) +
                z * ((5.0 * z2 + 16.0) * z2 + 3.0) / (96.0 * v * v) +
                z * (((3.0 * z2 + 19.0) * z2 + 17.0) * z2 - 15.0) / (384.0 * v * v * v);
        }
        return t * t;
    }
    // With two denominator degrees of freedom the tail is 1 - (1 + 1/w)^(-df1/2)
    // (w = F df1 / 2), which inverts in closed form; with one, F is 1 over
    // an F with the degrees of freedom swapped, whose upper tail is 1 - p:
    // t's expansion again. Far better starts than the cube root where the
    // tail falls as a power of F.
    double g = 0.0;
    if (df2 == 2)
        g = 2.0 / (df1 * std::expm1(-2.0 / df1 * std::log1p(-p)));
    else if (df2 == 1)
        g = 1.0 / search_guess(1.0 - p, 1, df1);
    if (g > 0.0 && g < HUGE_VAL)
        return g;
    double z = -normal_guess(p);
    double a = 2.0 / (9.0 * df1), b = 2.0 / (9.0 * df2);
    double qa = (1.0 - b) * (1.0 - b) - z * z * b;
    double qb = -2.0 * (1.0 - a) * (1.0 - b);
    double qc = (1.0 - a) * (1.0 - a) - z * z * a;
    double disc = qb * qb - 4.0 * qa * qc;
    if (!(qa > 0.0) || !(disc >= 0.0))
        return 1.0;
    double y = (-qb + (z >= 0.0 ? 1.0 : -1.0) * std::sqrt(disc)) / (2.0 * qa);
    return y > 0.0 ? y * y * y : 1.0;
}

// first_search_literal's answer from the replay: r keeps what was evaluated.
double first_search(Replay *r, double p)
{
    const FSearch *s = static_cast<const FSearch *>(r->arg);
    replay_root(r, p, search_guess(p, s->df1, s->df2), 0.0, F_MAX, F_EPSILON);
    return replay_bisect(r, p, 0.0, F_MAX, 1.0 / p, F_EPSILON, true);
}

// Where f_prob(x) is the incomplete beta value, the series is below
// SMALLTAIL and the exact tail T below SMALLTAIL plus the series' error;
// the beta value is within F_EXACT_RELERROR of T, so within this of it
// wherever T is below 2 SMALLTAIL (with room for the rounding of a level
// moved by it).
const double BETA_SLACK = 2.02 * F_EXACT_RELERROR * SMALLTAIL;

// Whether f_prob(x) >= level (above) or f_prob(x) < level (below) is proven
// by what the first search r knows of the exact tail T: its points, or the
// cheap bounds at x. r's bounds hold for the series: at or above a level of
// SMALLTAIL, T - error >= level makes the series at least SMALLTAIL, so it
// is f_prob; below 2 SMALLTAIL, T + error < level makes f_prob, either
// form, below level. Elsewhere the level is moved by BETA_SLACK. Below
// F_EPSILON the first search takes the tail as 1, not f_prob, and nothing
// is proven.
bool provable(const Replay *r, double x)
{
    const FSearch *s = static_cast<const FSearch *>(r->arg);
    return x >= F_EPSILON && s->df1 >= 1 && s->df2 >= 1;
}

bool proven_above(Replay *r, double x, double level)
{
    return provable(r, x) &&
           replay_prove(r, x, level >= SMALLTAIL ? level : level + BETA_SLACK) > 0;
}

bool proven_below(Replay *r, double x, double level)
{
    return provable(r, x) &&
           replay_prove(r, x, level >= 2.0 * SMALLTAIL ? level : level - BETA_SLACK) < 0;
}

// Whether f_prob(x) >= p, decided by the bounds where they prove it either
// way, else by evaluating f_prob.
bool prob_at_least(Replay *r, double x, double p)
{
    FSearch *s = static_cast<FSearch *>(r->arg);
    if (proven_above(r, x, p))
        return true;
    if (proven_below(r, x, p))
        return false;
    double lower, upper;
    if (short_prob_bounds(s, x, &lower, &upper)) {
        if (lower >= p)
            return true;
        if (upper < p)
            return false;
    }
    CheckEvaluations++;
    return f_prob(x, s->df1, s->df2) >= p;
}

// Whether f_prob(x) <= p: below p proves it, at least the next double
// above p disproves it.
bool prob_at_most(Replay *r, double x, double p)
{
    FSearch *s = static_cast<FSearch *>(r->arg);
    if (proven_below(r, x, p))
        return true;
    if (proven_above(r, x, std::nextafter(p, HUGE_VAL)))
        return false;
    double lower, upper;
    if (short_prob_bounds(s, x, &lower, &upper)) {
        if (upper <= p)
            return true;
        if (lower > p)
            return false;
    }
    CheckEvaluations++;
    return f_prob(x, s->df1, s->df2) <= p;
}

// What crit_within asks of f_prob, at F or (where squared) at t^2 for a
// t: evaluated, or where r is not null decided from what the search
// evaluated where that is proven.
struct FCheck {
    Replay *r;
    double p;
    int df1, df2;
    bool squared;
};

bool check_at_least(double x, const void *arg)
{
    const FCheck *c = static_cast<const FCheck *>(arg);
    double F = c->squared ? x * x : x;
    return c->r != nullptr ? prob_at_least(c->r, F, c->p) : f_prob(F, c->df1, c->df2) >= c->p;
}

bool check_at_most(double x, const void *arg)
{
    const FCheck *c = static_cast<const FCheck *>(arg);
    double F = c->squared ? x * x : x;
    return c->r != nullptr ? prob_at_most(c->r, F, c->p) : f_prob(F, c->df1, c->df2) <= c->p;
}

// Whether the exact answer lies within the tolerance of v (F, or t where
// squared), decided by r where it is not null.
bool within(double v, double p, int df1, int df2, Replay *r, bool squared)
{
    FCheck c = {r, p, df1, df2, squared};
    return crit_within(v, check_at_least, check_at_most, &c);
}

// Bisection on f_prob over [low, high], first probe f, to a fraction of
// the tolerance of the answer; the midpoint is formed so that it cannot
// overflow. Each midpoint is decided by the replay r, or where r is null by
// evaluating f_prob there.
double f_bisect(double p, int df1, int df2, double low, double high, double f, Replay *r)
{
    while (high - low > FINER * crit_tolerance(low)) {
        if (r != nullptr ? replay_decide(r, f, p) < 0 : f_prob(f, df1, df2) < p)
            high = f;
        else
            low = f;
        f = low * 0.5 + high * 0.5;
        if (f == low || f == high)
            break;
    }
    return f;
}

// Whether f_prob(x) >= p, decided by the replay r of f_prob where that is
// proven, else (or where r is null) by evaluating f_prob.
bool at_least(Replay *r, double x, double p, int df1, int df2)
{
    int side = r != nullptr ? replay_prove(r, x, p) : 0;
    if (side != 0)
        return side > 0;
    return f_prob(x, df1, df2) >= p;
}

// The top of exact_search's interval: grown by F_GROW until the tail there
// is below p; false with *high the largest double where even that is not.
bool exact_top(double p, int df1, int df2, double *low, double *high, Replay *r)
{
    *low = 0.0;
    *high = F_MAX;
    while (at_least(r, *high, p, df1, df2)) {
        *low = *high;
        if (*high >= DBL_MAX / F_GROW) {
            *high = DBL_MAX;
            return !at_least(r, *high, p, df1, df2);
        }
        *high *= F_GROW;
    }
    return true;
}

// The critical F by f_prob. An answer beyond the largest double is given
// as the largest double.
double exact_search_literal(double p, int df1, int df2)
{
    double low, high;
    if (!exact_top(p, df1, df2, &low, &high, nullptr))
        return DBL_MAX;
    return f_bisect(p, df1, df2, low, high, low * 0.5 + high * 0.5, nullptr);
}

// exact_search_literal's answer from a replay, starting from a guess.
double exact_search(double p, int df1, int df2, double guess)
{
    FSearch s;
    Replay r;
    search_start(&s, &r, df1, df2, true);
    double low, high;
    if (!exact_top(p, df1, df2, &low, &high, &r))
        return DBL_MAX;
    double width = FINER * crit_tolerance(guess > low ? guess : low);
    replay_root(&r, p, guess, low, high, width);
    return f_bisect(p, df1, df2, low, high, low * 0.5 + high * 0.5, &r);
}

// t where the first search was out: the exact search, then t itself; each
// replayed from the guess unless literal.
double t_crit_beyond(double p, int df, bool literal, double guess)
{
    double t;
    double F = literal ? exact_search_literal(p, 1, df) : exact_search(p, 1, df, guess);
    if (F < DBL_MAX) {
        // F is within its tolerance; the square root can stretch that
        // (by 1 / (2t)), so t is searched for again around it.
        double low = std::sqrt(std::fmax(0.0, F - 2.0 * crit_tolerance(F)));
        double high = std::sqrt(F + 2.0 * crit_tolerance(F));
        t = std::sqrt(F);
        FSearch s;
        Replay r;
        if (!literal) {
            search_start(&s, &r, 1, df, true, true);
            replay_root(&r, p, t, low, high, FINER * crit_tolerance(low));
        }
        // f_bisect's loop on t, but with the midpoint (high + low) * 0.5,
        // which cannot overflow here and rounds as the answers always have.
        while (high - low > FINER * crit_tolerance(low)) {
            if (literal ? f_prob(t * t, 1, df) < p : replay_decide(&r, t, p) < 0)
                high = t;
            else
                low = t;
            t = (high + low) * 0.5;
            if (t == low || t == high)
                break;
        }
        return t;
    }
    // F beyond the largest double, t perhaps not: search t itself, with
    // the tail taken from the logarithm of t's ratio df / t^2.
    double low = std::sqrt(DBL_MAX), high = DBL_MAX;
    double logdf = std::log(static_cast<double>(df));
    if (beta_tail(logdf - 2.0 * std::log(high), 1, df) >= p)
        return DBL_MAX;
    t = low * 0.5 + high * 0.5;
    // Near the largest double: the width is relative, and the tail comes
    // from the logarithm of the ratio, never from t squared.
    while (high - low > F_RELTOL * low) {
        if (beta_tail(logdf - 2.0 * std::log(t), 1, df) < p)
            high = t;
        else
            low = t;
        t = low * 0.5 + high * 0.5;
        if (t == low || t == high)
            break;
    }
    return t;
}

}  // namespace

double f_prob(double F, int df1, int df2)
{
    if (!(F > 0.0) || df1 < 1 || df2 < 1)
        return 1.0;
    double s = f_series_prob(F, df1, df2);
    if (s >= SMALLTAIL)
        return s;
    double q = beta_tail(std::log(static_cast<double>(df2) / df1) - std::log(F), df1, df2);
    return std::fabs(s - q) <= TAILRELERR * q ? s : q;
}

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

double f_series_error(int df1, int df2)
{
    if (df2 <= SHORT_DF2 && df1 >= 1 && df2 >= 1)
        return short_error(df1, 1.0);
    return (8.0 * (static_cast<double>(df1) + df2) + 32.0) * 0x1p-53;
}

bool f_series_bounds(double F, int df1, int df2, double *lower, double *upper)
{
    FSearch s{};
    s.df1 = df1;
    s.df2 = df2;
    s.lbeta_double = NAN;
    Wide lo, hi;
    if (df1 < 1 || df2 < 1 || !short_bounds(&s, F, &lo, &hi))
        return false;
    *lower = wide_round(lo, true);
    *upper = wide_round(hi, false);
    return true;
}

double f_series(double F, int df1, int df2)
{
    return f_series_prob(F, df1, df2);
}

double f_series_literal(double F, int df1, int df2)
{
    return series_literal(F, df1, df2);
}

bool f_series_rest(double F, int df1, int df2, double *bound, double *largest)
{
    Stopped at;
    if (!(F > 0.0) || df1 < 1 || df2 < 1)
        return false;
    f_series_prob(F, df1, df2, &at);
    if (at.loop == 0)
        return false;
    // The rest of the loops as series_literal runs them, from where the
    // series stopped: the log of each term it would have added or taken off.
    int a = df1 % 2 ? 1 : 2;
    double w = F * df1 / df2;
    double z = 1.0 / (1.0 + w);
    double y1 = 2.0 * w / z;
    double dm = at.dm;
    int de = at.de;
    double most = -HUGE_VAL;
    int from = a;
    if (at.loop == 1) {
        for (int j = at.step + 2; j <= df2; j += 2) {
            dm = (1.0 + a / (j - 2.0)) * z * dm;
            rescale(&dm, &de);
            if (a == 1)
                most = std::fmax(most, std::log(dm * y1 / (j - 1.0)) + de * LN2);
        }
    } else {
        from = at.step;
    }
    double y = w * z, Z = 2.0 / z;
    for (int i = from + 2; i <= df1; i += 2) {
        int j = i + df2 - 2;
        dm = y * j / (i - 2.0) * dm;
        rescale(&dm, &de);
        most = std::fmax(most, std::log(Z * dm / j) + de * LN2);
    }
    *bound = at.bound;
    *largest = most;
    return true;
}

double f_crit_literal(double p, int df1, int df2)
{
    if (p <= 0.0 || p >= 1.0)
        return 0.0;
    double f = first_search_literal(p, df1, df2);
    if (within(f, p, df1, df2, nullptr, false))
        return f;
    return exact_search_literal(p, df1, df2);
}

double f_crit(double p, int df1, int df2)
{
    if (p <= 0.0 || p >= 1.0)
        return 0.0;
    // The error bounds are derived for degrees of freedom 1 to 32767.
    if (df1 < 1 || df2 < 1 || df1 > REPLAY_DFMAX || df2 > REPLAY_DFMAX)
        return f_crit_literal(p, df1, df2);
    // An answer already within the tolerance stays exactly as it was.
    FSearch s;
    Replay r;
    search_start(&s, &r, df1, df2);
    double f = first_search(&r, p);
    if (within(f, p, df1, df2, &r, false))
        return f;
    return exact_search(p, df1, df2, f);
}

double t_crit_literal(double p, int df)
{
    if (p <= 0.0 || p >= 1.0)
        return 0.0;
    double t = std::sqrt(first_search_literal(p, 1, df));
    if (within(t, p, 1, df, nullptr, true))
        return t;
    return t_crit_beyond(p, df, true, 0.0);
}

double t_crit(double p, int df)
{
    if (p <= 0.0 || p >= 1.0)
        return 0.0;
    if (df < 1 || df > REPLAY_DFMAX)
        return t_crit_literal(p, df);
    FSearch s;
    Replay r;
    search_start(&s, &r, 1, df);
    double t = std::sqrt(first_search(&r, p));
    if (within(t, p, 1, df, &r, true))
        return t;
    return t_crit_beyond(p, df, false, t * t);
}

double f_wide_round(long double v, bool down)
{
    return wide_round(v, down);
}

double f_short_error(int df1, double sum)
{
    return short_error(df1, sum);
}

}  // namespace suite
