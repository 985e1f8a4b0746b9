// Module chisqbounds: bounds on the computed chi-square series itself (not
// the exact tail), far narrower than the series' distance from the exact
// tail, from the terms it adds and a bound on their rounding: what the
// replay asks at the midpoints that lie close to the series' root.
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

// At least |c - L(a)|, c = log(a) as the series forms it (a > BIGX) and L
// logl's logarithm at the point g last took it at (L(a) then
// stands for ln a, off it by no more than logl's own error there). The
// midpoints of a bisection lie close together, so logl is taken at the
// first and the others come from it: where d = (a - a0) / a0 is within
// 2^-20, L(a) = L(a0) + ln(1 + d), whose series d - d^2/2 + d^3/3 leaves
// out at most d^4 / (4 (1 - |d|)) < d^4 / 3. a - a0 and c - c0 are exact
// (Sterbenz); d, the series and the two additions round by at most 10 U
// |d| and 2 U of the result in long double (unit U).
double log_gap(LogGap *g, double a, double c)
{
    // (No long double arithmetic on the NaN of a fresh search: the x87
    // unit takes hundreds of cycles over one.)
    if (g->at > 0.0) {
        const long double U = wide_unit();
        long double d = static_cast<long double>(a - g->at) / g->at;
        if (fabsl(d) <= 0x1p-20L) {
            long double l = d - d * d * 0.5L + d * d * d / 3.0L;
            long double off = (static_cast<long double>(c - g->log) + g->gap) - l;
            long double e = 16.0L * U * fabsl(d) + 2.0L * U * fabsl(off) + d * d * d * d / 3.0L;
            return static_cast<double>((fabsl(off) + e) * 1.001L);
        }
    }
    g->at = a;
    g->log = c;
    g->gap = static_cast<long double>(c) - logl(static_cast<long double>(a));
    return static_cast<double>(fabsl(g->gap));
}

// How far the roundings of a term's exponent c z - a - e (not e's own
// error) may take it from z ln a - a - e, for z up to top, where the term
// is added (its exponent then lies in [-BIGX, 0] and the last subtraction
// rounds by at most u 21): c is off ln a by at most its distance from
// logl's logarithm (log_gap) and logl's own error, taken as 4 of its
// units in the last place (8 U of the value); c z rounds by u c z, and
// less a by u of the larger of the two.
double rounding_error(Search *s, const LogForm &f, double top)
{
    const double u = UNIT;
    double gap = log_gap(&s->gap, f.a, f.c);
    double c = std::fabs(f.c);
    double off = gap * 1.01 + static_cast<double>(8.0L * wide_unit()) * c;
    return 1.01 * (top * off + u * c * top + u * std::fmax(c * top, f.a) + 21.0 * u);
}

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
    int k1 = s->span.first, k2 = s->span.end;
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
const int FINE_RUN = 32;  // one exp a run; the bound grows with its length m

bool series_fine(const Search *s, const LogForm &f, int k1, int k2, double open, double *lower,
                 double *upper)
{
    const double *slip = logslips(s->k.df % 2 == 0, k2);
    if (slip == nullptr || k1 < 0 || k2 <= k1)
        return false;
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

// The span of terms at x and the factors of each term's error, or the
// series itself where it is only its opening (*settled). False where no
// bound is derived.
bool computed_start(Search *s, double x, Computed *q, bool *settled)
{
    double a = 0.5 * x;
    int df = s->k.df;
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
        if (k1 != s->span.first)
            s->span.below.density_error = -1.0;
        s->span.first = k1;
        s->span.end = k2;
        if (have_shifts(even, n)) {
            shift_range(even, k1, k2, &s->span.least, &s->span.most);
        } else {
            s->span.least = -s->k.logsum;
            s->span.most = s->k.logsum;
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
    double d = -s->span.most - r, dd = -s->span.least + r;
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
const int BELOW_SLOTS = 1024;  // about the first terms a sample at 32767 df reaches
struct KeptBelow {
    int df, first;
    Carried point;
};
KeptBelow KeptBelows[BELOW_SLOTS];

// Bounds on the exact sum of the terms q adds, at x.
bool computed_sum(Search *s, double x, Computed *q)
{
    const double u = UNIT;
    double a = 0.5 * x, z0 = q->f.z0;
    double hi, hi_bound, lo, lo_bound;
    if (q->k2 == q->n) {
        if (!exact_near(&s->near, x, &hi, &hi_bound) && !exact_from_nearby(s, x, &hi, &hi_bound) &&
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
    if (!carry(s->span.below, x, &lo, &lo_bound, spare)) {
        KeptBelow *k = &KeptBelows[q->k1 % BELOW_SLOTS];
        if (k->df == s->k.df && k->first == q->k1 && carry(k->point, x, &lo, &lo_bound, spare)) {
            s->span.below = k->point;
        } else {
            if (!keep_wide(&s->span.below, z0 + q->k1, lgammal(static_cast<long double>(z0 + q->k1)),
                           a, true, &lo, &lo_bound))
                return false;
            *k = {s->k.df, q->k1, s->span.below};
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

bool search_computed(double x, void *arg, double *lower, double *upper)
{
    Search *s = static_cast<Search *>(arg);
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
    if (!std::isnan(s->level) && !(s->brackets.level == s->level))
        place_brackets(s, x, q);
    // Where these leave the level open, the terms themselves: dearer, but
    // far cheaper than the series' exp of each.
    if (*lower < s->level && *upper >= s->level)
        series_fine(s, q.f, q.k1, q.k2, q.open, lower, upper);
    return true;
}

}  // namespace chisq

}  // namespace suite
