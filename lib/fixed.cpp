// Writes a double with six decimals, byte for byte what printf's "%.6f"
// writes, for the answers the programs print by the hundred thousand.
#include "suite.h"

#include <cstring>

namespace suite {

__extension__ typedef unsigned __int128 Wide;

// From 2^43 on, millionths no longer fit 64 bits: printf writes those.
static const int FIXED6_BIASED_LIMIT = 1023 + 43;

// "00" to "99", for writing two digits at a time.
static const char Pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// x rounded to a count of millionths, as printf rounds it in the default
// rounding mode (the programs never change it): the exact binary value, to
// nearest, an exact tie to even. x = m * 2^-shift with m below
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

    // The sign (negative zero and negatives that round to zero keep it, as
    // in printf), the whole part, the point and six decimals, two digits at
    // a time.
    char *s = buf;
    if (bits >> 63)
        *s++ = '-';
    char digits[20];
    char *d = digits + sizeof digits;
    while (whole >= 100) {
        d -= 2;
        memcpy(d, Pairs + 2 * (whole % 100), 2);
        whole /= 100;
    }
    if (whole >= 10) {
        d -= 2;
        memcpy(d, Pairs + 2 * whole, 2);
    } else {
        *--d = static_cast<char>('0' + whole);
    }
    size_t n = static_cast<size_t>(digits + sizeof digits - d);
    memcpy(s, d, n);
    s += n;
    *s++ = '.';
    memcpy(s, Pairs + 2 * (fraction / 10000), 2);
    memcpy(s + 2, Pairs + 2 * (fraction / 100 % 100), 2);
    memcpy(s + 4, Pairs + 2 * (fraction % 100), 2);
    s += 6;
    *s = '\0';
    return static_cast<int>(s - buf);
}

}  // namespace suite
