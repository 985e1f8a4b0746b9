// Module chitest: prints a rows-by-columns table of counts with its totals
// and tests the independence of rows and columns with Pearson's chi-square,
// optionally with Yates' correction when there is one degree of freedom.
#include "suite.h"

#include <cmath>
#include <cstdio>

namespace suite {

double chitest_cell(double observed, double expected, int yates)
{
    double d = observed - expected;
    if (yates) {
        d = std::fabs(d) - 0.5;
        if (d < 0)
            d = 0;
    }
    if (std::fabs(expected) < 1e-9)
        return 0.0;
    return d * d / expected;
}

void chitest_table(const int *const *table, const char *const *rowlabels,
                   const char *const *collabels, int rows, int cols, int yates, int expform)
{
    if (rows > MAXCHIDIM || cols > MAXCHIDIM || rows < 2 || cols < 2)
        return;
    int df = (rows - 1) * (cols - 1);
    if (df > 1)
        yates = 0;

    // Totals are summed wide so that no total can wrap; they print as ints.
    long long rowtotal[MAXCHIDIM] = {}, coltotal[MAXCHIDIM] = {}, total = 0;
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < cols; j++) {
            rowtotal[i] += table[i][j];
            coltotal[j] += table[i][j];
            total += table[i][j];
        }
    // No expected frequency exists without a count.
    if (total == 0)
        return;

    int small = 0;
    double stat = 0.0;
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < cols; j++) {
            // The product is exact wherever a 64-bit one would be, and cannot
            // overflow for any counts.
            long double product = static_cast<long double>(rowtotal[i]) * coltotal[j];
            double expect = static_cast<double>(product) / static_cast<double>(total);
            if (expect < 5.0)
                small++;
            stat += chitest_cell(table[i][j], expect, yates);
        }

    if (collabels) {
        std::printf("\t");
        if (rowlabels)
            std::printf("%-6.6s ", "");
        for (int j = 0; j < cols; j++) {
            print_name(collabels[j], 6, 6, NAME_RIGHT);
            std::printf(" ");
        }
        std::printf("\n");
    }
    for (int i = 0; i < rows; i++) {
        std::printf("\t");
        if (rowlabels) {
            print_name(rowlabels[i], 6, 6, NAME_LEFT);
            std::printf(" ");
        }
        for (int j = 0; j < cols; j++)
            std::printf("%6d ", table[i][j]);
        std::printf("%6lld \n", rowtotal[i]);
    }
    std::printf("\t");
    if (rowlabels)
        std::printf("%-6.6s ", "");
    for (int j = 0; j < cols; j++)
        std::printf("%6lld ", coltotal[j]);
    std::printf("%6lld \n", total);

    if (yates)
        std::printf("\tNOTE: Yates' correction for continuity applied\n");
    if (small)
        std::printf("\tWARNING: %d of %d cells had expected frequencies less than %g\n", small, rows * cols, 5.0);
    chisq_line(stat, df, chisq_prob(stat, df), expform);
}

}  // namespace suite
