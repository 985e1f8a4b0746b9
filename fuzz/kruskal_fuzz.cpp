// The exact Kruskal-Wallis distribution of module kruskal against brute
// force: for a small pooled sample with ties, every assignment of the
// values to two or three groups of the given sizes is enumerated, and the
// number whose statistic reaches the observed one, and the number of all,
// must be exactly those of the enumeration. The statistic is judged here
// from H itself, in exact rational form, not from kruskal_statistic.
//
// Input: byte 0 gives the number of groups (2 or 3) and bytes 1 and 2 the
// sizes of the first groups; each later byte, up to 14 values for two
// groups and 10 for three, is a value from 0 to 5 (so ties are common) or,
// with its high bit set, a value of its own. The values go to the groups
// in order: that is the observed assignment.
#include "suite.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// sum(R_i^2 / n_i) as a fraction over the product of the sizes, from
// doubled rank sums: H grows with it.
__int128 spread(const long long *sums, const int *sizes, int k)
{
    __int128 product = 1;
    for (int i = 0; i < k; i++)
        product *= sizes[i];
    __int128 total = 0;
    for (int i = 0; i < k; i++)
        total += static_cast<__int128>(sums[i]) * sums[i] * (product / sizes[i]);
    return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5)
        return 0;
    int k = 2 + data[0] % 2;
    int most = k == 2 ? 14 : 10;
    int n = static_cast<int>(size - 3 < static_cast<size_t>(most) ? size - 3 : most);
    if (n < k)
        return 0;
    int sizes[3];
    sizes[0] = 1 + data[1] % (n - k + 1);
    if (k == 2) {
        sizes[1] = n - sizes[0];
    } else {
        sizes[1] = 1 + data[2] % (n - sizes[0] - 1);
        sizes[2] = n - sizes[0] - sizes[1];
    }
    std::vector<float> values(n);
    for (int i = 0; i < n; i++)
        values[i] = (data[3 + i] & 0x80) ? static_cast<float>(data[3 + i]) : data[3 + i] % 6;
    if (suite::rank_values(values.data(), nullptr, nullptr, n) != 0)
        return 0;
    std::vector<int> twice(n);
    for (int i = 0; i < n; i++)
        twice[i] = static_cast<int>(2.0f * values[i]);
    long long observed[3] = {0, 0, 0};
    for (int i = 0, g = 0, left = sizes[0]; i < n; i++) {
        while (left == 0)
            left = sizes[++g];
        observed[g] += twice[i];
        left--;
    }
    __int128 least = spread(observed, sizes, k);

    // Every assignment: each value's group is a digit in base k.
    int ways = 1;
    for (int i = 0; i < n; i++)
        ways *= k;
    double hits = 0.0, all = 0.0;
    for (int code = 0; code < ways; code++) {
        int count[3] = {0, 0, 0};
        long long sums[3] = {0, 0, 0};
        for (int i = 0, c = code; i < n; i++, c /= k) {
            count[c % k]++;
            sums[c % k] += twice[i];
        }
        bool fits = true;
        for (int g = 0; g < k; g++)
            fits = fits && count[g] == sizes[g];
        if (!fits)
            continue;
        all += 1.0;
        if (spread(sums, sizes, k) >= least)
            hits += 1.0;
    }
    double total = -1.0;
    double got = suite::kruskal_count(twice.data(), n, sizes, k, observed, &total);
    if (got != hits || total != all) {
        std::fprintf(stderr, "%d groups of %d %d %d: %.17g of %.17g, enumeration %.17g of %.17g\n",
                     k, sizes[0], sizes[1], k == 3 ? sizes[2] : 0, got, total, hits, all);
        std::abort();
    }
    return 0;
}
