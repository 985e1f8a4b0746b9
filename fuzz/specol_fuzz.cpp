// Fuzzes the line-range reader: a result is a count within the array, the
// overflow mark, or one of its error codes, and every stored value lies
// between 1 and the maximum. The reader of a range's ends agrees with it:
// the same error, or the first and last of the same run, or an open range
// whose start lies between 1 and the maximum.
#include "suite.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string request(reinterpret_cast<const char *>(data), size);
    const int maxcount = 1000, maxvalue = 32767;
    int array[maxcount];
    int count = size ? data[0] % 4 * 300 : 0;
    std::string word = request;
    int n = suite::specol(&request[0], array, nullptr, count, maxcount, maxvalue);
    if (n != maxcount + 1 && n != -3 && n != -4 && n != -5) {
        if (n < count || n > maxcount)
            abort();
        for (int i = count; i < n; i++)
            if (array[i] < 1 || array[i] > maxvalue)
                abort();
    }

    static int run[maxvalue];
    std::string again = word;
    int low, high;
    int code = suite::specrun(&again[0], maxvalue, &low, &high);
    std::string whole = word;
    int m = suite::specol(&whole[0], run, nullptr, 0, maxvalue, maxvalue);
    if (code == 0 && high == suite::RANGE_TO_END) {
        if (low < 1 || low > maxvalue)
            abort();
    } else if (code == 0) {
        if (m < 1 || run[0] != low || run[m - 1] != high || m != abs(high - low) + 1)
            abort();
    } else {
        // Both refuse the word, for the same reason unless it ends in a
        // minus sign, which specol never reads as a range.
        const char *text = word.c_str();
        size_t end = strlen(text);
        while (end > 0 && suite::is_blank(text[end - 1]))
            end--;
        bool open = end > 0 && text[end - 1] == '-';
        if (m >= 0 || (m != code && !open))
            abort();
    }
    return 0;
}
