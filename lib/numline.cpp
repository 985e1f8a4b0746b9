// numline: the scale printed under a set of five-number plots.
#include <cstdio>

#include "suite.h"

namespace suite {

void numline_print(double low, double high, int width)
{
    char scratch[512];
    int lowlen = snprintf(scratch, sizeof scratch, "%-.3f", low);
    int highlen = snprintf(scratch, sizeof scratch, "%.3f", high);
    int n = width - lowlen - highlen;
    printf("%-.3f", low);
    for (int i = 0; i < n; i++)
        putchar(' ');
    printf("%.3f", high);
    putchar('\n');
}

}  // namespace suite
