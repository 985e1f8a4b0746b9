// Elementary functions off by the whole error the library's derivations
// allow them, for the perturbed-arithmetic build of the bound tests. Real
// roundings are far smaller
// than the worst cases a bound covers, so a bound that undercounts an error
// still holds on every point a test tries; here every call of log, exp and
// the others lands as far from the exact value as the derivations say it
// may, and a bound that undercounts fails.
//
// Only the library's calls are moved: its archive is copied with each
// function's name changed to perturbed_NAME (objcopy --redefine-sym), so
// the tests' own reference values keep the library functions as they are.
//
// SUITE_PERTURB chooses the direction of each call's error:
//   up, down       every call high, or every call low
//   alternate      high or low by the parity of the argument's bits, so
//                  that neighbouring arguments (z and z + 1, x and the
//                  next double) mostly take turns
//   random:SEED    a seeded random choice for each argument
// The choice goes by the argument and not by the call, so that each
// function stays a function, as the library's are: the code may take
// log z twice and rely on one value (the log sums' error tracking does),
// and a replayed search must see the values its literal one sees.
// Unset, or "off", leaves every function as the library gives it.
//
// The size of each error, in units of 2^-53 (double) or of long double's
// unit roundoff 2^-64, is the allowance of the table below, which
// SUITE_PERTURB_UNITS can lower for derivations that assume less
// ("log=2,exp=2"). Double results are placed that far from the long double
// value, which is some 2^11 times closer to the exact one; long double
// results have nothing closer to go by, so they move from the library's own
// value by the allowance less twice the error glibc documents for it, and
// stay within the allowance of the exact value.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>


