// Writes a double with six decimals, byte for byte what printf's "%.6f"
// writes, for the answers the programs print by the hundred thousand.
#include "suite.h"

#include <cstring>

namespace suite {

__extension__ typedef unsigned __int128 Wide;

// From 2^43 on, millionths no longer fit 64 bits: printf writes those.
static const int FIXED6_BIASED_LIMIT = 1023 + 43;

// x rounded to a count of millionths, as printf rounds it: the exact binary
// value, to nearest, an exact tie to even. x = m * 2^-shift with m below
// 2^53, so m * 10^6 is exact in 128 bits and the shift keeps every bit the
// rounding needs.
static uint64_t millionths(uint64_t m, int shift)
{
    // m * 10^6 < 2^73 is then below half of 2^shift: below half a millionth.
    if (shift > 73)
        return 0;
    Wide n = static_cast<Wide>(m) * 1000000u;
    uint64_t whole = static_cast<uint64_t>(n >> shift);
    Wide rest = n - (static_cast<Wide>(whole) << shift);
    Wide half = static_cast<Wide>(1) << (shift - 1);
    if (rest > half || (rest == half && (whole & 1)))
        whole++;
    return whole;
}

int fixed6(double x, char *buf)
{
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    int biased = static_cast<int>(bits >> 52 & 0x7ff);
    // Large magnitudes, infinities and NaN are rare: printf's own digits.
    if (biased >= FIXED6_BIASED_LIMIT)
        return snprintf(buf, FIXED6_SIZE, "%.6f", x);
    // Subnormals are far below half a millionth, like zero.
    uint64_t count = 0;
    if (biased != 0)
        count = millionths((bits & ((UINT64_C(1) << 52) - 1)) | UINT64_C(1) << 52, 1075 - biased);
    uint64_t whole = count / 1000000;
    uint32_t fraction = static_cast<uint32_t>(count % 1000000);

    // The digits of the whole part, backwards into a scratch area; then the
    // sign (negative zero and negatives that round to zero keep it, as in
    // printf), the whole part, the point and six decimals.
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    char *s = buf;
    if (bits >> 63)
        *s++ = '-';
    while (n > 0)
        *s++ = digits[--n];
    *s++ = '.';
    for (int i = 5; i >= 0; i--) {
        s[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    s += 6;
    *s = '\0';
    return static_cast<int>(s - buf);
}

}  // namespace suite
