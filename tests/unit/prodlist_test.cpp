// Tests of modules prodlist and primes: building products of factorials and
// powers, reducing them onto primes, and evaluating them with their limits.
#include <climits>
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "numeric.h"

using namespace suite;

namespace {

// Smallest prime factor by plain trial division over every candidate.
int smallest_factor(int a)
{
    // Stops once d * d passes a, so a composite always shows a factor by its square root; primes
    // come back as themselves, and 1 also comes back as 1 because the loop never runs (for example
    // 91 gives 7, 97 gives 97).
    for (int d = 2; d * d <= a; d++)
        if (a % d == 0)
            return d;
    return a;
}

// C(n, k) exactly in 64 bits (fits for n <= 62).
uint64_t choose(int n, int k)
{
    // After step i, c holds C(n - k + i, i), so the division by i is exact; C(5, 2) runs 1, 4, 4 *
    // 5 / 2 = 10.
    uint64_t c = 1;
    for (int i = 1; i <= k; i++)
        c = c * (n - k + i) / i;
    return c;
}

// Owns one list from prodlist_new and frees it when the scope ends, so an ASSERT that leaves the
// test early still releases it.
struct ListGuard {
    Prodlist *list;
    explicit ListGuard(int size) : list(prodlist_new(size)) {}
    ~ListGuard() { prodlist_free(list); }
};

TEST(Primes, TheTwentyFivePrimesBelowHundred)
{
    // Walks the numbers below 100 in order, so the k-th prime found must sit at Primes[k]; the
    // ASSERT_LT comes before the index so Primes is never read past NPRIMES.
    int n = 0;
    for (int a = 2; a < 100; a++)
        if (smallest_factor(a) == a) {
            ASSERT_LT(n, NPRIMES);
            EXPECT_EQ(Primes[n], a);
            n++;
        }
    EXPECT_EQ(n, NPRIMES);
}

TEST(Primes, FactorTablesByElevenPrimeTrialDivision)
{
    // Static so the two tables of MAXFACTOR + 1 shorts stay off the stack; 961 = 31 * 31 and 841 =
    // 29 * 29 are composites whose only factors are large primes.
    static short factor[MAXFACTOR + 1], cofactor[MAXFACTOR + 1];
    primes_factor(factor, cofactor, 1, MAXFACTOR);
    struct Case {
        int a, factor, cofactor;
    };
    const Case cases[] = {
        {1, 1, 1},      {2, 1, 2},     {3, 1, 3},       {4, 2, 2},     {9, 3, 3},
        {961, 31, 31},  {997, 1, 997}, {1000, 2, 500},  {999, 3, 333}, {989, 23, 43},
        {841, 29, 29},  {991, 1, 991}, {143, 11, 13},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(factor[c.a], c.factor) << c.a;
        EXPECT_EQ(cofactor[c.a], c.cofactor) << c.a;
    }
    // Every entry, against an independent trial division.
    for (int a = 2; a <= MAXFACTOR; a++) {
        int f = smallest_factor(a);
        // The expected encoding: a prime has factor 1 and itself as cofactor, a composite its
        // smallest factor and the quotient, so 1000 gives 2 and 500.
        EXPECT_EQ(factor[a], f == a ? 1 : f) << a;
        EXPECT_EQ(cofactor[a], f == a ? a : a / f) << a;
    }
}

TEST(Primes, FactorFillsOnlyTheGivenRange)
{
    short factor[40], cofactor[40];
    // The -7 marks show that entries 9 and 21, just outside the asked range 10 to 20, are left
    // unwritten.
    for (int i = 0; i < 40; i++)
        factor[i] = cofactor[i] = -7;
    primes_factor(factor, cofactor, 10, 20);
    EXPECT_EQ(factor[9], -7);
    EXPECT_EQ(factor[21], -7);
    EXPECT_EQ(factor[10], 2);
    EXPECT_EQ(cofactor[10], 5);
    EXPECT_EQ(factor[19], 1);
    EXPECT_EQ(cofactor[19], 19);
}

TEST(Primes, Logarithms)
{
    for (int i = 0; i < NPRIMES; i++)
        EXPECT_EQ(primes_log(Primes[i]), std::log(static_cast<double>(Primes[i]))) << Primes[i];
    const int others[] = {101, 997, 1000, 1009, 5000};
    for (int n : others) {
        EXPECT_EQ(primes_log(n), std::log(static_cast<double>(n))) << n;
        EXPECT_EQ(primes_log(n), std::log(static_cast<double>(n))) << n << " cached";
    }
    EXPECT_EQ(primes_log(1), 0.0);
}

TEST(Prodlist, NewClearFree)
{
    // The exponent array runs from 0 to size, hence the check up to 30 inclusive; a negative size
    // or one beyond a short is refused with null, and free and clear accept null.
    ListGuard g(30);
    ASSERT_NE(g.list, nullptr);
    EXPECT_EQ(g.list->size, 30);
    for (int i = 0; i <= 30; i++)
        EXPECT_EQ(g.list->exponent[i], 0) << i;
    g.list->exponent[7] = 3;
    g.list->exponent[30] = -2;
    prodlist_clear(g.list);
    for (int i = 2; i <= 30; i++)
        EXPECT_EQ(g.list->exponent[i], 0) << i;

    EXPECT_EQ(prodlist_new(-1), nullptr);
    EXPECT_EQ(prodlist_new(SHRT_MAX + 1), nullptr);
    prodlist_free(nullptr);
    prodlist_clear(nullptr);
}

TEST(Prodlist, ClearedRecordIsExactlyOne)
{
    const int sizes[] = {0, 1, 2, 50, MAXFACTOR};
    for (int size : sizes) {
        ListGuard g(size);
        ASSERT_NE(g.list, nullptr);
        EXPECT_EQ(prodlist_value(g.list), 1.0) << size;
    }
}

TEST(Prodlist, FactorialSteps)
{
    ListGuard g(12);
    // The third argument is added to the exponents of 2 to n, so 5! then 3! with -1 leaves only 4
    // and 5, worth 20; a return of -1 means n was beyond the size.
    EXPECT_EQ(prodlist_factorial(g.list, 5, 1), 0);
    for (int i = 2; i <= 12; i++)
        EXPECT_EQ(g.list->exponent[i], i <= 5 ? 1 : 0) << i;
    EXPECT_EQ(prodlist_factorial(g.list, 3, -1), 0);
    for (int i = 2; i <= 12; i++)
        EXPECT_EQ(g.list->exponent[i], (i == 4 || i == 5) ? 1 : 0) << i;
    // n below 2 changes nothing; n above the size is refused untouched.
    EXPECT_EQ(prodlist_factorial(g.list, 1, 1), 0);
    EXPECT_EQ(prodlist_factorial(g.list, 0, -1), 0);
    EXPECT_EQ(prodlist_factorial(g.list, -5, 1), 0);
    EXPECT_EQ(prodlist_factorial(g.list, 13, 1), -1);
    for (int i = 2; i <= 12; i++)
        EXPECT_EQ(g.list->exponent[i], (i == 4 || i == 5) ? 1 : 0) << i;
    EXPECT_NEAR(prodlist_value(g.list), 20.0, 1e-12);
}

// Binomial coefficients built from three factorials, against exact integers.
TEST(Prodlist, BinomialCoefficients)
{
    struct Case {
        int n, k;
    };
    const Case cases[] = {{10, 3}, {10, 0}, {10, 10}, {52, 5}, {60, 30}, {61, 17}, {2, 1}, {97, 1}};
    for (const Case &c : cases) {
        // The list has only n entries, enough for n!, k! and (n - k)!; C(10, 3) = 120, and C(60,
        // 30) is beyond 2^53, so want is itself rounded, hence the relative tolerance.
        ListGuard g(c.n);
        prodlist_factorial(g.list, c.n, 1);
        prodlist_factorial(g.list, c.k, -1);
        prodlist_factorial(g.list, c.n - c.k, -1);
        double want = static_cast<double>(choose(c.n, c.k));
        EXPECT_NEAR(prodlist_value(g.list), want, want * 1e-13) << c.n << " " << c.k;
    }
}

struct PowerCase {
    int size;
    int base[4], power[4];
    double value;
    // prime exponents expected after reduction: {prime, exponent}, 0-ended
    int primes[6][2];
};

TEST(Prodlist, PowersReduceOntoPrimes)
{
    const PowerCase cases[] = {
        {4, {2, 4}, {1, -1}, 0.5, {{2, -1}}},
        {40, {12, 35}, {2, -1}, 144.0 / 35.0, {{2, 4}, {3, 2}, {5, -1}, {7, -1}}},
        {1000, {1000, 8}, {1, -1}, 125.0, {{5, 3}}},
        {1000, {961, 31}, {1, -2}, 1.0, {}},
        {1000, {997, 994}, {2, -1}, 997.0 * 997.0 / 994.0, {{997, 2}, {2, -1}, {7, -1}, {71, -1}}},
        {100, {64, 81}, {3, 2}, 262144.0 * 6561.0, {{2, 18}, {3, 8}}},
    };
    for (const PowerCase &c : cases) {
        ListGuard g(c.size);
        // The exponents are written directly on composite entries; prodlist_value moves them onto
        // primes, which the loop below checks afterwards, for example 12^2 / 35 becoming 2^4 3^2
        // 5^-1 7^-1, and 1000 / 8 leaving only 5^3.
        for (int j = 0; j < 4 && c.base[j]; j++)
            g.list->exponent[c.base[j]] = static_cast<short>(g.list->exponent[c.base[j]] + c.power[j]);
        double v = prodlist_value(g.list);
        EXPECT_NEAR(v, c.value, c.value * 1e-14) << c.base[0];
        // Entries not listed are expected to be zero, as when 961 / 31^2 cancels entirely.
        int want[MAXFACTOR + 1] = {};
        for (int j = 0; j < 6 && c.primes[j][0]; j++)
            want[c.primes[j][0]] = c.primes[j][1];
        for (int i = 2; i <= c.size; i++)
            EXPECT_EQ(g.list->exponent[i], want[i]) << "base " << c.base[0] << " entry " << i;
    }
}

// The limits: ln of the overflow value lies between 126 ln 2 and 127 ln 2.
TEST(Prodlist, OverflowAndUnderflowLimits)
{
    struct Case {
        int two;   // exponent of 2
        double value;
    };
    // Just inside each limit the true power comes back; one step beyond, and any further, gives
    // PRODLIST_HUGE or exactly zero.
    const Case cases[] = {
        {126, std::ldexp(1.0, 126)},
        {127, PRODLIST_HUGE},
        {200, PRODLIST_HUGE},
        {-126, std::ldexp(1.0, -126)},
        {-127, 0.0},
        {-200, 0.0},
    };
    for (const Case &c : cases) {
        ListGuard g(2);
        g.list->exponent[2] = static_cast<short>(c.two);
        double v = prodlist_value(g.list);
        // Clamped results are compared exactly, the others with a relative tolerance.
        if (c.value == 0.0 || c.value == PRODLIST_HUGE)
            EXPECT_EQ(v, c.value) << c.two;
        else
            EXPECT_NEAR(v, c.value, c.value * 1e-13) << c.two;
    }
    // The exact logarithms of the limits are already clamped by prodlist_exp.
    EXPECT_EQ(prodlist_exp(std::log(PRODLIST_HUGE)), PRODLIST_HUGE);
    EXPECT_EQ(prodlist_exp(-std::log(PRODLIST_HUGE)), 0.0);
    EXPECT_EQ(prodlist_exp(0.0), 1.0);
}

TEST(Prodlist, ThousandFactorialOverflowsAndUnderflows)
{
    ListGuard up(MAXFACTOR);
    prodlist_factorial(up.list, 1000, 1);
    EXPECT_EQ(prodlist_value(up.list), PRODLIST_HUGE);
    EXPECT_EQ(PRODLIST_HUGE, 1.7014117331926443e38);

    ListGuard down(MAXFACTOR);
    prodlist_factorial(down.list, 1000, -1);
    EXPECT_EQ(prodlist_value(down.list), 0.0);

    // Far beyond the limits, and back: 1000! / 999! = 1000.
    ListGuard ratio(MAXFACTOR);
    // Exponents cancel before any value is formed, so the ratio survives even though each
    // factorial alone is clamped.
    prodlist_factorial(ratio.list, 1000, 1);
    prodlist_factorial(ratio.list, 999, -1);
    EXPECT_NEAR(prodlist_value(ratio.list), 1000.0, 1e-9);
}

TEST(Prodlist, LoweredSizeRestrictsOperations)
{
    ListGuard g(100);
    g.list->exponent[50] = 9;   // outside the lowered range: never visited
    // Lowering size after allocation confines clear, factorial and value to entries 2 to 10: entry
    // 50 keeps its 9 and does not enter the result 10! / 8! = 90.
    g.list->size = 10;
    prodlist_clear(g.list);
    EXPECT_EQ(g.list->exponent[50], 9);
    EXPECT_EQ(prodlist_factorial(g.list, 11, 1), -1);
    prodlist_factorial(g.list, 10, 1);
    prodlist_factorial(g.list, 8, -1);
    EXPECT_NEAR(prodlist_value(g.list), 90.0, 1e-12);
    EXPECT_EQ(g.list->exponent[50], 9);
}

TEST(Prodlist, SizeBeyondFactorTablesIsRefused)
{
    // prodlist_new accepts MAXFACTOR + 1, but reduction refuses an entry beyond the factor tables:
    // 1001 stays unreduced and the value is -1.
    ListGuard g(MAXFACTOR + 1);
    ASSERT_NE(g.list, nullptr);
    g.list->exponent[1001] = 1;   // 7 * 11 * 13
    prodlist_reduce(g.list);
    EXPECT_EQ(g.list->exponent[1001], 1);
    EXPECT_EQ(prodlist_value(g.list), -1.0);
}

}  // namespace