namespace {

enum Mode { OFF, UP, DOWN, ALTERNATE, RANDOM };

// One row per wrapped function: the error its derivations allow, in units
// of its type's unit roundoff, relative to the result, or to 1 where the
// result is smaller (lgamma near its zeros at 1 and 2 is absolute); and
// glibc's own documented error in the same units (long double only).
struct Allowance {
    const char *name;
    double units;
    double own;
    bool absolute_near_zero;
};
Allowance Table[] = {
    {"log", 4.0, 0.0, false},     // chisq's GAMMA_LIBM; binomial assumes 2 (lowered there)
    {"exp", 4.0, 0.0, false},     // the same
    {"log1p", 4.0, 0.0, false},   // as log
    {"expm1", 4.0, 0.0, false},   // as exp, where the near tail's derivation uses it
    {"lgamma", 4.0, 0.0, true},   // measured against lgammal where a bound needs it
    {"pow", 2.0, 0.0, false},     // a unit in the last place
    {"atan", 2.0, 0.0, false},    // the same
    {"logl", 8.0, 2.0, false},    // WIDE_LIBM, and gamma_wide's 8 U
    {"expl", 8.0, 2.0, false},
    {"log1pl", 8.0, 2.0, false},
    {"expm1l", 8.0, 2.0, false},
    {"lgammal", 32.0, 10.0, true},  // WIDE_LGAMMA; chisq allows 64
    {"powl", 2.0, 0.0, false},
    {"atanl", 2.0, 0.0, false},
};
enum Fn { LOG, EXP, LOG1P, EXPM1, LGAMMA, POW, ATAN, LOGL, EXPL, LOG1PL, EXPM1L, LGAMMAL, POWL, ATANL };

struct Settings {
    Mode mode = OFF;
    uint64_t seed = 1;
};

Settings &settings()
{
    static Settings s;
    static bool ready = false;
    if (ready)
        return s;
    ready = true;
    const char *mode = std::getenv("SUITE_PERTURB");
    if (mode != nullptr) {
        const char *colon = std::strchr(mode, ':');
        size_t len = colon != nullptr ? static_cast<size_t>(colon - mode) : std::strlen(mode);
        const struct { const char *name; Mode mode; } modes[] = {
            {"up", UP}, {"down", DOWN}, {"alternate", ALTERNATE}, {"random", RANDOM}};
        for (const auto &m : modes)
            if (std::strlen(m.name) == len && std::strncmp(mode, m.name, len) == 0)
                s.mode = m.mode;
        if (colon != nullptr)
            s.seed = std::strtoull(colon + 1, nullptr, 10) * 0x9E3779B97F4A7C15ull + 1;
    }
    // "log=2,exp=2": lower allowances, never raise them past the table's.
    if (const char *units = std::getenv("SUITE_PERTURB_UNITS")) {
        for (const char *p = units; *p != '\0';) {
            const char *eq = std::strchr(p, '=');
            if (eq == nullptr)
                break;
            double v = std::strtod(eq + 1, nullptr);
            for (Allowance &a : Table)
                if (std::strlen(a.name) == static_cast<size_t>(eq - p) &&
                    std::strncmp(p, a.name, static_cast<size_t>(eq - p)) == 0 && v < a.units)
                    a.units = v;
            const char *comma = std::strchr(eq, ',');
            p = comma != nullptr ? comma + 1 : eq + std::strlen(eq);
        }
    }
    return s;
}

uint64_t mix(uint64_t z)
{
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

template <typename T> uint64_t bits_of(T v)
{
    unsigned char b[sizeof(T)] = {};
    std::memcpy(b, &v, sizeof(T) < 10 ? sizeof(T) : 10);  // long double: the 80 bits that count
    uint64_t h = 0;
    for (size_t i = 0; i < sizeof b && i < 10; i++)
        h = h * 131 + b[i];
    return h;
}

// The parity of an argument's bits (the 80 that count in a long double).
template <typename T> uint64_t parity_of(T v)
{
    unsigned char b[sizeof(T)] = {};
    std::memcpy(b, &v, sizeof(T) < 10 ? sizeof(T) : 10);
    unsigned bits = 0;
    for (size_t i = 0; i < sizeof(T) && i < 10; i++)
        bits += static_cast<unsigned>(__builtin_popcount(b[i]));
    return bits & 1;
}

// +1 or -1 for a call of function fn at an argument whose bits hash to
// arg and have the given parity; 0 when off.
int direction(Fn fn, uint64_t arg, uint64_t parity)
{
    Settings &s = settings();
    switch (s.mode) {
    case OFF: return 0;
    case UP: return 1;
    case DOWN: return -1;
    case ALTERNATE: return parity & 1 ? 1 : -1;
    case RANDOM: return (mix(s.seed ^ mix(arg ^ (static_cast<uint64_t>(fn) << 56))) >> 40) & 1 ? 1 : -1;
    }
    return 0;
}

// A double result: the value nearest to exact moved by the allowance, kept
// within it (one step back toward exact where the rounding overshot).
double off_double(Fn fn, uint64_t arg, uint64_t parity, long double exact)
{
    int dir = direction(fn, arg, parity);
    if (dir == 0 || !std::isfinite(exact))
        return static_cast<double>(exact);
    const Allowance &a = Table[fn];
    long double scale = fabsl(exact);
    if (a.absolute_near_zero && scale < 1.0L)
        scale = 1.0L;
    long double room = a.units * 0x1p-53L * scale;
    double d = static_cast<double>(exact + dir * room);
    if (fabsl(static_cast<long double>(d) - exact) > room)
        d = std::nextafter(d, static_cast<double>(exact));
    if (!std::isfinite(d))
        return static_cast<double>(exact);
    return d;
}

// A long double result moved from the library's by the allowance less
// twice glibc's own error, and one unit for this addition's rounding.
long double off_wide(Fn fn, uint64_t arg, uint64_t parity, long double value)
{
    int dir = direction(fn, arg, parity);
    if (dir == 0 || !std::isfinite(value))
        return value;
    const Allowance &a = Table[fn];
    long double scale = fabsl(value);
    if (a.absolute_near_zero && scale < 1.0L)
        scale = 1.0L;
    long double units = a.units - 2.0L * a.own - 1.0L;
    if (!(units > 0.0L))
        return value;
    long double moved = value + dir * units * (LDBL_EPSILON * 0.5L) * scale;
    return std::isfinite(moved) ? moved : value;
}

}  // namespace

extern "C" {
double perturbed_log(double x) { return off_double(LOG, bits_of(x), parity_of(x), logl(x)); }
double perturbed_exp(double x) { return off_double(EXP, bits_of(x), parity_of(x), expl(x)); }
double perturbed_log1p(double x) { return off_double(LOG1P, bits_of(x), parity_of(x), log1pl(x)); }
double perturbed_expm1(double x) { return off_double(EXPM1, bits_of(x), parity_of(x), expm1l(x)); }
double perturbed_lgamma(double x) { return off_double(LGAMMA, bits_of(x), parity_of(x), lgammal(x)); }
double perturbed_pow(double x, double y)
{
    return off_double(POW, bits_of(x) * 31 + bits_of(y), parity_of(x) ^ parity_of(y), powl(x, y));
}
double perturbed_atan(double x) { return off_double(ATAN, bits_of(x), parity_of(x), atanl(x)); }
long double perturbed_logl(long double x) { return off_wide(LOGL, bits_of(x), parity_of(x), logl(x)); }
long double perturbed_expl(long double x) { return off_wide(EXPL, bits_of(x), parity_of(x), expl(x)); }
long double perturbed_log1pl(long double x) { return off_wide(LOG1PL, bits_of(x), parity_of(x), log1pl(x)); }
long double perturbed_expm1l(long double x) { return off_wide(EXPM1L, bits_of(x), parity_of(x), expm1l(x)); }
long double perturbed_lgammal(long double x) { return off_wide(LGAMMAL, bits_of(x), parity_of(x), lgammal(x)); }
long double perturbed_powl(long double x, long double y)
{
    return off_wide(POWL, bits_of(x) * 31 + bits_of(y), parity_of(x) ^ parity_of(y), powl(x, y));
}
long double perturbed_atanl(long double x) { return off_wide(ATANL, bits_of(x), parity_of(x), atanl(x)); }
}

// The library's calls are moved and the tests' are not: a logarithm the
// library takes at run time (ln 101, cached by primes_log) lies above the
// exact one when every call is made high, below it when low, and never
// farther than its allowance. A check that the build is what it claims.
#include <gtest/gtest.h>

#include "numeric.h"

TEST(Perturbed, TheLibrarysCallsAreOff)
{
    Mode mode = settings().mode;
    ASSERT_NE(mode, OFF) << "SUITE_PERTURB is not set";
    volatile double x = 101.0;
    long double exact = logl(x);
    EXPECT_EQ(std::log(x), static_cast<double>(exact));
    long double moved = suite::primes_log(101);
    if (mode == UP) {
        EXPECT_GT(moved, exact);
    }
    if (mode == DOWN) {
        EXPECT_LT(moved, exact);
    }
    EXPECT_LE(fabsl(moved - exact), exact * Table[LOG].units * 0x1p-53L);
}
