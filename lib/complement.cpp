// Module complement: 1 - x for a number typed in decimal, worked out on its
// digits so that the answer is rounded once. Subtracting the double nearest
// x carries the rounding of x into the answer, which near x = 1 is a large
// part of it (0.999999999999999 would give 9.992007e-16 for 1e-15).
#include "suite.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace suite {

double complement_of(const char *word)
{
    const char *s = word;
    while (*s == ' ' || *s == '+' || *s == '-')
        s++;
    std::vector<char> digits;  // every digit as typed; `point` of them before the point
    long point = 0;
    for (bool seen_point = false; (*s >= '0' && *s <= '9') || *s == '.'; s++) {
        if (*s == '.')
            seen_point = true;
        else {
            digits.push_back(*s);
            point += !seen_point;
        }
    }
    if (*s == 'e' || *s == 'E') {
        long shift = std::strtol(s + 1, nullptr, 10);  // saturates at LONG_MIN/MAX
        point += std::max(-100000L, std::min(100000L, shift));
    }
    // x < 1e-400 leaves 1 - x equal to 1 in doubles.
    if (point < -400)
        return 1.0;
    // The digits of x after the point, then 10^n minus them: 1 - 0.f = 0.(10^n - f).
    std::string frac;
    for (long i = point; i < static_cast<long>(digits.size()); i++)
        frac += i < 0 ? '0' : digits[static_cast<size_t>(i)];
    for (long i = 0; i < point && i < static_cast<long>(digits.size()); i++)
        if (digits[static_cast<size_t>(i)] != '0')
            return 0.0;  // x is 1: its fraction is all zeros
    size_t last = frac.find_last_not_of('0');
    if (last == std::string::npos)
        return 1.0;  // x is 0
    frac.resize(last + 1);
    for (size_t i = 0; i < last; i++)
        frac[i] = static_cast<char>('9' - (frac[i] - '0'));
    frac[last] = static_cast<char>('0' + 10 - (frac[last] - '0'));
    return std::strtod(("0." + frac).c_str(), nullptr);
}

}  // namespace suite
