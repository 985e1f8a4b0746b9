// Module chisq: the chi-square distribution with integer degrees of freedom.
// chisq_prob gives the upper tail by the series of ACM Algorithm 299 (with a
// logarithmic form for large statistics), checked against the regularised
// incomplete gamma function where that series can be short; chisq_crit
// inverts it by bisection.
#include <cfloat>
#include <cmath>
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
// A search made again, where the first one was out, goes this much finer,
// so that its answer prints as the exact one rounds.
const double FINER = 0.001;

// The series is kept wherever it agrees with the exact tail to this.
const double TAILRELERR = 1e-10;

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
    if (y < a + 1.0) {
        double term = 1.0 / a, sum = term;
        int n = 1;
        for (; n < GAMMA_MAXTERMS; n++) {
            term *= y / (a + n);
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
    try {
        b.resize(n);
    } catch (const std::bad_alloc &) {
        b.clear();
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
        double c = std::log(a);
        auto expo = [&](int k) { return c * (z0 + k) - a - e[k]; };
        const double cut = -BIGX - LOGSKIP_MARGIN;
        int first = 0, end = n;
        if (a < LOGSKIP_A) {
            // The last term with z < a - 1, and the first with z > a + 1.
            int rise = static_cast<int>(std::fmin(std::ceil(a - 1.0 - z0) - 1.0, n - 1.0));
            int fall = static_cast<int>(std::fmax(std::floor(a + 1.0 - z0) + 1.0, 0.0));
            if (rise >= 0) {
                // Invariant: lo is skippable (or -1), hi is not (or rise + 1).
                int lo = -1, hi = rise + 1;
                if (expo(rise) < cut) {
                    lo = rise;
                } else {
                    while (hi - lo > 1) {
                        int m = lo + (hi - lo) / 2;
                        if (expo(m) < cut)
                            lo = m;
                        else
                            hi = m;
                    }
                }
                first = lo + 1;
            }
            if (fall < n) {
                // Invariant: hi is skippable with all after it (or n).
                int lo = fall - 1, hi = n;
                if (expo(fall) < cut) {
                    hi = fall;
                } else {
                    while (hi - lo > 1) {
                        int m = lo + (hi - lo) / 2;
                        if (expo(m) < cut)
                            hi = m;
                        else
                            lo = m;
                    }
                }
                end = hi;
            }
        }
        for (int k = first; k < end; k++) {
            double t = expo(k);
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

// Whether the exact answer lies within the tolerance of v.
bool within(double v, double p, int df)
{
    double tol = crit_tolerance(v);
    return (v - tol <= 0.0 || exact_prob(v - tol, df) >= p) &&
           exact_prob(v + tol, df) <= p;
}

// Bisection over [0, CHISQ_MAX] with the given upper tail, first probe
// df / sqrt(p), to the given width.
double search(double p, int df, double (*prob)(double, int), double width)
{
    double low = 0.0, high = CHISQ_MAX;
    double v = df / std::sqrt(p);
    while (high - low > width) {
        if (prob(v, df) < p)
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

// From here on the series' root phase and brackets come from the bounds
// of gamma_core: below, the series is about as cheap.
const int EXACT_MIN_DF = 400;

// incomplete gamma's relative error is about 1e-11 at the largest a
// (see gamma_upper), far below this.
const double GAMMA_SLACK = 2e-9;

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
    double lgamma, lgamma_error;  // ln Gamma(df/2), for gamma_core
};

double search_tail(double x, const void *arg)
{
    return series_prob(x, static_cast<const Search *>(arg)->df);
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
double search_error(double x, const void *arg)
{
    const Search *s = static_cast<const Search *>(arg);
    const double unit = 0x1p-53;
    double n = s->terms;
    double a = 0.5 * x;
    double e = (n + 2.0 * a + 8.0) * 2.0 * unit + s->opening;
    if (a > BIGX) {
        if (s->df % 2 == 0)
            e += std::exp(-BIGX);  // e^-a, taken as 0
        if (s->df > 2) {
            // ln a is below (ilogb(a) + 1) ln 2, which costs no logarithm.
            double loga = (std::ilogb(a) + 1.0) * 0.6931471805599453;
            e += std::fmin(n, 0.45 * std::sqrt(a) + 1.0) * std::exp(-BIGX) * 1.000001;
            e += s->logsum + (4.0 * (loga * (n + 1.0) + a + s->big) + n + 4.0) * 2.0 * unit;
        }
    }
    return e;
}

// Bounds on the exact tail Q(df/2, x/2) itself, from gamma_core: far
// cheaper than the series where it is long.
bool search_exact(double x, const void *arg, double *lower, double *upper)
{
    const Search *s = static_cast<const Search *>(arg);
    if (!(x > 0.0)) {
        *lower = *upper = 1.0;
        return true;
    }
    double bound;
    double q = gamma_core(0.5 * s->df, 0.5 * x, s->lgamma, s->lgamma_error, &bound);
    if (!(bound >= 0.0))
        return false;
    // Room for the rounding of the two bounds themselves.
    bound = bound * 1.01 + 4.0 * UNIT * q;
    *lower = q - bound;
    *upper = q + bound;
    return true;
}

double search_density(double x, const void *arg, double *bend)
{
    const Search *s = static_cast<const Search *>(arg);
    double k = 0.5 * s->df - 1.0;
    *bend = k / x - 0.5;
    return std::exp(s->logfront + k * std::log(x) - 0.5 * x);
}

void search_start(Search *s, Replay *r, int df)
{
    s->df = df;
    s->logfront = -0.5 * df * std::log(2.0) - std::lgamma(0.5 * df);
    double n = df > 2 ? 0.5 * (df - 1) : 0.0;
    s->terms = n;
    s->opening = df % 2 ? 2.0 * NORMAL_POLY_ERROR : 0.0;
    s->big = (n + 1.0) * std::log(n + 1.0) + 1.0;
    // The terms sum to at most 1, and a term whose exponent is off by b is
    // off by at most e^b - 1 < 1.0001 b of itself.
    int terms = static_cast<int>(n);
    const double *bound = terms > 0 ? logbound(df % 2 == 0, terms) : nullptr;
    if (bound != nullptr)
        s->logsum = bound[terms - 1] * 1.0001;
    else
        s->logsum = n * (s->big + std::log(n + 1.0)) * 2.0 * 0x1p-53;
    replay_start(r, search_tail, search_error, search_density, s);
    if (df >= EXACT_MIN_DF) {
        // lgamma is taken as good to 16 units in the last place of its
        // result, or of 1 where that is smaller (near its zeros).
        s->lgamma = std::lgamma(0.5 * df);
        s->lgamma_error = 32.0 * UNIT * std::fmax(std::fabs(s->lgamma), 1.0);
        r->exact = search_exact;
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

// Whether exact_prob(x) >= p, decided from the evaluated series where that
// is proven with room for the incomplete gamma function's own error.
bool exact_at_least(const Replay *r, double x, double p, int df)
{
    if (replay_side(r, x, p * (1.0 + GAMMA_SLACK)) > 0)
        return true;
    return exact_prob(x, df) >= p;
}

bool exact_at_most(const Replay *r, double x, double p, int df)
{
    if (replay_side(r, x, p * (1.0 - GAMMA_SLACK)) < 0)
        return true;
    return exact_prob(x, df) <= p;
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

bool chisq_tail_bounded(double x, int df, double *tail, double *bound)
{
    if (!(x > 0.0) || df < 1) {
        *tail = 1.0;
        *bound = 0.0;
        return true;
    }
    double lg = std::lgamma(0.5 * df);
    *tail = gamma_core(0.5 * df, 0.5 * x, lg, 32.0 * UNIT * std::fmax(std::fabs(lg), 1.0), bound);
    return *bound >= 0.0;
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
    if (within(v, p, df))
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
    replay_root(&r, p, search_guess(p, df), 0.0, CHISQ_MAX, CHISQ_EPSILON);
    double v = replay_bisect(&r, p, 0.0, CHISQ_MAX, df / std::sqrt(p), CHISQ_EPSILON, false);
    double tol = crit_tolerance(v);
    if ((v - tol <= 0.0 || exact_at_least(&r, v - tol, p, df)) && exact_at_most(&r, v + tol, p, df))
        return v;
    return search(p, df, exact_prob, FINER * CHISQ_EPSILON);
}

}  // namespace suite
