// Stores the value of a real-valued option, or says why it cannot.
#include "suite.h"

#include <cstdlib>

namespace suite {

int setreal(const char *progname, int optchar, const char *word, double *var)
{
    if (number(word) == NOT_NUMBER) {
        fprintf(stderr, "%s: -%c option requires a real value\n", progname, optchar);
        return 2;
    }
    *var = atof(word);
    return 0;
}

}  // namespace suite
