// Stores the value of an integer-valued option, or says why it cannot.
#include "suite.h"

namespace suite {

int setint(const char *progname, int optchar, const char *word, int *var, int min, int max)
{
    if (number(word) != INTEGER) {
        fprintf(stderr, "%s: -%c option requires an integer value\n", progname, optchar);
        return 1;
    }
    // Saturation keeps a huge value outside the bounds instead of wrapping
    // into them.
    int value = atoi_sat(word);
    if (value < min || value > max) {
        fprintf(stderr, "%s: -%c option value must be between %d and %d\n",
                progname, optchar, min, max);
        return 1;
    }
    *var = value;
    return 0;
}

}  // namespace suite
