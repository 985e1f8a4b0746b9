// Module ranksort: replaces an array of values by their ranks, equal values
// sharing the mean of the ranks they occupy (average ranks).
#include "suite.h"

#include <cmath>
#include <new>
#include <vector>

namespace suite {

namespace {

// Shell's method with Tokuda's gaps (1, 4, 9, 20, 46, ...): in place, no
// recursion, and no quadratic blow-up on sorted, reversed or interleaved
// input, which plain halving gaps suffer on some sizes.
void shell_sort(float *key, int *index, int n) {
    long gaps[48];
    int ngaps = 0;
    for (double h = 1.0; ngaps < 48; h = 2.25 * h + 1.0) {
        long g = static_cast<long>(std::ceil(h));
        if (ngaps > 0 && g >= n) break;
        gaps[ngaps++] = g;
    }
    for (int gi = ngaps - 1; gi >= 0; gi--) {
        long gap = gaps[gi];
        for (long i = gap; i < n; i++) {
            float k = key[i];
            int x = index[i];
            long j = i;
            while (j >= gap && key[j - gap] > k) {
                key[j] = key[j - gap];
                index[j] = index[j - gap];
                j -= gap;
            }
            key[j] = k;
            index[j] = x;
        }
    }
}

}  // namespace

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
    shell_sort(sorted, index, n);

    // Positions are summed in double: exact far beyond any array size.
    double possum = 0.0;
    int groupsize = 0;
    for (int p = 0; p < n; p++) {
        possum += p;
        groupsize++;
        if (p == n - 1 || sorted[p] != sorted[p + 1]) {
            float rank = static_cast<float>(possum / groupsize + 1.0);
            for (int q = p - groupsize + 1; q <= p; q++) values[index[q]] = rank;
            possum = 0.0;
            groupsize = 0;
        }
    }
    return 0;
}

}  // namespace suite
