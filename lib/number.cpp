// Classifies numeric text: not a number, integer (a zero fraction counts),
// real with a fraction, or real with an exponent. Callers judge every word
// here before converting it.
#include "suite.h"

#include <climits>
#include <cstdlib>
#include <cmath>

namespace suite {

static bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}

static const char *skip_blanks(const char *s)
{
    while (is_blank(*s))
        s++;
    return s;
}

int number(const char *word)
{
    const char *s = skip_blanks(word);
    if (*s == '\0')
        return NOT_NUMBER;
    if (*s == '+' || *s == '-') {
        if (!is_digit(s[1]) && s[1] != '.')
            return NOT_NUMBER;
        s++;
    }
    bool digits_before = false, digits_after = false;
    while (is_digit(*s)) {
        s++;
        digits_before = true;
    }
    int kind = INTEGER;
    if (*s == '.') {
        s++;
        // A fraction of zeros alone still makes an integer (5.0, .0, 5.).
        const char *t = s;
        bool zeros = false;
        while (*t == '0') {
            t++;
            zeros = true;
        }
        if (*skip_blanks(t) == '\0' && (digits_before || zeros))
            return INTEGER;
        kind = REAL;
        while (is_digit(*s)) {
            s++;
            digits_after = true;
        }
    }
    if (!digits_before && !digits_after)
        return NOT_NUMBER;
    if (*s == 'e' || *s == 'E') {
        kind = EXPONENT;
        s++;
        if (*s == '+' || *s == '-')
            s++;
        if (!is_digit(*s))
            return NOT_NUMBER;
        while (is_digit(*s))
            s++;
    }
    return *skip_blanks(s) == '\0' ? kind : NOT_NUMBER;
}

int wholenumber(const char *word)
{
    return number(word) == INTEGER;
}

int atoi_sat(const char *word)
{
    const char *s = skip_blanks(word);
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = (*s++ == '-');
    long long value = 0;
    for (; is_digit(*s); s++) {
        value = value * 10 + (*s - '0');
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

// Exact powers of ten. A decimal whose digits make an integer m no larger
// than 2^53 is m times or over one of these, both exact, so one rounding
// gives the correctly rounded value: the same double as atof.
static const double Pow10[] = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22,
};
static const int POW10_MAX = 22;
static const unsigned long long EXACT_MAX = 1ULL << 53;

double number_value(const char *word)
{
    const char *s = skip_blanks(word);
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = (*s++ == '-');
    // The digits, point aside, as one integer. It may wrap (unsigned
    // arithmetic), but more than 19 digits take the long way anyway.
    const char *first = s;
    unsigned long long mantissa = 0;
    for (; is_digit(*s); s++)
        mantissa = mantissa * 10 + static_cast<unsigned>(*s - '0');
    long digits = s - first, power = 0;
    if (*s == '.') {
        const char *point = ++s;
        for (; is_digit(*s); s++)
            mantissa = mantissa * 10 + static_cast<unsigned>(*s - '0');
        digits += s - point;
        power = point - s;
    }
    if (*s == 'e' || *s == 'E') {
        s++;
        bool down = false;
        if (*s == '+' || *s == '-')
            down = (*s++ == '-');
        // Held below a bound that no exact case comes near, so it cannot wrap.
        long exponent = 0;
        for (; is_digit(*s); s++)
            if (exponent < 10000)
                exponent = exponent * 10 + (*s - '0');
        power += down ? -exponent : exponent;
    }
    // Anything unusual, and what the exact cases miss, takes the long way.
    if (digits > 19 || mantissa > EXACT_MAX || power < -POW10_MAX || power > POW10_MAX ||
        *skip_blanks(s) != '\0')
        return atof(word);
    double value = power < 0 ? static_cast<double>(mantissa) / Pow10[-power]
                             : static_cast<double>(mantissa) * Pow10[power];
    return negative ? -value : value;
}

int single_value(double value, float *out)
{
    // From the midpoint between the largest float and 2^128 on, rounding
    // gives infinity; a plain conversion out of range is undefined anyway.
    static constexpr double overflow = 0x1.ffffffp+127;   // 2^128 - 2^103
    if (!(std::fabs(value) < overflow))
        return 0;
    *out = static_cast<float>(value);
    return 1;
}

}  // namespace suite
