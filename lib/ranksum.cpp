// Module ranksum: the exact distribution of the rank sum of one sample drawn
// from pooled values, conditional on their ties: the permutation
// distribution behind the exact Mann-Whitney U test and the exact
// Kruskal-Wallis test of two groups.
//
// Average ranks are multiples of 1/2, so doubled ranks are integers and the
// question "how many ways can k of the n values add up to this sum" is a
// counting problem over integers. Every sum is compared as an integer, so a
// drawing whose sum equals the observed one always counts.
//
// Algorithm (the shift algorithm for a linear rank statistic): count[j][s]
// is the number of ways of choosing j of the values seen so far whose
// doubled ranks add up to s. A new value of doubled rank w is either left
// out, or joins a choice of j - 1 values, shifting its sums by w:
//     count[j][s] += count[j - 1][s - w]
// taken for j from high to low, so that each value is used at most once.
// Counts are doubles: exact integers up to 2^53 (every n up to 56), and
// beyond that each sum of positive terms keeps a relative error near 1e-16,
// far below the digits printed.
//
// Cost: n values times k + 1 rows of span + 1 sums, with span the largest
// doubled sum (at most 2nk): with the smaller sample as the k chosen
// (the other is its complement) and n at most RANKSUM_MAXN = 100, at most
// about 4e7 additions and 3 MB, some 10 ms; n = 40, the largest the
// printed tables cover, takes under a millisecond. Both tails come from
// one count.
#include "suite.h"

#include <new>
#include <vector>

namespace suite {

namespace {

long long doubled_total(const int *twice, int n)
{
    long long total = 0;
    for (int i = 0; i < n; i++)
        total += twice[i];
    return total;
}

bool fits(const int *twice, int n, int k)
{
    if (n < 1 || n > RANKSUM_MAXN || k < 0 || k > n)
        return false;
    for (int i = 0; i < n; i++)
        if (twice[i] < 0 || twice[i] > 2 * RANKSUM_MAXN)
            return false;
    return true;
}

}  // namespace

long ranksum_span(const int *twice, int n, int k)
{
    if (!fits(twice, n, k))
        return -1;
    // The largest sum is that of the k largest doubled ranks; any upper
    // bound serves, and the sum of all of them is one that needs no sort.
    std::vector<int> top(twice, twice + n);
    long span = 0;
    for (int j = 0; j < k; j++) {
        int best = j;
        for (int i = j + 1; i < n; i++)
            if (top[i] > top[best])
                best = i;
        std::swap(top[j], top[best]);
        span += top[j];
    }
    return span;
}

int ranksum_counts(const int *twice, int n, int k, double *count)
{
    long span = ranksum_span(twice, n, k);
    if (span < 0)
        return -1;
    long width = span + 1;
    std::vector<double> table;
    try {
        table.assign(static_cast<size_t>(k + 1) * width, 0.0);
    } catch (const std::bad_alloc &) {
        return -1;
    }
    table[0] = 1.0;   // no value chosen: the empty sum, once
    long reach = 0;   // largest sum any row can hold so far
    for (int i = 0; i < n; i++) {
        int w = twice[i];
        reach += w;
        if (reach > span)
            reach = span;
        int top = i + 1 < k ? i + 1 : k;
        for (int j = top; j >= 1; j--) {
            double *row = &table[static_cast<size_t>(j) * width];
            const double *below = row - width;
            for (long s = reach; s >= w; s--)
                row[s] += below[s - w];
        }
    }
    const double *last = &table[static_cast<size_t>(k) * width];
    for (long s = 0; s <= span; s++)
        count[s] = last[s];
    return 0;
}

int ranksum_tails(const int *twice, int n, int k, long long sum, double *lower, double *upper)
{
    *lower = *upper = -1.0;
    if (!fits(twice, n, k))
        return -1;
    // Count over the smaller of the sample and its complement: their sums
    // add up to the total, so one tail of the first is the other of the
    // second.
    long long total = doubled_total(twice, n);
    bool complement = 2 * k > n;
    if (complement) {
        k = n - k;
        sum = total - sum;
    }
    long span = ranksum_span(twice, n, k);
    std::vector<double> count;
    try {
        count.assign(span + 1, 0.0);
    } catch (const std::bad_alloc &) {
        return -1;
    }
    if (ranksum_counts(twice, n, k, count.data()) != 0)
        return -1;
    double all = 0.0, below = 0.0, above = 0.0;
    for (long s = 0; s <= span; s++) {
        all += count[s];
        if (s <= sum)
            below += count[s];
        if (s >= sum)
            above += count[s];
    }
    *lower = (complement ? above : below) / all;
    *upper = (complement ? below : above) / all;
    return 0;
}

double ranksum_tail(const int *twice, int n, int k, long long sum, int upper)
{
    double below, above;
    if (ranksum_tails(twice, n, k, sum, &below, &above) != 0)
        return -1.0;
    return upper ? above : below;
}

}  // namespace suite
