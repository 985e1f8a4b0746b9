// Module kruskal: the exact permutation distribution of the Kruskal-Wallis
// statistic H for two or three groups, conditional on the ties: the upper
// tail P(H >= observed) over every way of sharing the pooled values out
// into groups of the observed sizes, all equally likely.
//
// H depends on an assignment only through the groups' rank sums R_i:
// H = 12 / (N(N + 1)) * sum(R_i^2 / n_i) - 3(N + 1), divided by the tie
// correction, which the pooled values fix. So H grows with sum(R_i^2 / n_i),
// and with doubled ranks (integers) and L = n_1 n_2 ... n_k the integer
//     S = sum (2 R_i)^2 * (L / n_i)
// orders assignments exactly as H does. Every comparison is made on S, so
// an assignment whose H equals the observed one always counts.
//
// Algorithm: counting over rank-sum vectors, never over permutations.
// - Two groups: S is a function of the first group's rank sum alone, whose
//   distribution the shift algorithm of module ranksum counts.
// - Three groups: count[i][j][s][t] is the number of ways of putting, of
//   the values seen so far, i into group a with doubled rank sum s and j
//   into group b with sum t (the rest into group c). A new value of doubled
//   rank w joins a, b or c:
//       count[i][j][s][t] += count[i-1][j][s-w][t] + count[i][j-1][s][t-w]
//   taken for i and then j from high to low, so each value is placed once.
//   Groups a and b are the two smallest. States with more values in c than
//   it holds can never reach the end and are left alone.
// Counts are doubles, exact integers up to 2^53 (every three-group design
// within the limit below), and relatively good to about 1e-16 beyond.
//
// Cost (three groups): n values times (n_a + 1)(n_b + 1) slices of
// (2 n n_a + 1)(2 n n_b + 1) sums at the worst. At KRUSKAL_MAXN3 = 18,
// groups of 6, 6 and 6, that is about 1e8 additions and 14 MB, some 20 ms
// (bench/RESULTS.md); groups of at most 5 and 15 values in all, the largest
// the printed tables cover, take about 5 ms.
#include "suite.h"

#include <algorithm>
#include <new>
#include <vector>

