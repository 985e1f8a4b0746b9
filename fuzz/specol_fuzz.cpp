// Fuzzes the line-range reader: a result is a count within the array, the
// overflow mark, or one of its error codes, and every stored value lies
// between 1 and the maximum.
#include "suite.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string spec(reinterpret_cast<const char *>(data), size);
    const int maxcount = 1000, maxvalue = 32767;
    int array[maxcount];
    int count = size ? data[0] % 4 * 300 : 0;
    int n = suite::specol(&spec[0], array, nullptr, count, maxcount, maxvalue);
    if (n == maxcount + 1 || n == -3 || n == -4 || n == -5)
        return 0;
    if (n < count || n > maxcount)
        abort();
    for (int i = count; i < n; i++)
        if (array[i] < 1 || array[i] > maxvalue)
            abort();
    return 0;
}
