// Fuzzes the numeric-text classifier: whatever it calls a number must be
// text that the C library converts completely, and an integer word must
// convert to the same value by atoi_sat and by strtod.
#include "suite.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string word(reinterpret_cast<const char *>(data), size);
    const char *w = word.c_str();
    int kind = suite::number(w);
    if (kind < 0 || kind > 3)
        abort();
    if (suite::wholenumber(w) != (kind == suite::INTEGER))
        abort();
    if (kind != suite::NOT_NUMBER && strlen(w) == size) {
        char *end;
        double value = strtod(w, &end);
        while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\v' || *end == '\f' || *end == '\r')
            end++;
        if (*end != '\0')
            abort();   // called a number, but not wholly numeric text
        if (kind == suite::INTEGER && std::fabs(value) < 1e9 && suite::atoi_sat(w) != static_cast<int>(value))
            abort();
    }
    return 0;
}
