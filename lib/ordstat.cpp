// Module ordstat: one row of the five-number summary table (count, missing,
// minimum, quartiles, median, maximum), with the five numbers kept for reuse.
#include "suite.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace suite {

namespace {
double Five[5];  // minimum, 25%, median, 75%, maximum of the latest row
}

const double *ordstat_summary(const float *values, int n, int row, const char *name, int na) {
    if (row == 0)
        std::printf("%-9.9s %4s %4s %8s %8s %8s %8s %8s\n", "", "N", "NA", "Min", "25%",
                    "Median", "75%", "Max");
    std::vector<float> sorted;
    try {
        sorted.assign(values, values + n);
    } catch (const std::bad_alloc &) {
        fatal_bel("%s: No storage space left for data.\n", Argv0);
    }
    // The same order as the library's stable qsort (equal values, -0 and 0
    // among them, keep their input order), at a fraction of the cost.
    if (sort_floats(sorted.data(), nullptr, n))
        fatal_bel("%s: No storage space left for data.\n", Argv0);
    Five[0] = sorted[0];
    Five[1] = centile_value(25, sorted.data(), n);
    Five[2] = centile_value(50, sorted.data(), n);
    Five[3] = centile_value(75, sorted.data(), n);
    Five[4] = sorted[n - 1];
    std::printf("%-9.9s %4d %4d %8.2f %8.2f %8.2f %8.2f %8.2f\n", name, n, na, Five[0], Five[1],
                Five[2], Five[3], Five[4]);
    return Five;
}

}  // namespace suite
