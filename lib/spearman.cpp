// Module spearman: one-tailed p-values of Spearman's rho, the probability of
// a rho at least as far from 0 as the observed one, on its side:
// P(rho >= r) when r >= 0, else P(rho <= r).
//
// - Below SPEARMAN_EXACT_MAXN + 1 cases: exact, conditional on the ties,
//   over all n! orderings of one condition's ranks against the other's.
//   With the average ranks doubled to integers, rho is an increasing
//   function of the integer S = sum x_i y_i (the sums and sums of squares of
//   both rank sets do not change under reordering), so the observed S is
//   compared as an integer and an ordering that matches it always counts.
//   The orderings are counted meeting in the middle: for each of the
//   C(n, n/2) ways to choose which y values meet the first n/2 x values,
//   the partial sums of both halves' orderings are sorted and the pairs
//   whose total is beyond S counted with two pointers. At n = 9 that is
//   126 * (24 + 120) sums and sorts of them, some 2e5 steps, where visiting
//   the 362880 orderings one by one costs several times more.
// - From there up to SPEARMAN_EDGEWORTH_MAXN cases without ties (but for
//   perfect agreement or disagreement, exactly 1/n!): the
//   Edgeworth series for the sum of squared rank differences D of Best and
//   Roberts, Applied Statistics algorithm AS 89 (1975). With
//   x = (6 (D' - 1) / (n^3 - n) - 1) sqrt(n - 1), where D' is the first
//   value of the tail (D is always even), and b = 1/n,
//       P(D >= D') = Q(x) + x b e^(-x^2/2) (c1 + b (c2 + c3 b) + x^2 (-c4
//                    + b (c5 + c6 b) - x^2 b (c7 + c8 b - x^2 (c9 - c10 b
//                    + x^2 b (c11 - c12 x^2))))),
//   Q the upper normal tail, clamped to [0, 1]. The lower tail P(D <= d) is
//   1 - P(D >= d + 2), which is the same form at -x (the correction is odd
//   in x), taken so to keep its small values without cancellation.
// - Beyond, with tied ranks, or in the far tail where the series falls to
//   0: Student's t with n - 2 degrees of freedom, t = r sqrt((n - 2) /
//   (1 - r^2)).
#include "suite.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace suite {

