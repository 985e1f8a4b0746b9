// Module binomial: exact binomial probabilities for a success ratio r/s, from
// products of factorials and powers, and their normal approximations.
//
// Two evaluations give the same doubles. The literal one clears a product
// record and evaluates it afresh for every term. The fast one walks from term
// to term: the prime exponents of the next term follow from those of the
// current one by factoring two small integers, the logarithm sum runs over
// the primes only, in the same descending order and with the same products
// (a zero exponent adds exactly +0.0), and a term whose logarithm is
// certainly below the underflow limit is 0.0 without any sum.
#include "numeric.h"

#include <cmath>

namespace suite {

namespace {

bool valid(int n, int r, int s)
{
    return n >= 0 && n <= MAXFACTOR && r >= 1 && r < s && s <= MAXFACTOR;
}

// What a tail is before any term is summed: -1 for arguments out of range,
// 0 from k beyond n (true, with *answer set); else false, with a k below 0
// raised to 0.
bool tail_settled(int n, int r, int s, int *k, double *answer)
{
    if (!valid(n, r, s)) {
        *answer = -1.0;
        return true;
    }
    if (*k < 0)
        *k = 0;
    if (*k > n) {
        *answer = 0.0;
        return true;
    }
    return false;
}

// ---- literal evaluation ----

Prodlist *Record = nullptr;   // reused for every term, only ever grows
int Wanted = 0;               // largest n and s seen so far

// ---- fast evaluation ----

constexpr int MAXPRIMES = 168;   // primes up to MAXFACTOR
constexpr int BATCH = 4;         // terms whose sums run side by side
// A term is taken as 0.0 unsummed only when its estimated logarithm lies this
// far below the limit; the estimate drifts by far less than 1e-6.
constexpr double MARGIN = 1.0;

// The distinct prime factors of an integer (at most 4 up to MAXFACTOR) as
// slots into the prime list, with their multiplicities.
struct Factors {
    int count;
    short slot[4];
    short mult[4];
};

bool Ready = false;
short Prime[MAXPRIMES];            // ascending
short Primesupto[MAXFACTOR + 1];   // number of primes <= a
Factors Factorlist[MAXFACTOR + 1];
double Primelog[MAXPRIMES];        // primes_log of each prime
double Intlog[MAXFACTOR + 1];      // ln a, for the estimate only
double Underflow;                  // -ln PRODLIST_HUGE

void setup()
{
    if (Ready)
        return;
    // The products' factor tables give each integer's smallest prime factor;
    // a prime has Factor 1.
    prodlist_prepare(MAXFACTOR);
    short slot[MAXFACTOR + 1] = {};
    int nprime = 0;
    for (int a = 2; a <= MAXFACTOR; a++) {
        if (Factor[a] == 1) {
            slot[a] = static_cast<short>(nprime);
            Prime[nprime] = static_cast<short>(a);
            Primelog[nprime] = primes_log(a);
            nprime++;
        }
        Primesupto[a] = static_cast<short>(nprime);
        Intlog[a] = std::log(static_cast<double>(a));
        Factors &f = Factorlist[a];
        f.count = 0;
        for (int b = a; b > 1;) {
            int p = Factor[b] == 1 ? b : Factor[b], m = 0;
            for (; b % p == 0; b /= p)
                m++;
            f.slot[f.count] = slot[p];
            f.mult[f.count] = static_cast<short>(m);
            f.count++;
        }
    }
    Underflow = -std::log(PRODLIST_HUGE);
    Ready = true;
}

// One term n! / (k! (n-k)!) r^k (s-r)^(n-k) / s^n as the exponents of the
// primes up to max(n, s), held as doubles (exact small integers) ready for
// the sum, and an estimate of its logarithm.
struct Walk {
    int n, k;
    int top;                 // primes summed: those up to max(n, s)
    double e[MAXPRIMES];
    int nratio;              // primes of r / (s - r): at most 4 from each
    short ratioslot[8];
    short ratiomult[8];
    double ratiolog;         // ln r - ln (s - r)
    double estimate;
};

inline void addfactors(double *e, int a, int c)
{
    const Factors &f = Factorlist[a];
    for (int i = 0; i < f.count; i++)
        e[f.slot[i]] += f.mult[i] * c;
}

// The logarithm sum of the product, over the primes in descending order:
// the same products, added in the same order, as prodlist_value forms.
double exactsum(const Walk &w)
{
    double s = 0.0;
    for (int j = w.top - 1; j >= 0; j--)
        s = s + Primelog[j] * w.e[j];
    return s;
}

void walk_start(Walk &w, int n, int r, int s, int k)
{
    setup();
    w.n = n;
    w.k = k;
    w.top = Primesupto[n > s ? n : s];
    for (int j = 0; j < w.top; j++) {
        int p = Prime[j];
        int v = 0;
        for (int q = p; q <= n; q *= p)
            v += n / q - k / q - (n - k) / q;
        w.e[j] = v;
    }
    addfactors(w.e, r, k);
    addfactors(w.e, s - r, n - k);
    addfactors(w.e, s, -n);
    // r / (s - r) as one list: a prime of both parts nets out.
    double net[MAXPRIMES] = {};
    addfactors(net, r, 1);
    addfactors(net, s - r, -1);
    w.nratio = 0;
    for (int j = 0; j < w.top; j++)
        if (net[j] != 0) {
            w.ratioslot[w.nratio] = static_cast<short>(j);
            w.ratiomult[w.nratio] = static_cast<short>(net[j]);
            w.nratio++;
        }
    w.ratiolog = Intlog[r] - Intlog[s - r];
    w.estimate = exactsum(w);
}

// Term k to term k + 1 (up) or k - 1: times (n - k) / (k + 1) and r / (s - r),
// or times k / (n - k + 1) and (s - r) / r.
void walk_step(Walk &w, int up)
{
    int a, b;
    if (up) {
        a = w.n - w.k;
        b = w.k + 1;
        w.k++;
    } else {
        a = w.k;
        b = w.n - w.k + 1;
        w.k--;
    }
    int c = up ? 1 : -1;
    addfactors(w.e, a, 1);
    addfactors(w.e, b, -1);
    for (int i = 0; i < w.nratio; i++)
        w.e[w.ratioslot[i]] += w.ratiomult[i] * c;
    w.estimate += Intlog[a] - Intlog[b] + c * w.ratiolog;
}

// Successive terms in one direction, BATCH at a time: the sums of a batch
// are independent chains, so they run side by side, each in its own order.
struct Stream {
    Walk w;          // at the first term not yet buffered
    int up;
    int left;        // terms not yet buffered
    double buf[BATCH];
    int have, pos;
};

void stream_start(Stream &t, int n, int r, int s, int from, int up)
{
    walk_start(t.w, n, r, s, from);
    t.up = up;
    t.left = up ? n - from + 1 : from + 1;
    t.have = t.pos = 0;
}

void stream_fill(Stream &t)
{
    static double row[BATCH][MAXPRIMES];
    double est[BATCH];
    bool summed[BATCH];
    int m = t.left < BATCH ? t.left : BATCH;
    int top = t.w.top;
    int last = -1;   // the last term of the batch that needs its sum
    for (int b = 0; b < m; b++) {
        est[b] = t.w.estimate;
        summed[b] = est[b] >= Underflow - MARGIN;
        if (summed[b]) {
            for (int j = 0; j < top; j++)
                row[b][j] = t.w.e[j];
            last = b;
        }
        t.left--;
        if (t.left > 0)
            walk_step(t.w, t.up);
    }
    if (last >= 0) {
        // Rows of unsummed terms hold stale exponents; their sums are unused.
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        for (int j = top - 1; j >= 0; j--) {
            double l = Primelog[j];
            s0 = s0 + l * row[0][j];
            s1 = s1 + l * row[1][j];
            s2 = s2 + l * row[2][j];
            s3 = s3 + l * row[3][j];
        }
        const double s[BATCH] = {s0, s1, s2, s3};
        for (int b = 0; b < m; b++)
            t.buf[b] = summed[b] ? prodlist_exp(s[b]) : 0.0;
        // Re-anchor the estimate on the last exact sum.
        t.w.estimate = s[last] + (t.w.estimate - est[last]);
    } else {
        // Every term certainly underflows: exactly 0.0, as its sum would give.
        for (int b = 0; b < m; b++)
            t.buf[b] = 0.0;
    }
    t.have = m;
    t.pos = 0;
}

// The next term of the stream; the caller asks for no more than there are.
inline double stream_next(Stream &t)
{
    if (t.pos == t.have)
        stream_fill(t);
    return t.buf[t.pos++];
}

// ---- quick evaluation ----
//
// The terms by the ratio recurrence t(i+1) = t(i) (n - i) / (i + 1) r / (s - r),
// from one term whose logarithm comes from a table of ln a!, and summed only
// as far as they matter. Its double may differ from the exact one in the last
// digits, so it is used only where a bound on that difference proves that
// both print the same with six decimals (or fall on the same side of a
// probability); elsewhere the exact evaluation answers.
//
// The bound, with u = 2^-53 and L = ln n! + n ln s (libm's log and exp are
// taken as within 2u):
// - The exact double. A term's logarithm sums at most 168 products of a
//   prime's logarithm (within 2u) and an integer exponent (product rounded,
//   u). The absolute values of the products add up to at most
//   ln n! + ln k! + ln (n-k)! + k ln r + (n-k) ln (s-r) + n ln s <= 2L, so the
//   sum is off by at most (3u + 167u) 2L = 340u L, 342u L with the higher
//   orders; exp adds 2u, the sum of at most 1001 terms 1001u of the tail.
//   Terms that drop to 0.0 (below e^-87) lose under 1001 e^-87 < 1e-34.
// - The quick value. ln a! is summed with a compensation term, within
//   (2u + 2u) ln a!; the starting logarithm takes three of them, three
//   products of at most n ln s and five sums of size at most 2L: 20u L;
//   exp adds 2u. Each of at most 1000 steps rounds four times (the ratio,
//   its product, the quotient, the term): 4000u; the sum adds 1001u. The terms
//   left out on either side are under a geometric series that is cut below
//   2^-62 of the first term, `cut`, each side (1 - f is at least 1e-6, so
//   its own rounding is negligible): at most 2 cut per side.
// Twice the sum of all of these is taken: |quick - exact| <= bound.

constexpr double U = 0x1p-53;
bool Quickready = false;
double Logfact[MAXFACTOR + 1];      // ln a!
double Quickterm[MAXFACTOR + 1];    // the terms of the last quick critical count

void quick_setup()
{
    if (Quickready)
        return;
    setup();
    double sum = 0.0, carry = 0.0;
    Logfact[0] = Logfact[1] = 0.0;
    for (int a = 2; a <= MAXFACTOR; a++) {
        double y = Intlog[a] - carry;
        double t = sum + y;
        carry = (t - sum) - y;
        sum = t;
        Logfact[a] = sum;
    }
    Quickready = true;
}

// ln P(X = a).
double quick_logterm(int n, int r, int s, int a)
{
    return Logfact[n] - Logfact[a] - Logfact[n - a] + a * Intlog[r] + (n - a) * Intlog[s - r] -
           n * Intlog[s];
}

// The relative part of the bound.
double quick_relbound(int n, int s)
{
    double L = Logfact[n] + n * Intlog[s];
    return 2.0 * U * (362.0 * L + 6006.0);
}

// Whether every double within `bound` of v prints as v does with "%.6f": no
// rounding boundary (j + 1/2) 10^-6 lies that close. v * 10^6 is within
// u v 10^6 of its true value, and its distance to a half is exact.
bool prints_alike(double v, double bound)
{
    double x = v * 1e6;
    double frac = x - static_cast<double>(static_cast<long long>(x));
    double gap = std::fabs(frac - 0.5);
    return gap > 1.01 * (bound * 1e6 + 4.0 * U * x) + 1e-12;
}

int quick_mode(int n, int r, int s)
{
    return static_cast<int>(static_cast<long>(n + 1) * r / s);
}

// The ratios: at or past the mode f < 1 going up, and at or below it g <= 1
// going down (g < 1 below the mode), each falling away from the mode, so a
// term t bounds all the terms beyond it by t / (1 - ratio).
inline double ratio_up(int n, int i, double rho)
{
    return (n - i) * rho / (i + 1);
}

inline double ratio_down(int n, int i, double sigma)
{
    return i * sigma / (n - i + 1);
}

}  // namespace

double binomial_point_literal(int n, int r, int s, int k)
{
    if (!valid(n, r, s))
        return -1.0;
    if (k < 0 || k > n)
        return 0.0;
    if (n > Wanted)
        Wanted = n;
    if (s > Wanted)
        Wanted = s;
    if (!Record || Record->size < Wanted) {
        prodlist_free(Record);
        Record = prodlist_new(Wanted);
        if (!Record)
            return -1.0;
    }
    prodlist_clear(Record);
    prodlist_factorial(Record, n, 1);
    prodlist_factorial(Record, k, -1);
    prodlist_factorial(Record, n - k, -1);
    short *e = Record->exponent;
    // r or s - r may be 1; its exponent lands on entry 1, which is never read.
    e[r] = static_cast<short>(e[r] + k);
    e[s] = static_cast<short>(e[s] - k);
    e[s - r] = static_cast<short>(e[s - r] + (n - k));
    e[s] = static_cast<short>(e[s] - (n - k));
    return prodlist_value(Record);
}

double binomial_tail_literal(int n, int r, int s, int k)
{
    if (!valid(n, r, s))
        return -1.0;
    if (k < 0)
        k = 0;
    // Past the mean plus one every term is smaller than the last, so the
    // first term that underflows there ends the sum.
    long m = static_cast<long>(n) * r / s + 1;
    double sum = 0.0;
    for (int i = k; i <= n; i++) {
        double d = binomial_point_literal(n, r, s, i);
        if (d == -1.0)
            return -1.0;
        if (d == 0.0 && i > m)
            break;
        sum = sum + d;
    }
    return sum;
}

int binomial_crit_literal(int n, int r, int s, double *p)
{
    if (!valid(n, r, s)) {
        *p = -1.0;
        return -1;
    }
    double sum = 0.0;
    for (int i = n; i >= 0; i--) {
        double d = binomial_point_literal(n, r, s, i);
        if (d == -1.0) {
            *p = -1.0;
            return -1;
        }
        if (sum + d > *p) {
            *p = sum;
            return i + 1;
        }
        sum = sum + d;
    }
    // Even P(X >= 0) fits under *p: every count qualifies.
    *p = sum;
    return 0;
}

double binomial_point(int n, int r, int s, int k)
{
    if (!valid(n, r, s))
        return -1.0;
    if (k < 0 || k > n)
        return 0.0;
    Walk w;
    walk_start(w, n, r, s, k);
    return prodlist_exp(w.estimate);
}

double binomial_tail(int n, int r, int s, int k)
{
    double settled;
    if (tail_settled(n, r, s, &k, &settled))
        return settled;
    long m = static_cast<long>(n) * r / s + 1;
    double sum = 0.0;
    Stream t;
    stream_start(t, n, r, s, k, 1);
    for (int i = k; i <= n; i++) {
        double d = stream_next(t);
        if (d == 0.0 && i > m)
            break;
        sum = sum + d;
    }
    return sum;
}

int binomial_crit(int n, int r, int s, double *p)
{
    if (!valid(n, r, s)) {
        *p = -1.0;
        return -1;
    }
    double sum = 0.0;
    Stream t;
    stream_start(t, n, r, s, n, 0);
    for (int i = n; i >= 0; i--) {
        double d = stream_next(t);
        if (sum + d > *p) {
            *p = sum;
            return i + 1;
        }
        sum = sum + d;
    }
    *p = sum;
    return 0;
}

namespace {

// ln P(X = k) from log-gamma values: within about 1e-12 of the exact term
// at n = 1000, relatively, and with no underflow limit but the double's.
// What does not depend on k is formed once per tail.
struct LogTerms {
    int n;
    double lnfact_n, lnp, lnq;  // ln n!, ln(r/s), ln((s - r)/s)
};

LogTerms log_terms(int n, int r, int s)
{
    double ls = std::log(static_cast<double>(s));
    return {n, std::lgamma(n + 1.0), std::log(static_cast<double>(r)) - ls,
            std::log(static_cast<double>(s - r)) - ls};
}

double log_term(const LogTerms &t, int k)
{
    return t.lnfact_n - std::lgamma(k + 1.0) - std::lgamma(t.n - k + 1.0) + k * t.lnp +
           (t.n - k) * t.lnq;
}

// ln(e^a + e^b), a >= b or a = -infinity.
double log_add(double a, double b)
{
    if (a == -HUGE_VAL)
        return b;
    double hi = std::fmax(a, b), lo = std::fmin(a, b);
    return hi + std::log1p(std::exp(lo - hi));
}

}  // namespace

double binomial_tail_full(int n, int r, int s, int k)
{
    double settled;
    if (tail_settled(n, r, s, &k, &settled))
        return settled;
    LogTerms terms = log_terms(n, r, s);
    double sum = -HUGE_VAL;
    for (int i = n; i >= k; i--)
        sum = log_add(sum, log_term(terms, i));
    return std::exp(sum);
}

int binomial_crit_full(int n, int r, int s, double *p)
{
    if (!valid(n, r, s)) {
        *p = -1.0;
        return -1;
    }
    LogTerms terms = log_terms(n, r, s);
    double level = *p > 0.0 ? std::log(*p) : -HUGE_VAL;
    double sum = -HUGE_VAL;
    for (int i = n; i >= 0; i--) {
        double next = log_add(sum, log_term(terms, i));
        if (next > level) {
            *p = std::exp(sum);
            return i + 1;
        }
        sum = next;
    }
    *p = std::exp(sum);
    return 0;
}

int binomial_terms(int n, int r, int s, int from, int to, double *terms)
{
    if (!valid(n, r, s) || from < 0 || from > n || to < 0 || to > n)
        return -1;
    Stream t;
    int up = to >= from;
    stream_start(t, n, r, s, from, up);
    for (int i = from;; i += up ? 1 : -1) {
        terms[i] = stream_next(t);
        if (i == to)
            break;
    }
    return 0;
}

double binomial_tail_quick(int n, int r, int s, int k, double *bound)
{
    *bound = 0.0;
    double settled;
    if (tail_settled(n, r, s, &k, &settled))
        return settled;
    quick_setup();
    int mode = quick_mode(n, r, s);
    int a = k > mode ? k : mode;
    double la = quick_logterm(n, r, s, a);
    if (la < -60.0) {
        // Past the mode no term of the tail exceeds the first.
        *bound = 2.0 * (n - k + 1) * std::exp(la + 1e-6) + 2e-34;
        return 0.0;
    }
    double first = std::exp(la);
    double cut = first * 0x1p-62;
    double sum = first;
    double t = first;
    double rho = static_cast<double>(r) / (s - r);
    for (int i = a; i < n; i++) {
        double f = ratio_up(n, i, rho);
        t *= f;
        sum += t;
        if (t <= (1.0 - f) * cut)
            break;
    }
    t = first;
    double sigma = static_cast<double>(s - r) / r;
    for (int i = a; i > k; i--) {
        double g = ratio_down(n, i, sigma);
        t *= g;
        sum += t;
        if (t <= (1.0 - g) * cut)
            break;
    }
    *bound = quick_relbound(n, s) * sum + 8.0 * cut + 2e-34;
    return sum;
}

double binomial_tail_printed(int n, int r, int s, int k)
{
    double bound;
    double v = binomial_tail_quick(n, r, s, k, &bound);
    if (v >= 0.0 && prints_alike(v, bound))
        return v;
    return binomial_tail(n, r, s, k);
}

int binomial_crit_printed(int n, int r, int s, double *p)
{
    if (!valid(n, r, s))
        return binomial_crit(n, r, s, p);
    quick_setup();
    double q = *p;
    int mode = quick_mode(n, r, s);
    double first = std::exp(quick_logterm(n, r, s, mode));
    double cut = first * 0x1p-62;
    // The terms are indexed through the array itself, not a pointer, so
    // that the sanitizers' bounds check catches a walk off either end.
    Quickterm[mode] = first;
    int hi = mode, lo = mode;
    double rho = static_cast<double>(r) / (s - r);
    for (int i = mode; i < n; i++) {
        double f = ratio_up(n, i, rho);
        Quickterm[i + 1] = Quickterm[i] * f;
        hi = i + 1;
        if (Quickterm[hi] <= (1.0 - f) * cut)
            break;
    }
    // The terms below the mode are formed as the scan reaches them, down to
    // the first that bounds the rest as negligible (lo is then final).
    double sigma = static_cast<double>(s - r) / r;
    bool walked = mode == 0;
    // Tails from the top, as the exact count sums them; the terms left out
    // below lo only matter to tails under lo.
    double rel = quick_relbound(n, s);
    double tiny = 4.0 * cut + 2e-34;
    double above = 0.0;   // the tail from c + 1
    int c = hi;
    for (;; c--) {
        if (c < lo) {
            if (walked)
                break;
            double g = ratio_down(n, lo, sigma);
            Quickterm[lo - 1] = Quickterm[lo] * g;
            lo--;
            walked = Quickterm[lo] <= (1.0 - g) * cut || lo == 0;
        }
        double next = above + Quickterm[c];
        if (next > q) {
            // The exact tails from c and c + 1 lie on the same sides of q.
            if (next - q > rel * next + tiny && q - above > rel * above + tiny)
                break;
            return binomial_crit(n, r, s, p);
        }
        above = next;
    }
    if (c < 0 && q - above <= rel * above + tiny)
        return binomial_crit(n, r, s, p);
    // Every tail down to lo fits under q: the count lies below lo.
    if (c < lo && lo > 0)
        return binomial_crit(n, r, s, p);
    if (!prints_alike(above, rel * above + tiny))
        return binomial_crit(n, r, s, p);
    *p = above;
    return c + 1;
}

namespace {

// The z of the normal approximation of P(X >= k), its continuity correction
// half a count toward zero, never past it.
double binomial_normal_z(int n, int r, int s, int k)
{
    double p = static_cast<double>(r) / s;
    double mean = n * p;
    double sd = std::sqrt((1.0 - p) * mean);
    double diff = k - mean;
    if (diff < 0) {
        diff = diff + 0.5;
        if (diff > 0)
            diff = 0;
    } else if (diff > 0) {
        diff = diff - 0.5;
        if (diff < 0)
            diff = 0;
    }
    return diff / sd;
}

}  // namespace

double binomial_normal_tail(int n, int r, int s, int k)
{
    if (n < 1 || r < 1 || r >= s)
        return -1.0;
    return 1.0 - normal_prob(binomial_normal_z(n, r, s, k));
}

double binomial_normal_tail_exact(int n, int r, int s, int k)
{
    if (n < 1 || r < 1 || r >= s)
        return -1.0;
    // The upper tail as a lower one: 1 - P would lose every digit of a small tail.
    return normal_prob_exact(-binomial_normal_z(n, r, s, k));
}

int binomial_normal_crit(int n, int r, int s, double x)
{
    if (n < 1 || r < 1 || r >= s)
        return -1;
    double p = static_cast<double>(r) / s;
    double mean = n * p;
    double sd = std::sqrt((1.0 - p) * mean);
    double z = normal_crit(1.0 - x);
    return static_cast<int>(z * sd + mean + 0.5);
}

}  // namespace suite
