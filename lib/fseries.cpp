// Module fseries: the exact finite series of the F upper tail, chosen by
// the parities of the two degrees of freedom, as written and in its fast
// form, which carries its running term as a mantissa and an exponent and
// stops where the terms left cannot move the sum.
#include <cassert>
#include <cfloat>
#include <cmath>

#include "fsearch.h"

namespace suite {
namespace fdist {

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
double f_series_prob(double F, int df1, int df2, Stopped *stopped)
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

}  // namespace fdist

using namespace fdist;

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

}  // namespace suite
