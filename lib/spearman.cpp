// Module spearman: one-tailed p-values of Spearman's rho, the probability of
// a rho at least as far from 0 as the observed one, on its side:
// P(rho >= r) when r >= 0, else P(rho <= r).
//
// - Below SPEARMAN_EXACT_MAXN + 1 cases: exact, conditional on the ties,
//   by enumerating all n! orderings of one condition's ranks against the
//   other's. With the average ranks doubled to integers, rho is an
//   increasing function of the integer S = sum x_i y_i (the sums and sums of
//   squares of both rank sets do not change under reordering), so the
//   observed S is compared as an integer and an ordering that matches it
//   always counts. Orderings are visited by Heap's algorithm, one swap
//   each, which changes S by (x_a - x_b)(y_b - y_a): 9! = 362880 steps of a
//   few operations. The distribution depends only on the two sets of ranks,
//   so each pair of sets met is enumerated once and its counts kept
//   (a table of twenty conditions with one set of ranks is one enumeration).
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
#include <cstring>
#include <vector>

namespace suite {

namespace {

constexpr int MAXN = SPEARMAN_EXACT_MAXN;
constexpr int MAXDOUBLED = 2 * MAXN;                     // largest doubled rank
constexpr int MAXSUM = MAXN * MAXDOUBLED * MAXDOUBLED;   // largest S
constexpr int KEPT = 64;   // pairs of rank sets whose counts are kept

// The counts of S over all n! orderings for one pair of sorted rank sets.
struct Distribution {
    int n;
    int x[MAXN], y[MAXN];
    unsigned counts[MAXSUM + 1];
};

std::vector<Distribution> Kept;   // at most KEPT; the oldest is replaced
int Oldest = 0;

void enumerate(Distribution *d)
{
    int n = d->n;
    int x[MAXN], y[MAXN], c[MAXN] = {};
    std::memcpy(x, d->x, sizeof x);
    std::memcpy(y, d->y, sizeof y);
    std::memset(d->counts, 0, sizeof d->counts);
    int s = 0;
    for (int i = 0; i < n; i++)
        s += x[i] * y[i];
    d->counts[s]++;
    for (int i = 1; i < n;) {
        if (c[i] < i) {
            int a = i % 2 == 0 ? 0 : c[i];
            s += (x[a] - x[i]) * (y[i] - y[a]);
            std::swap(y[a], y[i]);
            d->counts[s]++;
            c[i]++;
            i = 1;
        } else {
            c[i] = 0;
            i++;
        }
    }
}

const Distribution *distribution(const int *xs, const int *ys, int n)
{
    for (const Distribution &d : Kept)
        if (d.n == n && std::equal(xs, xs + n, d.x) && std::equal(ys, ys + n, d.y))
            return &d;
    Distribution *d;
    if (static_cast<int>(Kept.size()) < KEPT) {
        Kept.emplace_back();
        d = &Kept.back();
    } else {
        d = &Kept[static_cast<size_t>(Oldest)];
        Oldest = (Oldest + 1) % KEPT;
    }
    d->n = n;
    std::copy(xs, xs + n, d->x);
    std::copy(ys, ys + n, d->y);
    enumerate(d);
    return d;
}

// Twice an average rank: an integer, as ranks are multiples of 1/2.
int doubled(float rank)
{
    return static_cast<int>(std::lround(2.0 * rank));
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
        xs[i] = doubled(x[i]);
        ys[i] = doubled(y[i]);
        sx += xs[i];
        sy += ys[i];
        s += xs[i] * ys[i];
    }
    bool upper = n * s - sx * sy >= 0;   // the sign of rho
    std::sort(xs, xs + n);
    std::sort(ys, ys + n);
    // S is symmetric in the two sets: keep one order of them.
    if (std::lexicographical_compare(ys, ys + n, xs, xs + n))
        std::swap_ranges(xs, xs + n, ys);
    const Distribution *d = distribution(xs, ys, n);
    double count = 0.0, all = 0.0;
    for (int v = 0; v <= MAXSUM; v++) {
        all += d->counts[v];
        if (upper ? v >= s : v <= s)
            count += d->counts[v];
    }
    return count / all;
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