namespace suite {

namespace {

bool ranks_fit(const int *twice, int n, int limit)
{
    if (n < 1 || n > limit)
        return false;
    for (int i = 0; i < n; i++)
        if (twice[i] < 0 || twice[i] > 2 * limit)
            return false;
    return true;
}

// Two groups: count the first group's sums, then read S off each.
double two_groups(const int *twice, int n, const int *sizes, long long observed, double *total)
{
    long long all = 0;
    for (int i = 0; i < n; i++)
        all += twice[i];
    long long mult0 = sizes[1], mult1 = sizes[0];   // L / n_0 and L / n_1
    long span = ranksum_span(twice, n, sizes[0]);
    if (span < 0)
        return -1.0;
    std::vector<double> count;
    try {
        count.assign(span + 1, 0.0);
    } catch (const std::bad_alloc &) {
        return -1.0;
    }
    if (ranksum_counts(twice, n, sizes[0], count.data()) != 0)
        return -1.0;
    double hits = 0.0, sum = 0.0;
    for (long s = 0; s <= span; s++) {
        if (count[s] == 0.0)
            continue;
        long long rest = all - s;
        long long stat = s * s * mult0 + rest * rest * mult1;
        sum += count[s];
        if (stat >= observed)
            hits += count[s];
    }
    *total = sum;
    return hits;
}

double three_groups(const int *twice, int n, const int *sizes, long long observed,
                    double *total)
{
    // a and b: the two smallest groups, whose sums the table holds.
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [sizes](int x, int y) { return sizes[x] < sizes[y]; });
    int na = sizes[order[0]], nb = sizes[order[1]], nc = sizes[order[2]];
    long spanA = ranksum_span(twice, n, na), spanB = ranksum_span(twice, n, nb);
    if (spanA < 0 || spanB < 0)
        return -1.0;
    long wa = spanA + 1, wb = spanB + 1;
    size_t slice = static_cast<size_t>(wa) * wb;
    std::vector<double> count;
    try {
        count.assign(static_cast<size_t>(na + 1) * (nb + 1) * slice, 0.0);
    } catch (const std::bad_alloc &) {
        return -1.0;
    }
    auto cell = [&](int i, int j) { return &count[(static_cast<size_t>(i) * (nb + 1) + j) * slice]; };
    cell(0, 0)[0] = 1.0;
    long reachA = 0, reachB = 0;   // largest sums the slices can hold so far
    for (int p = 0; p < n; p++) {
        int w = twice[p];
        reachA = std::min(spanA, reachA + w);
        reachB = std::min(spanB, reachB + w);
        int seen = p + 1;
        for (int i = std::min(seen, na); i >= 0; i--) {
            for (int j = std::min(seen - i, nb); j >= 0; j--) {
                if (seen - i - j > nc)
                    break;   // too many left for c: such a state cannot finish
                double *to = cell(i, j);
                if (i > 0) {
                    const double *from = cell(i - 1, j);
                    for (long s = reachA; s >= w; s--)
                        for (long t = 0; t <= reachB; t++)
                            to[s * wb + t] += from[(s - w) * wb + t];
                }
                if (j > 0) {
                    const double *from = cell(i, j - 1);
                    for (long s = 0; s <= reachA; s++)
                        for (long t = reachB; t >= w; t--)
                            to[s * wb + t] += from[s * wb + t - w];
                }
            }
        }
    }
    long long all = 0;
    for (int i = 0; i < n; i++)
        all += twice[i];
    long long L = static_cast<long long>(na) * nb * nc;
    const double *last = cell(na, nb);
    double hits = 0.0, sum = 0.0;
    for (long s = 0; s <= spanA; s++) {
        for (long t = 0; t <= spanB; t++) {
            double c = last[s * wb + t];
            if (c == 0.0)
                continue;
            long long u = all - s - t;
            long long stat = s * s * (L / na) + t * t * (L / nb) + u * u * (L / nc);
            sum += c;
            if (stat >= observed)
                hits += c;
        }
    }
    *total = sum;
    return hits;
}

}  // namespace

long long kruskal_statistic(const long long *twice_sums, const int *sizes, int k)
{
    long long L = 1;
    for (int i = 0; i < k; i++)
        L *= sizes[i];
    long long stat = 0;
    for (int i = 0; i < k; i++)
        stat += twice_sums[i] * twice_sums[i] * (L / sizes[i]);
    return stat;
}

double kruskal_count(const int *twice, int n, const int *sizes, int k,
                     const long long *observed, double *total)
{
    *total = 0.0;
    if (k != 2 && k != 3)
        return -1.0;
    int sum = 0;
    for (int i = 0; i < k; i++) {
        if (sizes[i] < 1)
            return -1.0;
        sum += sizes[i];
    }
    if (sum != n || !ranks_fit(twice, n, k == 2 ? RANKSUM_MAXN : KRUSKAL_MAXN3))
        return -1.0;
    // No rank sum can lie beyond the sum of all the doubled ranks; one that
    // does is no observation, and its square could overflow.
    long long all = 0;
    for (int i = 0; i < n; i++)
        all += twice[i];
    for (int i = 0; i < k; i++)
        if (observed[i] < 0 || observed[i] > all)
            return -1.0;
    long long stat = kruskal_statistic(observed, sizes, k);
    return k == 2 ? two_groups(twice, n, sizes, stat, total)
                  : three_groups(twice, n, sizes, stat, total);
}

double kruskal_tail(const int *twice, int n, const int *sizes, int k, const long long *observed)
{
    double total;
    double hits = kruskal_count(twice, n, sizes, k, observed, &total);
    if (hits < 0.0 || total <= 0.0)
        return -1.0;
    return hits / total;
}

}  // namespace suite
