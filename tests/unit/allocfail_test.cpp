// Failed allocations in the library: every routine that allocates is run with
// its first, second, third ... allocation failing in turn, and must then do
// exactly what its contract promises (return its failure value with the
// caller's data untouched, or end the run with its message), and succeed
// once no allocation fails. This program replaces the global allocation
// functions to make one chosen allocation fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "suite.h"
#include "support.h"

namespace {

long Countdown = -1;    // allocations left before the one that fails; -1: none
bool Injected = false;  // whether the chosen allocation was reached

void *allocate(std::size_t size)
{
    if (Countdown == 0) {
        Countdown = -1;
        Injected = true;
        return nullptr;
    }
    if (Countdown > 0)
        Countdown--;
    return std::malloc(size ? size : 1);
}

// Kept out of line: the compiler would otherwise see free() meet a pointer
// from operator new and take the pair for a mismatch.
__attribute__((noinline)) void release(void *p)
{
    std::free(p);
}

// The allocation `k` places from now (0: the next one) fails.
void fail_allocation(long k)
{
    Injected = false;
    Countdown = k;
}

// Stops the injection; true when the chosen allocation failed.
bool injected()
{
    Countdown = -1;
    return Injected;
}

}  // namespace

void *operator new(std::size_t size)
{
    if (void *p = allocate(size))
        return p;
    throw std::bad_alloc();
}

void *operator new[](std::size_t size)
{
    if (void *p = allocate(size))
        return p;
    throw std::bad_alloc();
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return allocate(size);
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return allocate(size);
}

