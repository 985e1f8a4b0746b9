// Fuzzes the two decimal conversions that stand in for the C library's:
// fixed6 must write what printf's "%.6f" writes for any double (the first
// eight bytes taken as one), and number_value must give strtod's double, bit
// for bit, for any word that number accepts (the whole input taken as one).
#include "suite.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size >= sizeof(double)) {
        double x;
        memcpy(&x, data, sizeof x);
        char ours[suite::FIXED6_SIZE], theirs[suite::FIXED6_SIZE];
        int n = suite::fixed6(x, ours);
        int m = snprintf(theirs, sizeof theirs, "%.6f", x);
        if (n != m || strcmp(ours, theirs) != 0)
            abort();
    }
    std::string word(reinterpret_cast<const char *>(data), size);
    const char *w = word.c_str();
    if (strlen(w) == size && suite::number(w) != suite::NOT_NUMBER) {
        double fast = suite::number_value(w), slow = strtod(w, nullptr);
        if (memcmp(&fast, &slow, sizeof fast) != 0)
            abort();
    }
    return 0;
}
