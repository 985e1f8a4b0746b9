// fixed6 against printf's "%.6f": the same bytes for every double tried.
// The sweeps aim where a formatter goes wrong: the doubles nearest to every
// rounding boundary k + 0.5 millionths (and their neighbours) over every
// probability, the exact ties, numbers whose whole part gains a digit, the
// edges of each power of two up to where printf takes over, random doubles
// of every magnitude and sign, and random bit patterns.
//
// FIXED_SWEEP=full (some minutes) takes every boundary up to 50 instead of
// up to 1, and many more doubles in the other sweeps.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "suite.h"

using namespace suite;

namespace {

bool full_sweep()
{
    const char *v = std::getenv("FIXED_SWEEP");
    return v && std::strcmp(v, "full") == 0;
}

// Counts the doubles tried and those printed otherwise than by printf,
// reporting the first few.
struct Tally {
    long tried = 0;
    long wrong = 0;

    void check(double x)
    {
        char ours[FIXED6_SIZE], theirs[FIXED6_SIZE];
        int n = fixed6(x, ours);
        int m = snprintf(theirs, sizeof theirs, "%.6f", x);
        tried++;
        if (n != m || std::strcmp(ours, theirs) != 0) {
            if (++wrong <= 10)
                ADD_FAILURE() << "x = " << std::hexfloat << x << ": fixed6 gives \"" << ours
                              << "\" (" << n << "), printf \"" << theirs << "\" (" << m << ")";
        }
    }

    // x and -x, and `around` doubles on either side of each.
    void check_around(double x, int around)
    {
        for (double y : {x, -x}) {
            check(y);
            double up = y, down = y;
            for (int i = 0; i < around; i++) {
                up = std::nextafter(up, INFINITY);
                down = std::nextafter(down, -INFINITY);
                check(up);
                check(down);
            }
        }
    }
};

double from_bits(uint64_t bits)
{
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

uint64_t Rng = 0x9e3779b97f4a7c15u;
uint64_t next_random()
{
    // xorshift64*: any fixed generator does; the seed fixes the sweep.
    Rng ^= Rng >> 12;
    Rng ^= Rng << 25;
    Rng ^= Rng >> 27;
    return Rng * 0x2545f4914f6cdd1du;
}

struct TextCase {
    double x;
    const char *text;
};

// Values whose text is known by hand: exact ties (k + 1/2 millionths that
// are binary fractions) go to the even count, like printf; zeros and
// negatives that round to zero keep their sign; the largest values below
// and at 2^43 (where printf takes over); the special values.
TEST(Fixed6, KnownTexts)
{
    const TextCase cases[] = {
        {0.0, "0.000000"},
        {-0.0, "-0.000000"},
        {1.0, "1.000000"},
        {0.5, "0.500000"},
        {0.1, "0.100000"},
        {0.0078125, "0.007812"},        // 7812.5 millionths: tie, down to even
        {0.0234375, "0.023438"},        // 23437.5: tie, up to even
        {-0.0078125, "-0.007812"},
        {0.0000005, "0.000000"},        // the double is just below 1/2 millionth
        {0.0000015, "0.000002"},        // just above 3/2
        {-1e-9, "-0.000000"},
        {4.9406564584124654e-324, "0.000000"},
        {9.9999995, "9.999999"},        // just below the boundary
        {9.99999950000001, "10.000000"},  // just above it: a new digit
        {999999.9999996, "1000000.000000"},
        {123456.789, "123456.789000"},
        {8796093022207.0, "8796093022207.000000"},
        {8796093022207.9990234375, "8796093022207.999023"},  // largest below 2^43
        {8796093022208.0, "8796093022208.000000"},
        {-8796093022208.5, "-8796093022208.500000"},
        {1e20, "100000000000000000000.000000"},
        {INFINITY, "inf"},
        {-INFINITY, "-inf"},
        {NAN, "nan"},
    };
    for (const auto &c : cases) {
        char buf[FIXED6_SIZE];
        int n = fixed6(c.x, buf);
        EXPECT_STREQ(buf, c.text) << std::hexfloat << c.x;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.text))) << c.text;
    }
    // The longest text, the largest double's, fits the room given.
    char buf[FIXED6_SIZE];
    int n = fixed6(-1.7976931348623157e308, buf);
    EXPECT_EQ(n, 317);
    EXPECT_LT(n, FIXED6_SIZE);
}

// Every rounding boundary (2k + 1) / 2000000 of the probabilities [0, 1],
// and up to 50 in the full sweep: the nearest double and its neighbours,
// both signs. Each boundary's nearest double is the division rounded once.
TEST(Fixed6, EveryBoundaryOfProbabilities)
{
    const long last = full_sweep() ? 50000000 : 1000000;
        Tally t;
    for (long k = 0; k <= last; k++)
        t.check_around(static_cast<double>(2 * k + 1) / 2000000.0, 1);
    EXPECT_EQ(t.wrong, 0) << "of " << t.tried;
}

// Boundaries of every size below 2^43: random counts of millionths in each
// power of ten, where the doubles grow coarser than a millionth from about
// 8.6e9 on.
TEST(Fixed6, BoundariesOfEveryMagnitude)
{
    const int per_decade = full_sweep() ? 2000000 : 10000;
    Tally t;
    for (int decade = 0; decade <= 18; decade++) {
        uint64_t low = 1, span;
        for (int i = 0; i < decade; i++)
            low *= 10;
        span = low * 9;
        for (int i = 0; i < per_decade; i++) {
            uint64_t k = low + next_random() % span;
            // (2k + 1) / 2e6 in one rounding while 2k + 1 is exact.
            double x = k < (UINT64_C(1) << 52) ? static_cast<double>(2 * k + 1) / 2000000.0
                                               : (static_cast<double>(k) + 0.5) / 1000000.0;
            t.check_around(x, 1);
        }
    }
    EXPECT_EQ(t.wrong, 0) << "of " << t.tried;
}

// Where the whole part gains a digit (10^j and the boundary half a
// millionth below it), where the exponent changes (each power of two), and
// the edge where printf takes over (2^43): many doubles on either side.
TEST(Fixed6, PowersOfTenAndTwo)
{
    const int around = full_sweep() ? 2000 : 200;
    Tally t;
    for (int j = -7; j <= 16; j++) {
        double p = std::pow(10.0, j);
        t.check_around(p, around);
        t.check_around(p - 0.0000005, around);
        t.check_around(p + 0.0000005, around);
    }
    for (int e = -60; e <= 60; e++)
        t.check_around(std::ldexp(1.0, e), around);
    EXPECT_EQ(t.wrong, 0) << "of " << t.tried;
}

// Random doubles: a random exponent from 2^-40 to 2^50 with a random
// mantissa and sign, which covers every shift the rounding takes; then
// random bit patterns, subnormals, infinities and NaNs among them.
TEST(Fixed6, RandomDoubles)
{
    const long count = full_sweep() ? 50000000 : 500000;
    Tally t;
    for (long i = 0; i < count; i++) {
        uint64_t r = next_random();
        uint64_t biased = 1023 - 40 + (r >> 52) % 91;
        t.check(from_bits((r & 0x800fffffffffffffu) | biased << 52));
    }
    for (long i = 0; i < count / 10; i++)
        t.check(from_bits(next_random()));
    EXPECT_EQ(t.wrong, 0) << "of " << t.tried;
}

}  // namespace
