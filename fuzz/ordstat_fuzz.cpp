// The five numbers of pooled columns, found by selection without a pooled
// copy (pairorder's Total row), against ordstat_summary on the pooled copy
// and against a stable sort of it: minimum, quartiles, median and maximum
// must be the same doubles, bit for bit, signs of zeros included, with
// subnormals, infinities and ties among the values; the columns stay as
// they were.
//
// Input: byte 0 gives the number of columns (1 to 8) and whether each
// value is a byte naming one of a few awkward values or four bytes of a
// float; the values follow, column after column.
#include "suite.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const float Awkward[16] = {0.0f, -0.0f, 1.0f, -1.0f, FLT_TRUE_MIN, -FLT_TRUE_MIN, FLT_MIN,
                           FLT_MIN / 3, HUGE_VALF, -HUGE_VALF, FLT_MAX, -FLT_MAX, 0.5f, 2.0f,
                           1e-9f, 3.0f};

bool same(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void compare(const char *what, const double *want, const double *got, int k, int n)
{
    for (int i = 0; i < 5; i++) {
        if (!same(want[i], got[i])) {
            std::fprintf(stderr, "%d columns of %d: number %d is %a, %s gives %a\n", k, n, i, got[i],
                         what, want[i]);
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // ordstat_summary prints its row; only its numbers count here.
    if (!std::freopen("/dev/null", "w", stdout))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    int k = data[0] % 8 + 1;
    bool raw = data[0] & 0x80;
    std::vector<float> all;
    for (size_t i = 1; i < size;) {
        float v;
        if (raw) {
            if (i + 4 > size)
                break;
            std::memcpy(&v, data + i, 4);
            i += 4;
            // The programs never hold NaN: what they read is a number.
            if (std::isnan(v))
                v = Awkward[data[i - 1] % 16];
        } else {
            v = Awkward[data[i] % 16];
            // The high bits, when set, make a plain value of a few ties.
            if (data[i] >= 64)
                v = static_cast<float>(data[i] >> 4) - 8.0f;
            i++;
        }
        all.push_back(v);
    }
    int n = static_cast<int>(all.size()) / k;
    if (n == 0)
        return 0;
    int total = k * n;
    // Each column in a block of its own, so that the sanitizers see a read
    // past its end.
    std::vector<std::vector<float>> columns(k);
    std::vector<const float *> pointers(k);
    for (int c = 0; c < k; c++) {
        columns[c].assign(all.begin() + c * n, all.begin() + (c + 1) * n);
        pointers[c] = columns[c].data();
    }
    all.resize(total);

    double fast[5];
    suite::ordstat_pooled(pointers.data(), k, n, fast);
    for (int c = 0; c < k; c++)
        if (std::memcmp(columns[c].data(), all.data() + c * n, n * sizeof(float)) != 0)
            std::abort();   // the columns were changed

    const double *summary = suite::ordstat_summary(all.data(), total, 1, "Total", 0);
    compare("ordstat_summary", summary, fast, k, n);

    std::vector<float> sorted(all);
    std::stable_sort(sorted.begin(), sorted.end(), [](float a, float b) { return a < b; });
    double reference[5] = {sorted[0], suite::centile_value(25, sorted.data(), total),
                           suite::centile_value(50, sorted.data(), total),
                           suite::centile_value(75, sorted.data(), total), sorted[total - 1]};
    compare("a stable sort", reference, fast, k, n);
    return 0;
}
