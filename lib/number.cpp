// Classifies numeric text: not a number, integer (a zero fraction counts),
// real with a fraction, or real with an exponent. Callers judge every word
// here before converting it.
#include "suite.h"

#include <climits>
#include <cstdlib>
#include <cmath>

namespace suite {

static bool is_blank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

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

// Exact powers of ten: a decimal of at most 15 significant digits divided by
// one of these is correctly rounded, the same double that atof gives.
static const double Pow10[] = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22,
};

double number_value(const char *word)
{
    const char *s = skip_blanks(word);
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = (*s++ == '-');
    unsigned long long mantissa = 0;
    int significant = 0, scale = 0;
    bool fraction = false;
    for (;; s++) {
        if (*s == '.' && !fraction) {
            fraction = true;
            continue;
        }
        if (!is_digit(*s))
            break;
        if ((mantissa || *s != '0') && ++significant > 15)
            return atof(word);
        mantissa = mantissa * 10 + (*s - '0');
        scale += fraction;
    }
    // Exponents, long fractions and anything unusual take the long way.
    if (*skip_blanks(s) != '\0' || scale > 22)
        return atof(word);
    double value = static_cast<double>(mantissa) / Pow10[scale];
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
