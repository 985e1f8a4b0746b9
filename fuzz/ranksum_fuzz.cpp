// The rank-sum distribution of module ranksum against brute force: for a
// small pooled sample with ties, every choice of k values is enumerated,
// and the counts of each sum of doubled ranks, and both tails at every
// sum, must be exactly those of the enumeration.
//
// Input: byte 0 gives k (taken modulo n + 1); each later byte, up to 14 of
// them, is a value from 0 to 7 (so ties are common) or, with its high bit
// set, a value of its own.
#include "suite.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void fail(const char *what, int n, int k, long s, double want, double got)
{
    std::fprintf(stderr, "%d values, %d drawn, sum %ld: %s is %.17g, enumeration gives %.17g\n", n,
                 k, s, what, got, want);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    int n = static_cast<int>(size - 1 < 14 ? size - 1 : 14);
    int k = data[0] % (n + 1);
    std::vector<float> values(n);
    for (int i = 0; i < n; i++)
        values[i] = (data[1 + i] & 0x80) ? static_cast<float>(data[1 + i]) : data[1 + i] % 8;
    if (suite::rank_values(values.data(), nullptr, nullptr, n) != 0)
        return 0;
    std::vector<int> twice(n);
    for (int i = 0; i < n; i++)
        twice[i] = static_cast<int>(2.0f * values[i]);

    long span = suite::ranksum_span(twice.data(), n, k);
    if (span < 0)
        std::abort();
    std::vector<double> want(span + 1, 0.0);
    double all = 0.0;
    for (uint32_t mask = 0; mask < (1u << n); mask++) {
        if (__builtin_popcount(mask) != k)
            continue;
        long s = 0;
        for (int i = 0; i < n; i++)
            if (mask >> i & 1)
                s += twice[i];
        if (s > span)
            fail("the span", n, k, s, static_cast<double>(s), static_cast<double>(span));
        want[s] += 1.0;
        all += 1.0;
    }
    std::vector<double> got(span + 1, -1.0);
    if (suite::ranksum_counts(twice.data(), n, k, got.data()) != 0)
        std::abort();
    for (long s = 0; s <= span; s++)
        if (got[s] != want[s])
            fail("the count", n, k, s, want[s], got[s]);
    // Every tail, one beyond each end included.
    double below = 0.0;
    for (long s = -1; s <= span + 1; s++) {
        if (s >= 0 && s <= span)
            below += want[s];
        double lower = suite::ranksum_tail(twice.data(), n, k, s, 0);
        double upper = suite::ranksum_tail(twice.data(), n, k, s, 1);
        double at = s >= 0 && s <= span ? want[s] : 0.0;
        if (lower != below / all)
            fail("the lower tail", n, k, s, below / all, lower);
        if (upper != (all - below + at) / all)
            fail("the upper tail", n, k, s, (all - below + at) / all, upper);
    }
    return 0;
}