void operator delete(void *p) noexcept { release(p); }
void operator delete[](void *p) noexcept { release(p); }
void operator delete(void *p, std::size_t) noexcept { release(p); }
void operator delete[](void *p, std::size_t) noexcept { release(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { release(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { release(p); }

using namespace suite;

namespace {

// Values with ties, both zeros and negatives, long enough for the sort that
// needs work space.
std::vector<float> sample(int n)
{
    std::vector<float> v(n);
    for (int i = 0; i < n; i++) {
        int r = (i * 7919 + 13) % 101 - 50;
        v[i] = r % 9 == 0 ? (i % 2 ? -0.0f : 0.0f) : static_cast<float>(r) / 4.0f;
    }
    return v;
}

const int Sizes[] = {5, 63, 64, 100, 4000};

TEST(SortFloatsAllocation, FailureMovesNothing)
{
    for (int n : Sizes) {
        for (bool with_index : {false, true}) {
            const std::vector<float> given = sample(n);
            std::vector<int> origin(n);
            for (int i = 0; i < n; i++)
                origin[i] = i;
            int failures = 0;
            for (long k = 0;; k++) {
                std::vector<float> v = given;
                std::vector<int> index = origin;
                fail_allocation(k);
                int result = sort_floats(v.data(), with_index ? index.data() : nullptr, n);
                if (!injected()) {
                    ASSERT_EQ(result, 0) << n;
                    std::vector<float> want = given;
                    std::stable_sort(want.begin(), want.end());
                    EXPECT_TRUE(same_bits(v, want)) << n;
                    break;
                }
                failures++;
                EXPECT_EQ(result, 1) << "n " << n << ", allocation " << k;
                EXPECT_TRUE(same_bits(v, given)) << "n " << n << ", allocation " << k;
                EXPECT_EQ(index, origin) << "n " << n << ", allocation " << k;
            }
            // The short arrays are sorted in place; the long ones need room.
            if (n < 64)
                EXPECT_EQ(failures, 0) << n;
            else
                EXPECT_GE(failures, with_index ? 3 : 2) << n;
        }
    }
}

// Ranks counted directly: below + (equal + 1) / 2.
std::vector<float> counted_ranks(const std::vector<float> &v)
{
    std::vector<float> r(v.size());
    for (size_t i = 0; i < v.size(); i++) {
        double below = 0, equal = 0;
        for (float x : v) {
            below += x < v[i];
            equal += x == v[i];
        }
        r[i] = static_cast<float>(below + (equal + 1) / 2);
    }
    return r;
}

TEST(RankValuesAllocation, FailureLeavesValuesUntouched)
{
    for (int n : Sizes) {
        const std::vector<float> given = sample(n);
        const std::vector<float> ranks = counted_ranks(given);
        // Bit 1: the caller supplies the sort array; bit 2: the index array.
        for (int supplied = 0; supplied < 4; supplied++) {
            int failures = 0;
            for (long k = 0;; k++) {
                std::vector<float> v = given, sortw(n);
                std::vector<int> indexw(n);
                fail_allocation(k);
                int result = rank_values(v.data(), supplied & 1 ? sortw.data() : nullptr,
                                         supplied & 2 ? indexw.data() : nullptr, n);
                if (!injected()) {
                    ASSERT_EQ(result, 0);
                    EXPECT_EQ(v, ranks) << "n " << n << ", supplied " << supplied;
                    break;
                }
                failures++;
                EXPECT_EQ(result, 1) << "n " << n << ", supplied " << supplied << ", allocation " << k;
                EXPECT_TRUE(same_bits(v, given))
                    << "n " << n << ", supplied " << supplied << ", allocation " << k;
            }
            // With both arrays supplied a short array needs no allocation at all.
            if (supplied == 3 && n < 64)
                EXPECT_EQ(failures, 0) << n;
            else
                EXPECT_GE(failures, 1) << "n " << n << ", supplied " << supplied;
        }
    }
}

// How many allocations a run of f makes when none fails.
template <typename F>
long allocations_made(F f)
{
    const long plenty = 1L << 40;
    fail_allocation(plenty);
    f();
    long made = plenty - Countdown;
    injected();
    return made;
}

TEST(OrdstatSummaryAllocation, FailureEndsTheRunWithItsMessage)
{
    Argv0 = "ordstat";
    for (int n : Sizes) {
        const std::vector<float> v = sample(n);
        testing::internal::CaptureStdout();
        long made = allocations_made([&] { ordstat_summary(v.data(), n, 1, "x", 0); });
        testing::internal::GetCapturedStdout();
        EXPECT_GE(made, n < 64 ? 1 : 3) << n;
        for (long k = 0; k < made; k++)
            EXPECT_EXIT(
                {
                    fail_allocation(k);
                    ordstat_summary(v.data(), n, 1, "x", 0);
                    std::_Exit(3);
                },
                testing::ExitedWithCode(1), "^\aordstat: No storage space left for data\\.\n$")
                << "n " << n << ", allocation " << k;
    }
}

// The one-tail sum of a table by binomial coefficients, for comparison.
double tail_by_coefficients(int a, int b, int c, int d)
{
    auto choose = [](int n, int k) {
        return std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0));
    };
    int m = std::min(std::min(a, b), std::min(c, d));
    int s = (a == m || d == m) ? -1 : 1;
    double sum = 0;
    for (int i = 0; i <= m; i++, a += s, d += s, b -= s, c -= s)
        sum += choose(a + b, a) * choose(c + d, c) / choose(a + b + c + d, a + c);
    return sum;
}

// Each table is larger than any before it, so that each needs a new product
// record; a failure leaves no record, and the next table must make one.
TEST(FisherAllocation, NoRecordGivesNoResultAndNoOutput)
{
    struct Table {
        int a, b, c, d;
    };
    const Table tables[] = {{2, 7, 8, 2}, {3, 9, 12, 1}, {10, 4, 5, 11}, {40, 60, 55, 45}};
    long k = 0;
    int failures = 0;
    for (const Table &t : tables) {
        fail_allocation(k);
        double tail = fisher_tail(t.a, t.b, t.c, t.d);
        if (injected()) {
            failures++;
            EXPECT_EQ(tail, -1.0) << "allocation " << k;
            // The printed test fails the same way and prints nothing.
            testing::internal::CaptureStdout();
            fail_allocation(0);
            fisher_test(t.a + 1, t.b, t.c, t.d);
            std::fflush(stdout);
            std::string out = testing::internal::GetCapturedStdout();
            EXPECT_TRUE(injected());
            EXPECT_EQ(out, "") << "allocation " << k;
            k++;
        }
        EXPECT_NEAR(fisher_tail(t.a, t.b, t.c, t.d), tail_by_coefficients(t.a, t.b, t.c, t.d),
                    1e-12)
            << t.a << " " << t.b << " " << t.c << " " << t.d;
    }
    EXPECT_GE(failures, 2);
}

// A failed allocation that nothing catches ends a program's run like its
// other fatal errors; any other uncaught exception still aborts. The
// exceptions leave a function that promises not to throw, as no test
// framework can then catch them.
void run_noexcept(void (*f)()) noexcept
{
    f();
}

void allocate_failing()
{
    fail_allocation(0);
    std::vector<int> v(100);
}

void throw_other()
{
    throw 5;
}

TEST(FrameAllocation, UncaughtFailureEndsWithOutOfMemory)
{
    static char name[] = "original";
    static char *argv[] = {name, nullptr};
    const ProgramInfo info = {"allocfail", "", "", nullptr, 0, nullptr, 0, nullptr, 0};
    EXPECT_EXIT(
        {
            program_start(info, argv);
            run_noexcept(allocate_failing);
        },
        testing::ExitedWithCode(1), "^allocfail: out of memory\n$");
    EXPECT_EXIT(
        {
            program_start(info, argv);
            run_noexcept(throw_other);
        },
        testing::KilledBySignal(SIGABRT), "");
}

}  // namespace
