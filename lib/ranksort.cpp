// Module ranksort: replaces an array of values by their ranks, equal values
// sharing the mean of the ranks they occupy (average ranks).
#include "suite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace suite {

namespace {

// Order-preserving 32-bit keys: unsigned comparison of the keys is the
// numeric order of the floats (-0 and 0 apart; the caller mends that).
inline uint32_t key_of(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

inline float float_of(uint32_t k)
{
    uint32_t u = (k & 0x80000000u) ? (k & 0x7fffffffu) : ~k;
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// Insertion sort for short runs (a case's ranks across its conditions).
void insertion_sort(float *key, int *index, int n)
{
    for (int i = 1; i < n; i++) {
        float k = key[i];
        int x = index ? index[i] : 0;
        int j = i;
        for (; j > 0 && key[j - 1] > k; j--) {
            key[j] = key[j - 1];
            if (index)
                index[j] = index[j - 1];
        }
        key[j] = k;
        if (index)
            index[j] = x;
    }
}

}  // namespace

// A least-significant-digit radix sort, three passes of 11 bits: linear in
// n, stable, and indifferent to the input's order, where comparison sorts
// cost most of the rank programs' time on large tables.
int sort_floats(float *values, int *index, int n)
{
    if (n < 64) {
        insertion_sort(values, index, n);
        return 0;
    }
    // Written before they are read: left uninitialised, they cost no pass
    // of clearing.
    std::unique_ptr<uint32_t[]> spare;
    std::unique_ptr<int[]> spare_index;
    try {
        spare.reset(new uint32_t[static_cast<size_t>(n)]);
        if (index)
            spare_index.reset(new int[static_cast<size_t>(n)]);
    } catch (const std::bad_alloc &) {
        return 1;
    }
    return sort_floats_spare(values, index, n, spare.get(), spare_index.get());
}

int sort_floats_spare(float *values, int *index, int n, uint32_t *spare, int *spare_index)
{
    if (n < 64) {
        insertion_sort(values, index, n);
        return 0;
    }
    const int BITS = 11, BUCKETS = 1 << BITS;
    size_t nzero = 0;
    for (int i = 0; i < n; i++)
        nzero += values[i] == 0.0f;
    // Every piece of work space is had before the first value is touched,
    // so that a failed allocation leaves the caller's arrays as they were.
    std::vector<size_t> count;
    std::vector<unsigned char> zero_signs;   // signs of the zeros, in input order
    std::vector<int> zero_index;             // and what index[] held for them
    try {
        count.resize(3 * BUCKETS);
        zero_signs.reserve(nzero);
        if (index)
            zero_index.reserve(nzero);
    } catch (const std::bad_alloc &) {
        return 1;
    }
    // The keys are built in the values' own storage.
    uint32_t *key = reinterpret_cast<uint32_t *>(values);
    static_assert(sizeof(float) == sizeof(uint32_t), "float keys");
    for (int i = 0; i < n; i++) {
        if (values[i] == 0.0f) {
            zero_signs.push_back(std::signbit(values[i]));
            if (index)
                zero_index.push_back(index[i]);
        }
        uint32_t k = key_of(values[i]);
        key[i] = k;
        for (int d = 0; d < 3; d++)
            count[d * BUCKETS + ((k >> (d * BITS)) & (BUCKETS - 1))]++;
    }
    uint32_t *from = key, *to = spare;
    int *ifrom = index, *ito = index ? spare_index : nullptr;
    for (int d = 0; d < 3; d++) {
        size_t *c = count.data() + d * BUCKETS;
        size_t sum = 0;
        for (int b = 0; b < BUCKETS; b++) {
            size_t t = c[b];
            c[b] = sum;
            sum += t;
        }
        for (int i = 0; i < n; i++) {
            size_t at = c[(from[i] >> (d * BITS)) & (BUCKETS - 1)]++;
            to[at] = from[i];
            if (index)
                ito[at] = ifrom[i];
        }
        std::swap(from, to);
        std::swap(ifrom, ito);
    }
    // Three passes leave the result in the spare arrays.
    for (int i = 0; i < n; i++)
        values[i] = float_of(from[i]);
    if (index)
        std::memcpy(index, ifrom, sizeof(int) * static_cast<size_t>(n));
    // The keys put every -0 before every 0; equal values keep their input
    // order instead, so the zeros take their signs back in that order.
    if (!zero_signs.empty()) {
        int first = 0;
        while (values[first] != 0.0f)
            first++;
        for (size_t z = 0; z < zero_signs.size(); z++) {
            values[first + z] = zero_signs[z] ? -0.0f : 0.0f;
            if (index)
                index[first + z] = zero_index[z];
        }
    }
    return 0;
}

void ranks_from_sorted(const float *sorted, const int *index, int n, float *ranks)
{
    // Positions are summed in double: exact far beyond any array size.
    double possum = 0.0;
    int groupsize = 0;
    for (int p = 0; p < n; p++) {
        possum += p;
        groupsize++;
        if (p == n - 1 || sorted[p] != sorted[p + 1]) {
            float rank = static_cast<float>(possum / groupsize + 1.0);
            for (int q = p - groupsize + 1; q <= p; q++) ranks[index[q]] = rank;
            possum = 0.0;
            groupsize = 0;
        }
    }
}

double rank_product_sum(const float *x, const float *y, int n)
{
    // Products of two such ranks are multiples of 1/4 below 2^30 and exact
    // in double, so is every partial sum (below 2^45), whatever the order:
    // four running sums instead of one chain of dependent additions.
    double sum[4] = {0.0, 0.0, 0.0, 0.0};
    int i = 0;
    for (; i + 4 <= n; i += 4)
        for (int j = 0; j < 4; j++)
            sum[j] += static_cast<double>(x[i + j]) * static_cast<double>(y[i + j]);
    for (; i < n; i++)
        sum[0] += static_cast<double>(x[i]) * static_cast<double>(y[i]);
    return (sum[0] + sum[1]) + (sum[2] + sum[3]);
}

double rank_correlation(const float *x, const float *y, int n, double xsquares,
                        double ysquares)
{
    // Average ranks keep the sum of 1 to n.
    double sum = 0.5 * n * (n + 1.0);
    return pearson_from_sums(n, sum, sum, xsquares, ysquares, rank_product_sum(x, y, n));
}

void case_rank_sums(const float *const *columns, int k, int n, double *sums)
{
    // A value with `less` smaller and `same` equal values (itself included)
    // in its case occupies the sorted positions less .. less + same - 1 and
    // has the average rank less + (same - 1) / 2 + 1. Ranks are multiples of
    // 1/2, so every sum of them is exact in double in any order: each column's
    // sum follows from counts taken pair of columns by pair, over the cases.
    for (int i = 0; i < k; i++)
        sums[i] = n;   // 2 less + same, summed; a value is the same as itself
    for (int i = 0; i < k; i++) {
        for (int j = i + 1; j < k; j++) {
            const float *x = columns[i], *y = columns[j];
            int below = 0, same = 0;   // cases where x < y, and x == y
            for (int c = 0; c < n; c++) {
                below += x[c] < y[c];
                same += x[c] == y[c];
            }
            sums[j] += 2.0 * below + same;
            sums[i] += 2.0 * (n - below - same) + same;
        }
    }
    for (int i = 0; i < k; i++)
        sums[i] = 0.5 * (sums[i] + n);
}

int rank_values(float *values, float *sort_work, int *index_work, int n) {
    if (n < 1) return 0;
    std::vector<int> own_index;
    std::vector<float> own_sorted;
    try {
        if (!index_work) own_index.resize(static_cast<size_t>(n));
        if (!sort_work) own_sorted.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc &) {
        return 1;
    }
    int *index = index_work ? index_work : own_index.data();
    float *sorted = sort_work ? sort_work : own_sorted.data();

    for (int i = 0; i < n; i++) {
        sorted[i] = values[i];
        index[i] = i;
    }
    if (sort_floats(sorted, index, n))
        return 1;

    ranks_from_sorted(sorted, index, n, values);
    return 0;
}

int doubled_rank(float rank)
{
    return static_cast<int>(std::lround(2.0 * rank));
}

}  // namespace suite
