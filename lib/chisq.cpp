// Module chisq: the chi-square distribution with integer degrees of freedom.
// chisq_prob gives the upper tail by the series of ACM Algorithm 299,
// checked against the regularised incomplete gamma function where that
// series can be short; chisq_crit finds the series' critical value by a
// replayed bisection over the search state kept here, then checks it
// against the exact tail (chisqexact.cpp) and searches that where it is out.
#include <cfloat>
#include <cmath>

#include "chisqsearch.h"

namespace suite {
namespace chisq {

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

double search_tail(double x, void *arg)
{
    return series_prob(x, static_cast<Search *>(arg)->k.df);
}

// How far a kept term's computed exponent may lie from the exact one,
// at a = x/2 > BIGX (see search_error).
double exponent_error(const Search *s, double a)
{
    // ln a is below (ilogb(a) + 1) ln 2, which costs no logarithm.
    double loga = (exponent_of(a) + 1.0) * 0.6931471805599453;
    double n = s->k.terms;
    return s->k.logsum + (4.0 * (loga * (n + 1.0) + a + s->k.big) + n + 4.0) * 2.0 * UNIT;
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
double search_error_at(const Search *s, double x)
{
    const double unit = 0x1p-53;
    double n = s->k.terms;
    double a = 0.5 * x;
    double e = (n + 2.0 * a + 8.0) * 2.0 * unit + s->k.opening;
    if (a > BIGX) {
        if (s->k.df % 2 == 0)
            e += std::exp(-BIGX);  // e^-a, taken as 0
        if (s->k.df > 2) {
            e += std::fmin(n, 0.45 * std::sqrt(a) + 1.0) * std::exp(-BIGX) * 1.000001;
            e += exponent_error(s, a);
        }
    }
    return e;
}

double search_error(double x, void *arg)
{
    Search *s = static_cast<Search *>(arg);
    // The replay asks again and again at the same point.
    if (x == s->error.x)
        return s->error.value;
    s->error.x = x;
    s->error.value = search_error_at(s, x);
    return s->error.value;
}

double search_density(double x, void *arg, double *bend)
{
    Search *s = static_cast<Search *>(arg);
    double k = 0.5 * s->k.df - 1.0;
    *bend = k / x - 0.5;
    return std::exp(s->k.logfront + k * std::log(x) - 0.5 * x);
}

// The constants of the last df asked: a sample searches thousands of
// draws at one.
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
void fine_constants(Search *s)
{
    if (s->k.lgamma_std_error >= 0.0)
        return;
    df_constants(s->k.df);
    DfConstants &k = LastDf;
    if (k.lgamma_std_error < 0.0) {
        k.lgamma_wide = lgammal(0.5L * s->k.df);
        k.lgamma_std_error = static_cast<double>(fabsl(k.lgamma_std - k.lgamma_wide) +
                                                 64.0L * LDBL_EPSILON * fabsl(k.lgamma_wide)) *
                             1.01;
    }
    s->k.lgamma_wide = k.lgamma_wide;
    s->k.lgamma_std_error = k.lgamma_std_error;
}

void search_start(Search *s, Replay *r, int df)
{
    const DfConstants &k = df_constants(df);
    s->k.df = df;
    s->near.exact.density_error = -1.0;
    s->near.x = NAN;
    s->span.below.density_error = -1.0;
    s->span.first = -1;
    s->error.x = NAN;
    s->gap.at = NAN;
    s->brackets.level = NAN;
    s->level = NAN;
    s->k.logfront = k.logfront;
    s->k.terms = k.terms;
    s->k.opening = k.opening;
    s->k.big = k.big;
    s->k.logsum = k.logsum;
    s->k.lgamma_std = k.lgamma_std;
    s->k.lgamma_std_error = -1.0;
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

}  // namespace chisq

using namespace chisq;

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
    return exact_keep(&s, x0, &q, &b) && exact_near(&s.near, x, tail, bound);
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

}  // namespace suite
