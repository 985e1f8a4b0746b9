// Module f: the F distribution with integer degrees of freedom. f_prob gives
// the upper tail by an exact finite series chosen by the parities of the two
// degrees of freedom, and small tails by the regularised incomplete beta
// function; f_crit inverts it by bisection. t is F with 1 and df.
#include <cfloat>
#include <cmath>

#include "suite.h"

namespace suite {

namespace {

const double F_EPSILON = 0.000001;  // bisection tolerance
const double F_MAX = 9999.0;        // top of the first search interval
const double I_PI = 0.3183098861837907;

// The series ends in 1 - p, whose rounding (about 1e-16 times the number
// of terms) swamps a small upper tail: below SMALLTAIL the tail is taken
// from the incomplete beta function instead, unless the series agrees with
// it to TAILRELERR, so that tails already right keep their exact value.
const double SMALLTAIL = 1e-3;
const double TAILRELERR = 1e-10;

// Beyond the first interval a search grows its top by this factor.
const double F_GROW = 16.0;
// A t search beyond the largest F bisects to this relative width.
const double F_RELTOL = 1e-9;
// A search made again, where the first one was out, goes this much finer,
// so that its answer prints as the exact one rounds.
const double FINER = 0.001;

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

// Upper tail of F with df1 and df2 degrees of freedom, given the logarithm
// of r = df2 / (df1 F) rather than F, so that ratios beyond the largest
// double (huge t squared) can be asked for. It is I_x(df2/2, df1/2) with
// x = r / (1 + r); the prefactor is formed in logarithms so that it
// underflows only with the tail.
double beta_tail(double logr, int df1, int df2)
{
    double a = 0.5 * df2, b = 0.5 * df1;
    double r = std::exp(logr);
    double logx = logr - std::log1p(r), log1mx = -std::log1p(r);
    double x = r / (1.0 + r);
    double lbeta = std::lgamma(a) + std::lgamma(b) - std::lgamma(a + b);
    double front = std::exp(a * logx + b * log1mx - lbeta);
    if (x < (a + 1.0) / (a + b + 2.0))
        return front * beta_fraction(a, b, x) / a;
    return 1.0 - front * beta_fraction(b, a, 1.0 / (1.0 + r)) / b;
}

// The upper tail by the finite series of the two parities, renormalising
// the running term at every step: the reference that series_prob must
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

// The running term of series_prob is dm * 2^de, renormalised (by an exact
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

// series_literal with the same operations in the same order, less the
// renormalisations that change nothing and the terms that add +0.0.
double series_prob(double F, int df1, int df2)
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
    if (std::isinf(y))
        return 0.0;
    Term t;
    t.dm = std::frexp(d, &t.de);
    t.relaxed = w >= W_LOW && w <= W_HIGH;
    t.scale = t.de >= DBL_MIN_EXP - 1 && t.de < DBL_MAX_EXP ? std::ldexp(1.0, t.de) : 0.0;
    bool skip = t.relaxed;  // whether a term's size bounds hold
    for (int j = b + 2; j <= df2; j += 2) {
        t.dm = (1.0 + a / (j - 2.0)) * z * t.dm;
        settle(&t);
        if (a == 1 && !(skip && t.de < DE_NOTHING))
            p = p + scaled(t.dm * y / (j - 1.0), t);
        else if (a != 1)
            p = (p + w) * z;
    }
    y = w * z;
    z = 2.0 / z;
    b = df2 - 2;
    for (int i = a + 2; i <= df1; i += 2) {
        int j = i + b;
        t.dm = y * j / (i - 2.0) * t.dm;
        settle(&t);
        if (!(skip && t.de < DE_NOTHING))
            p = p - scaled(z * t.dm / j, t);
    }
    if (p < 0.0)
        p = 0.0;
    else if (p > 1.0)
        p = 1.0;
    return 1.0 - p;
}

// The search as it always was: bisection on the series (taken as 1 below
// a ratio of 0.000001) over [0, F_MAX], first probe 1/p. Right wherever
// its answer lies inside that interval and the series is good there.
double first_search_literal(double p, int df1, int df2)
{
    double low = 0.0, high = F_MAX;
    double f = 1.0 / p;
    while (std::fabs(high - low) > F_EPSILON) {
        double prob = f < F_EPSILON ? 1.0 : series_prob(f, df1, df2);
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
struct Search {
    int df1, df2;
    double logfront;  // log of the density's constant factor
    double error;
    bool full;        // f_prob, not the first search's series
    bool squared;     // the variable is t
};

double search_tail(double x, const void *arg)
{
    const Search *s = static_cast<const Search *>(arg);
    double F = s->squared ? x * x : x;
    if (s->full)
        return f_prob(F, s->df1, s->df2);
    return F < F_EPSILON ? 1.0 : series_prob(F, s->df1, s->df2);
}

// The incomplete beta form of the tail is far cheaper than the series of a
// few hundred terms and more. Its relative error is the prefactor's: an
// exponent of five parts, each below 6e5 where a degree of freedom is at
// most 32767 (the three log-gammas, a ln x and b ln(1 - x)), each rounded a
// few times, so within about 1e-15 * 6e5 * 10 = 6e-9 of its exact value,
// plus the continued fraction's 1e-16 per step; where it is formed as
// 1 - (the lower tail) that error is the lower tail's and the tail is above
// one half. It was measured at below 1e-10 against 32-digit values (the
// tails reference test); this bound is far above both.
const int EXACT_MIN_DF = 400;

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
double search_error(double x, const void *arg)
{
    const Search *s = static_cast<const Search *>(arg);
    double F = s->squared ? x * x : x;
    if (s->full)
        return F > 0.0 ? s->error + 2.0 * F_EXACT_RELERROR * SMALLTAIL : 0.0;
    return F < F_EPSILON ? 0.0 : s->error;
}


bool search_exact(double x, const void *arg, double *lower, double *upper)
{
    const Search *s = static_cast<const Search *>(arg);
    double F = s->squared ? x * x : x;
    if (!(F > 0.0) || (!s->full && F < F_EPSILON)) {
        *lower = *upper = 1.0;
        return true;
    }
    double q = f_tail_exact(F, s->df1, s->df2);
    if (!(q >= 0.0 && q <= 1.0))
        return false;
    *lower = q - F_EXACT_RELERROR * q;
    *upper = q + F_EXACT_RELERROR * q;
    return true;
}

double search_density(double x, const void *arg, double *bend)
{
    const Search *s = static_cast<const Search *>(arg);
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

void search_start(Search *s, Replay *r, int df1, int df2, bool full = false,
                  bool squared = false)
{
    s->df1 = df1;
    s->df2 = df2;
    s->full = full;
    s->squared = squared;
    double h1 = 0.5 * df1, h2 = 0.5 * df2;
    s->logfront = h1 * std::log(static_cast<double>(df1) / df2) -
                  (std::lgamma(h1) + std::lgamma(h2) - std::lgamma(h1 + h2));
    s->error = f_series_error(df1, df2);
    replay_start(r, search_tail, search_error, search_density, s);
    if (static_cast<long>(df1) + df2 >= EXACT_MIN_DF)
        r->exact = search_exact;
}

// A starting F for the upper tail p: t's expansion in z for one numerator
// degree of freedom, else the cube-root normal approximation.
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
    const Search *s = static_cast<const Search *>(r->arg);
    replay_root(r, p, search_guess(p, s->df1, s->df2), 0.0, F_MAX, F_EPSILON);
    return replay_bisect(r, p, 0.0, F_MAX, 1.0 / p, F_EPSILON, true);
}

// Whether f_prob(x) >= p, decided from the evaluated series where that is
// proven: above SMALLTAIL f_prob is the series itself.
bool prob_at_least(const Replay *r, double x, double p)
{
    const Search *s = static_cast<const Search *>(r->arg);
    if (x >= F_EPSILON && p >= SMALLTAIL && s->df1 >= 1 && s->df2 >= 1 &&
        replay_side(r, x, p) > 0)
        return true;
    return f_prob(x, s->df1, s->df2) >= p;
}

// Whether f_prob(x) <= p, likewise. Where the series is below SMALLTAIL,
// f_prob may be the incomplete beta value instead; the exact tail there is
// below SMALLTAIL plus the series' error, and the beta value is far closer
// to it than a factor of 2, so it is below any p of at least 2 SMALLTAIL.
bool prob_at_most(const Replay *r, double x, double p)
{
    const Search *s = static_cast<const Search *>(r->arg);
    if (x >= F_EPSILON && p >= 2.0 * SMALLTAIL && s->df1 >= 1 && s->df2 >= 1 &&
        replay_side(r, x, p) < 0)
        return true;
    return f_prob(x, s->df1, s->df2) <= p;
}

// Whether the exact answer lies within the tolerance of F.
bool within(double F, double p, int df1, int df2)
{
    if (!(F < DBL_MAX))
        return false;
    double tol = crit_tolerance(F);
    return f_prob(F - tol, df1, df2) >= p && f_prob(F + tol, df1, df2) <= p;
}

// within, decided from what the search evaluated where that is proven.
bool within_known(const Replay *r, double F, double p)
{
    if (!(F < DBL_MAX))
        return false;
    double tol = crit_tolerance(F);
    return prob_at_least(r, F - tol, p) && prob_at_most(r, F + tol, p);
}

// Bisection on f_prob over [low, high], first probe f, to a fraction of
// the tolerance of the answer; the midpoint is formed so that it cannot
// overflow. Each midpoint is decided by the replay r, or where r is null by
// evaluating f_prob there.
double bisect(double p, int df1, int df2, double low, double high, double f, Replay *r)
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

// The top of exact_search's interval: grown by F_GROW until the tail there
// is below p; false with *high the largest double where even that is not.
bool exact_top(double p, int df1, int df2, double *low, double *high)
{
    *low = 0.0;
    *high = F_MAX;
    while (f_prob(*high, df1, df2) >= p) {
        *low = *high;
        if (*high >= DBL_MAX / F_GROW) {
            *high = DBL_MAX;
            return f_prob(*high, df1, df2) < p;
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
    if (!exact_top(p, df1, df2, &low, &high))
        return DBL_MAX;
    return bisect(p, df1, df2, low, high, low * 0.5 + high * 0.5, nullptr);
}

// exact_search_literal's answer from a replay, starting from a guess.
double exact_search(double p, int df1, int df2, double guess)
{
    double low, high;
    if (!exact_top(p, df1, df2, &low, &high))
        return DBL_MAX;
    Search s;
    Replay r;
    search_start(&s, &r, df1, df2, true);
    double width = FINER * crit_tolerance(guess > low ? guess : low);
    replay_root(&r, p, guess, low, high, width);
    return bisect(p, df1, df2, low, high, low * 0.5 + high * 0.5, &r);
}

}  // namespace

double f_prob(double F, int df1, int df2)
{
    if (!(F > 0.0) || df1 < 1 || df2 < 1)
        return 1.0;
    double s = series_prob(F, df1, df2);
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

double f_series_error(int df1, int df2)
{
    return (8.0 * (static_cast<double>(df1) + df2) + 32.0) * 0x1p-53;
}

double f_series(double F, int df1, int df2)
{
    return series_prob(F, df1, df2);
}

double f_series_literal(double F, int df1, int df2)
{
    return series_literal(F, df1, df2);
}

namespace {
double t_crit_beyond(double p, int df, bool literal, double guess);
}

double f_crit_literal(double p, int df1, int df2)
{
    if (p <= 0.0 || p >= 1.0)
        return 0.0;
    double f = first_search_literal(p, df1, df2);
    if (within(f, p, df1, df2))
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
    Search s;
    Replay r;
    search_start(&s, &r, df1, df2);
    double f = first_search(&r, p);
    if (within_known(&r, f, p))
        return f;
    return exact_search(p, df1, df2, f);
}

double t_crit_literal(double p, int df)
{
    if (p <= 0.0 || p >= 1.0)
        return 0.0;
    double t = std::sqrt(first_search_literal(p, 1, df));
    double tol = crit_tolerance(t);
    if (t < DBL_MAX && f_prob((t - tol) * (t - tol), 1, df) >= p &&
        f_prob((t + tol) * (t + tol), 1, df) <= p)
        return t;
    return t_crit_beyond(p, df, true, 0.0);
}

double t_crit(double p, int df)
{
    if (p <= 0.0 || p >= 1.0)
        return 0.0;
    if (df < 1 || df > REPLAY_DFMAX)
        return t_crit_literal(p, df);
    Search s;
    Replay r;
    search_start(&s, &r, 1, df);
    double t = std::sqrt(first_search(&r, p));
    double tol = crit_tolerance(t);
    if (t < DBL_MAX && prob_at_least(&r, (t - tol) * (t - tol), p) &&
        prob_at_most(&r, (t + tol) * (t + tol), p))
        return t;
    return t_crit_beyond(p, df, false, t * t);
}

namespace {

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
        Search s;
        Replay r;
        if (!literal) {
            search_start(&s, &r, 1, df, true, true);
            replay_root(&r, p, t, low, high, FINER * crit_tolerance(low));
        }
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

}  // namespace suite
