// Module f: the F distribution with integer degrees of freedom. f_prob gives
// the upper tail by the finite series (fseries.cpp), and small tails by the
// regularised incomplete beta function (beta.cpp); f_crit finds the
// series' critical value by a replayed bisection over the search state
// kept here, checks it against f_prob and searches that where it is out.
#include <cfloat>
#include <cmath>

#include "fsearch.h"

namespace suite {

long CheckEvaluations = 0;

namespace fdist {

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

void search_start(FSearch *s, Replay *r, int df1, int df2, bool full, bool squared)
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

}  // namespace fdist

using namespace fdist;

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

}  // namespace suite
