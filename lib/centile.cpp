// Module centile: percentiles of a sorted array by linear interpolation
// between neighbouring order statistics, and the float ordering for qsort.
#include "suite.h"

namespace suite {

void centile_position(int percent, int n, int *at, double *fraction) {
    double pos = percent * 0.01 * n - 0.5;
    if (pos < 0.0) pos = 0.0;
    if (pos > n - 1) pos = n - 1;
    int i = static_cast<int>(pos);
    *at = i;
    *fraction = pos - i;
}

double centile_value(int percent, const float *sorted, int n) {
    int i;
    double f;
    centile_position(percent, n, &i, &f);
    if (f == 0.0) return sorted[i];
    return (1.0 - f) * sorted[i] + f * sorted[i + 1];
}

int compare_floats(const void *a, const void *b) {
    float x = *static_cast<const float *>(a);
    float y = *static_cast<const float *>(b);
    if (x < y) return -1;
    if (x == y) return 0;
    return 1;
}

}  // namespace suite
