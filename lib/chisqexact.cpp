// Module chisqexact: the exact tail Q(df/2, x/2) that a search's answer is
// checked against, bounds on it (Chernoff's, the incomplete gamma
// function's, carried from nearby points of earlier searches), bounds on
// its computed value's error, and the check and the search that decide
// each side from those bounds before evaluating it.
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

// Q(df/2, x/2): the tail with no term dropped.
double exact_prob(double x, int df)
{
    return gamma_upper(0.5 * df, 0.5 * x);
}

// T near the point its bounds were last kept at, and at x, kept there.
// The last answer is kept: the replay and the computed series' bounds ask
// at the same midpoint in turn.
bool exact_near(NearExact *n, double x, double *q, double *bound)
{
    if (x == n->x && n->exact.x0 == n->from) {
        *q = n->q;
        *bound = n->bound;
        return true;
    }
    if (!carry(n->exact, x, q, bound))
        return false;
    n->x = x;
    n->from = n->exact.x0;
    n->q = *q;
    n->bound = *bound;
    return true;
}

bool exact_keep(Search *s, double x, double *q, double *bound)
{
    s->near.x = NAN;
    fine_constants(s);
    return keep_wide(&s->near.exact, 0.5 * s->k.df, s->k.lgamma_wide, 0.5 * x, true, q, bound);
}

// The incomplete gamma function's kept points of earlier searches at the
// same degrees of freedom, by buckets of x a quarter wide (one point a
// bucket, the first found; a slot of another bucket or df is taken over):
// a sample searches thousands of draws whose roots lie closer than carry
// reaches, and each then starts from a point it already has. Only the
// bounds' cost depends on them, never a decision's outcome.
const int NEARBY_SLOTS = 4096;  // 1,024 of x, where most of a sample lies at any df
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
bool exact_from_nearby(Search *s, double x, double *q, double *bound)
{
    if (!(x < 1e15))
        return false;
    long bucket = nearby_bucket(x);
    double within = x / NEARBY_STEP - static_cast<double>(bucket);
    long nearer = within < 0.5 ? bucket - 1 : bucket + 1;
    for (long b : {bucket, nearer, 2 * bucket - nearer}) {
        const Nearby *n = nearby_slot(b);
        if (n->df == s->k.df && n->bucket == b && carry(n->point, x, q, bound)) {
            s->near.exact = n->point;
            s->near.x = NAN;
            return true;
        }
    }
    return false;
}

void nearby_keep(Search *s, double x)
{
    if (!(x < 1e15))
        return;
    long bucket = nearby_bucket(x);
    Nearby *n = nearby_slot(bucket);
    if (n->df == s->k.df && n->bucket == bucket)
        return;
    n->df = s->k.df;
    n->bucket = bucket;
    n->point = s->near.exact;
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
bool search_exact(double x, void *arg, double *lower, double *upper)
{
    Search *s = static_cast<Search *>(arg);
    if (!(x > 0.0)) {
        *lower = *upper = 1.0;
        return true;
    }
    // Far above the root (as a bisection's first probe, df / sqrt(p), is)
    // Chernoff's bound, where it lies under a hundredth of the level, does
    // what the incomplete gamma function would, for a logarithm and an exp.
    if (s->level > 0.0 && x > 1.1 * s->k.df && tail_chernoff(x, s->k.df, upper) &&
        *upper < 0.01 * s->level) {
        *lower = 0.0;
        return true;
    }
    double q, bound;
    if (!exact_near(&s->near, x, &q, &bound) && !exact_from_nearby(s, x, &q, &bound)) {
        if (!exact_keep(s, x, &q, &bound))
            return false;
        nearby_keep(s, x);
    }
    *lower = q - bound;
    *upper = q + bound;
    return true;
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
bool exact_prob_error(Search *s, double x, bool fine, double *rel, double *abs)
{
    const double u = UNIT;
    double a = 0.5 * s->k.df, y = 0.5 * x;
    if (!(y > 0.0) || !(y < HUGE_VAL) || !(a <= 16383.5))
        return false;
    // ln 2 rounded up, so that these are at least |ln y| and |ln a|.
    const double LN2 = 0.6931471805599454;
    int e = exponent_of(y);
    double ly = (e >= 0 ? e + 1.0 : -e) * LN2;
    double lg, lg_error;
    if (fine) {
        fine_constants(s);
        lg = std::fabs(s->k.lgamma_std);
        lg_error = s->k.lgamma_std_error;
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
bool exact_near_tail(Search *s, double x, double *k_lo, double *k_hi, double *err)
{
    const double u = UNIT;
    double a = 0.5 * s->k.df, y = 0.5 * x;
    if (!(y > 0.0) || !(y < a + 1.0) || !(a <= 16383.5))
        return false;
    fine_constants(s);
    double ly = std::log(y);
    double t = a * ly;
    double e = t - y - s->k.lgamma_std;  // as gamma_core forms it
    if (!(e > -700.0) || !(e < 700.0))
        return false;
    const long double U = wide_unit();
    long double lyl = logl(static_cast<long double>(y));
    long double tl = a * lyl;
    long double lg = s->k.lgamma_wide;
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
    Search *s = static_cast<Search *>(r->arg);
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

}  // namespace chisq

using namespace chisq;

bool chisq_tail_chernoff(double x, int df, double *upper)
{
    return df >= 1 && tail_chernoff(x, df, upper);
}

}  // namespace suite
