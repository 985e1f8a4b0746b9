// Classifies numeric text: not a number, integer (a zero fraction counts),
// real with a fraction, or real with an exponent. Callers judge every word
// here before converting it.
#include "suite.h"

#include <climits>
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

int single_value(double value, float *out)
{
    // From the midpoint between the largest float and 2^128 on, rounding
    // gives infinity; a plain conversion out of range is undefined anyway.
    static const double overflow = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    if (!(std::fabs(value) < overflow))
        return 0;
    *out = static_cast<float>(value);
    return 1;
}

}  // namespace suite
