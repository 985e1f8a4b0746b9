// Module chisqbrackets: a point on each side of the series' root with
// bounds on its added terms' exact sum, and the range where the same terms
// are added; between them the series' bounds follow without the
// incomplete gamma functions, and the replay is told the ranges they
// decide.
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

// The bracket x lies beyond, on its side of the root (null where none is
// placed there).
const Brackets::Bracket *bracket_beyond(const Brackets &brackets, double x)
{
    if (brackets.low.on && x <= brackets.low.x)
        return &brackets.low;
    return brackets.high.on && x >= brackets.high.x ? &brackets.high : nullptr;
}

// q's bounds at x from the bracket b beyond it, the terms' exact sum having
// moved by at most |x - b| / 2 (see sum_bracketed); whether they decide the
// level.
bool from_bracket(const Search *s, const Brackets::Bracket *b, double x, Computed *q,
                  double *lower, double *upper)
{
    double moved = std::fabs(x - b->x) * 0.5 * (1.0 + 4.0 * UNIT);
    q->least = x <= b->x ? b->least : std::fmax(b->least - moved, 0.0);
    q->most = x <= b->x ? b->most + moved : b->most;
    computed_bounds(*q, lower, upper);
    return *lower >= s->level || *upper < s->level;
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
    if (!(s->brackets.level == s->level) || q->k1 != s->brackets.first ||
        q->k2 != s->brackets.end)
        return false;
    const Brackets::Bracket *b = bracket_beyond(s->brackets, x);
    if (b == nullptr || !span_firm(*q))
        return false;
    return from_bracket(s, b, x, q, lower, upper);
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
    double d = -s->span.most - r, dd = -s->span.least + r;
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
    if (r == nullptr || !(s->brackets.firm_from > 2.0 * BIGX))
        return;
    t.open = 0.0;
    double lo, hi;
    bool low = false, high = false;
    if (s->brackets.low.on) {
        t.least = s->brackets.low.least;
        t.most = s->brackets.low.most + (s->brackets.low.x - s->brackets.firm_from) * 0.5 * (1.0 + 4.0 * u);
        computed_bounds(t, &lo, &hi);
        low = lo >= s->level;
    }
    if (s->brackets.high.on) {
        t.least = 0.0;
        t.most = s->brackets.high.most;
        computed_bounds(t, &lo, &hi);
        high = hi < s->level;
    }
    if (!low && !high)
        return;
    r->computed_level = s->level;
    r->computed_from = s->brackets.firm_from;
    r->computed_low = low ? s->brackets.low.x : -HUGE_VAL;
    r->computed_high = high ? s->brackets.high.x : HUGE_VAL;
    r->computed_to = s->brackets.firm_to;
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

// The brackets cost four points' bounds: where x lies within this many
// tolerances of the root, few midpoints remain (as at small degrees of
// freedom, where the series strays little from the exact tail), and they
// would not pay.
const double BRACKET_FROM = 4.0;
// The later midpoints at a level lie nearer the root than x, the first, up
// to the root estimate's own error: the firm range reaches this many times
// x's distance, and at least this share of x (where x is at the root).
const double BRACKET_REACH = 8.0;
const double REACH_FLOOR = 0x1p-30;
// A bracket stands this share of the bounds' spread from the root
// estimate (1.5 times the half-spread the estimate may be off by), and at
// least this share of x further, for the roundings of the root and of y.
const double BRACKET_SPREAD = 0.75;
const double SPREAD_FLOOR = 0x1p-40;
// The reach grows once where the brackets fall outside it: its factors then
// widen little; where they still do not fit, the brackets would not pay.
const int REACH_TRIES = 2;

// Places the brackets for the level, from the bounds q gave at x: the
// root of the series from their middle and T's density; a range around
// it, eight times x's distance from it, where the span holds firmly (so
// it does between its ends, as in sum_bracketed) and the factors are
// bounded once; and a point on each side of the root half as far again as
// the bounds' spread with those factors, each kept where its own bounds
// put it on its side of the level.
void place_brackets(Search *s, double x, const Computed &q)
{
    s->brackets.level = s->level;
    s->brackets.first = q.k1;
    s->brackets.end = q.k2;
    s->brackets.low.on = s->brackets.high.on = false;
    s->brackets.firm_from = s->brackets.firm_to = NAN;
    double bend;
    double density = search_density(x, s, &bend);
    if (!(density > 0.0) || q.k1 < 1)
        return;
    Computed at = q;
    double lower, upper;
    computed_bounds(at, &lower, &upper);
    double root = x + (0.5 * (lower + upper) - s->level) / density;
    if (!(std::fabs(x - root) > BRACKET_FROM * CHISQ_EPSILON))
        return;
    double reach = BRACKET_REACH * std::fabs(x - root) + REACH_FLOOR * x, off = 0.0, covered = 0.0;
    for (int tries = 0; tries < REACH_TRIES; tries++) {
        covered = 0.5 * (root + reach);
        if (!factors_over(s, q, covered, &at.low, &at.high))
            return;
        computed_bounds(at, &lower, &upper);
        off = BRACKET_SPREAD * (upper - lower) / density + SPREAD_FLOOR * x;
        if (2.0 * off <= reach)
            break;
        reach += 2.0 * off;
    }
    if (!(2.0 * off <= reach))
        return;
    // Every x the factors serve from here on, the firm range and the two
    // brackets, lies within root + reach.
    assert(0.5 * (root + reach) <= covered);
    s->brackets.firm_covered = covered;
    bool firm = firm_at(root - reach, q) && firm_at(root + reach, q);
    if (firm) {
        s->brackets.firm_from = root - reach;
        s->brackets.firm_to = root + reach;
        s->brackets.firm_low = at.low;
        s->brackets.firm_high = at.high;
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
            p.open = s->k.df % 2 == 0 ? 0.0 : 2.0 * normal_poly_prob(-std::sqrt(y));
        if (!computed_sum(s, y, &p))
            continue;
        double lo, hi;
        computed_bounds(p, &lo, &hi);
        Brackets::Bracket *b = side < 0 ? &s->brackets.low : &s->brackets.high;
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
    if (!(s->brackets.level == s->level) || !(x >= s->brackets.firm_from && x <= s->brackets.firm_to))
        return false;
    const Brackets::Bracket *b = bracket_beyond(s->brackets, x);
    if (b == nullptr)
        return false;
    assert(0.5 * x <= s->brackets.firm_covered);
    Computed q;
    q.open = s->k.df % 2 == 0 ? 0.0 : 2.0 * normal_poly_prob(-std::sqrt(x));
    q.k1 = s->brackets.first;
    q.k2 = s->brackets.end;
    q.low = s->brackets.firm_low;
    q.high = s->brackets.firm_high;
    return from_bracket(s, b, x, &q, lower, upper);
}

}  // namespace chisq

}  // namespace suite