namespace {

constexpr int MAXN = SPEARMAN_EXACT_MAXN;

// Every ordering of 0 .. m - 1, m <= MAXN - MAXN / 2, one after another.
int orderings(int m, int *out)
{
    int idx[MAXN];
    for (int i = 0; i < m; i++)
        idx[i] = i;
    int count = 0;
    do {
        std::copy(idx, idx + m, out + count * m);
        count++;
    } while (std::next_permutation(idx, idx + m));
    return count;
}

// The sums of x[i] * (values in one ordering)[i] over every ordering of the
// m values, sorted.
void ordered_sums(const int *x, const int *values, int m, const int *table, int count,
                  std::vector<int> *sums)
{
    sums->resize(static_cast<size_t>(count));
    for (int o = 0; o < count; o++) {
        const int *order = table + o * m;
        int s = 0;
        for (int i = 0; i < m; i++)
            s += x[i] * values[order[i]];
        (*sums)[static_cast<size_t>(o)] = s;
    }
    std::sort(sums->begin(), sums->end());
}

// The number of pairs (a, b) from the two sorted lists with a + b >= s
// (upper) or a + b <= s, by two pointers.
long long pairs_beyond(const int *a, size_t na, const int *b, size_t nb, long long s, bool upper)
{
    long long count = 0;
    if (upper) {
        size_t j = nb;   // b[j ..] are those with a + b >= s
        for (size_t i = 0; i < na; i++) {   // a rising: the bound on b falls
            while (j > 0 && a[i] + b[j - 1] >= s)
                j--;
            count += static_cast<long long>(nb - j);
        }
    } else {
        size_t k = 0;   // b[.. k) are those with a + b <= s
        for (size_t i = na; i-- > 0;) {   // a falling: the bound on b rises
            while (k < nb && a[i] + b[k] <= s)
                k++;
            count += static_cast<long long>(k);
        }
    }
    return count;
}

// The sorted partial sums of both halves for every distinct choice of the
// y values that meet the first n/2 x values (choices whose values are the
// same, as ties make them, are kept once with their number), for one pair
// of sorted rank sets. The last pair's are kept: a table whose conditions
// share a set of ranks (every table without ties) needs them once.
struct Halves {
    int n = 0;
    int x[MAXN], y[MAXN];
    size_t nfirst = 0, nsecond = 0;
    std::vector<int> sums;           // each choice's first, then second half
    std::vector<long long> weight;   // how many choices share those values
};

Halves Last;

const Halves &halves_of(const int *xs, const int *ys, int n)
{
    if (Last.n == n && std::equal(xs, xs + n, Last.x) && std::equal(ys, ys + n, Last.y))
        return Last;
    Last.n = n;
    std::copy(xs, xs + n, Last.x);
    std::copy(ys, ys + n, Last.y);
    Last.sums.clear();
    Last.weight.clear();
    int h = n / 2, rest = n - h;
    int first[24 * 4], second[120 * 5];   // the 4! orderings of 4, the 5! of 5
    int nfirst = orderings(h, first), nsecond = orderings(rest, second);
    Last.nfirst = static_cast<size_t>(nfirst);
    Last.nsecond = static_cast<size_t>(nsecond);
    std::vector<std::vector<int>> seen;   // the first half's values, per choice kept
    std::vector<int> a, b;
    for (unsigned mask = 0; mask < (1u << n); mask++) {
        if (__builtin_popcount(mask) != h)
            continue;
        std::vector<int> left, right;
        for (int i = 0; i < n; i++)
            (mask >> i & 1 ? left : right).push_back(ys[i]);
        // ys is sorted, so equal choices list equal values in one order.
        auto same = std::find(seen.begin(), seen.end(), left);
        if (same != seen.end()) {
            Last.weight[static_cast<size_t>(same - seen.begin())]++;
            continue;
        }
        seen.push_back(left);
        ordered_sums(xs, left.data(), h, first, nfirst, &a);
        ordered_sums(xs + h, right.data(), rest, second, nsecond, &b);
        Last.sums.insert(Last.sums.end(), a.begin(), a.end());
        Last.sums.insert(Last.sums.end(), b.begin(), b.end());
        Last.weight.push_back(1);
    }
    return Last;
}

bool tied(const float *ranks, int n)
{
    std::vector<float> sorted(ranks, ranks + n);
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

// Q(x) plus AS 89's correction: P(D >= D') at x for D', as above.
double edgeworth(int n, double x)
{
    const double c1 = 0.2274, c2 = 0.2531, c3 = 0.1745, c4 = 0.0758, c5 = 0.1033,
                 c6 = 0.3932, c7 = 0.0879, c8 = 0.0151, c9 = 0.0072, c10 = 0.0831,
                 c11 = 0.0131, c12 = 4.6e-4;
    double b = 1.0 / n;
    double y = x * x;
    double u = x * b * (c1 + b * (c2 + c3 * b)
                        + y * (-c4 + b * (c5 + c6 * b)
                               - y * b * (c7 + c8 * b - y * (c9 - c10 * b + y * b * (c11 - c12 * y)))));
    double p = u / std::exp(y / 2.0) + normal_prob_exact(-x);
    return p < 0.0 ? 0.0 : p > 1.0 ? 1.0 : p;
}

}  // namespace

double spearman_exact_tail(const float *x, const float *y, int n)
{
    if (n < 1 || n > MAXN)
        return -1.0;
    int xs[MAXN], ys[MAXN];
    long long sx = 0, sy = 0, s = 0;
    for (int i = 0; i < n; i++) {
        xs[i] = doubled_rank(x[i]);
        ys[i] = doubled_rank(y[i]);
        sx += xs[i];
        sy += ys[i];
        s += xs[i] * ys[i];
    }
    bool upper = n * s - sx * sy >= 0;   // the sign of rho
    // Over all orderings the order of either set does not matter: sorted,
    // the same two sets give the same halves whichever pair they came from.
    std::sort(xs, xs + n);
    std::sort(ys, ys + n);
    const Halves &halves = halves_of(xs, ys, n);
    long long count = 0, all = 0;
    const int *a = halves.sums.data();
    for (size_t m = 0; m < halves.weight.size(); m++) {
        const int *b = a + halves.nfirst;
        count += halves.weight[m] * pairs_beyond(a, halves.nfirst, b, halves.nsecond, s, upper);
        a = b + halves.nsecond;
        all += halves.weight[m] * static_cast<long long>(halves.nfirst * halves.nsecond);
    }
    return static_cast<double>(count) / static_cast<double>(all);
}

double spearman_edgeworth_tail(int n, long long d, int upper)
{
    if (n < 2 || d < 0)
        return -1.0;
    double cube = static_cast<double>(n) * (static_cast<double>(n) * n - 1.0);
    // The tail's first value: d itself above, the next even value below.
    double first = upper ? static_cast<double>(d) : static_cast<double>(d) + 2.0;
    double x = (6.0 * (first - 1.0) / cube - 1.0) * std::sqrt(n - 1.0);
    return upper ? edgeworth(n, x) : edgeworth(n, -x);
}

double spearman_t_tail(double r, int n)
{
    if (n < 3)
        return -1.0;
    if (std::fabs(r) >= 1.0)
        return 0.0;
    double df = n - 2;
    double t2 = r * r * df / (1.0 - r * r);
    return 0.5 * f_prob(t2, 1, n - 2);
}

double spearman_tail(const float *x, const float *y, int n, double r, int *method)
{
    if (n <= MAXN) {
        *method = SPEARMAN_EXACT;
        return spearman_exact_tail(x, y, n);
    }
    if (n <= SPEARMAN_EDGEWORTH_MAXN && !tied(x, n) && !tied(y, n)) {
        *method = SPEARMAN_EDGEWORTH;
        long long d = 0;
        for (int i = 0; i < n; i++) {
            long long diff = std::lround(x[i]) - std::lround(y[i]);
            d += diff * diff;
        }
        long long nn = n;
        // Perfect agreement, or disagreement, is one ordering of n!.
        if (d == 0 || 3 * d == nn * nn * nn - nn) {
            *method = SPEARMAN_EXACT;
            return std::exp(-std::lgamma(n + 1.0));
        }
        // rho >= 0 exactly when D is at most its mean, (n^3 - n) / 6.
        bool upper = 6 * d > nn * nn * nn - nn;
        double p = spearman_edgeworth_tail(n, d, upper);
        // In the far tail the series' correction outweighs the normal tail
        // and the sum falls to 0, which no ordering's probability is.
        if (p > 0.0)
            return p;
    }
    *method = SPEARMAN_T;
    return spearman_t_tail(r, n);
}

}  // namespace suite
