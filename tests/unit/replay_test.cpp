// The replayed bisection against the bisection itself, on functions made to
// be awkward: a tail that wiggles by as much as its stated error bound, one
// that is flat in places, roots at and beyond the ends of the interval, a
// poor or impossible starting guess, and a tail that is NaN in a region
// (where its bound is infinite).
// Every answer must be the same double; evaluations are counted to show
// the replay skips most of them.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "numeric.h"

using namespace suite;

namespace {

struct Shape {
    double wiggle;  // amplitude of the departure from exp(-x)
    double flat;    // below this x the tail is exactly 1
    double nan_from, nan_to;
    int calls;
};

// exp(-x) plus a deterministic sawtooth of the given amplitude: decreasing
// only to within the wiggle, as a long rounded series is.
double shape_tail(double x, void *arg)
{
    Shape *s = static_cast<Shape *>(arg);
    s->calls++;
    if (x >= s->nan_from && x < s->nan_to)
        return std::nan("");
    if (x < s->flat)
        return 1.0;
    double frac = x * 1e7 - std::floor(x * 1e7);
    return std::exp(-x) + s->wiggle * (2.0 * frac - 1.0);
}

// From where the tail may be NaN on, the bound admits to knowing nothing
// (a bound may not fall as x grows).
double shape_error(double x, void *arg)
{
    const Shape *s = static_cast<const Shape *>(arg);
    if (s->nan_to > s->nan_from && x >= s->nan_from)
        return HUGE_VAL;
    return x < s->flat ? 0.0 : s->wiggle;
}

double shape_density(double x, void *, double *bend)
{
    *bend = -1.0;
    return std::exp(-x);
}

double literal(Shape *s, double p, double low, double high, double v, double width)
{
    while (high - low > width) {
        if (shape_tail(v, s) < p)
            high = v;
        else
            low = v;
        v = (high + low) * 0.5;
        if (v == low || v == high)
            break;
    }
    return v;
}

struct Case {
    const char *what;
    Shape shape;
    double guess_factor;  // guess = root * this (0: no usable guess)
    bool cheap;           // whether the replay must skip most evaluations
};

TEST(Replay, SameAnswerAsTheBisection)
{
    const Case cases[] = {
        {"smooth", {0.0, 0.0, 0.0, 0.0, 0}, 1.001, true},
        {"wiggling by its whole error bound", {1e-9, 0.0, 0.0, 0.0, 0}, 1.01, true},
        {"wiggling by a lot", {1e-5, 0.0, 0.0, 0.0, 0}, 1.2, false},
        // A jump from 1 down to 0.61 at 0.5, where many p have no root.
        {"flat below 0.5", {1e-12, 0.5, 0.0, 0.0, 0}, 0.9, false},
        {"no usable guess", {1e-12, 0.0, 0.0, 0.0, 0}, 0.0, true},
        {"NaN in [2, 3)", {1e-12, 0.0, 2.0, 3.0, 0}, 1.0, false},
    };
    for (const Case &c : cases) {
        // Evaluations without and with bounds carried through the density
        // (exp(-x), exact; the tail is T only from where it stops being flat).
        long evaluations[2] = {0, 0}, bisections = 0;
        for (int k = 1; k < 400; k++) {
            double p = k / 400.0;
            for (double first : {1.0, 0.3, 25.0}) {
                for (int carried : {0, 1}) {
                    Shape s = c.shape;
                    double want = literal(&s, p, 0.0, 20.0, first, 1e-6);
                    bisections += carried ? 0 : s.calls;
                    s.calls = 0;
                    Replay r;
                    replay_start(&r, shape_tail, shape_error, shape_density, &s);
                    if (carried) {
                        r.density_error = 1e-6;
                        r.smooth_from = s.flat;
                    }
                    double guess = c.guess_factor > 0.0 ? -std::log(p) * c.guess_factor : -1.0;
                    replay_root(&r, p, guess, 0.0, 20.0, 1e-6);
                    double got = replay_bisect(&r, p, 0.0, 20.0, first, 1e-6, false);
                    evaluations[carried] += r.evaluations;
                    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
                        << c.what << (carried ? " (carried)" : "") << ": p " << p << " first "
                        << first << ": " << got << ", not " << want;
                }
            }
        }
        if (c.cheap) {
            EXPECT_LT(evaluations[0] * 3, bisections) << c.what;
            EXPECT_LT(evaluations[1], evaluations[0]) << c.what;
        }
    }
}

// Cheap bounds on T(x) = exp(-x) itself: exact's loose (1e-6), finer's
// tight (1e-12), the tail wiggling by its bound of 1e-9 about T. Finer
// bounds must decide the midpoints exact's leave open without changing an
// answer, so that only those within the tail's own bound are evaluated.
bool loose_bounds(double x, void *, double *lower, double *upper)
{
    *lower = std::exp(-x) - 1e-6;
    *upper = std::exp(-x) + 1e-6;
    return true;
}

bool tight_bounds(double x, void *, double *lower, double *upper)
{
    *lower = std::exp(-x) - 1e-12;
    *upper = std::exp(-x) + 1e-12;
    return true;
}

TEST(Replay, CheapBoundsDecideWithoutChangingAnswers)
{
    long with_finer = 0, without = 0;
    for (int k = 1; k < 400; k++) {
        double p = k / 400.0;
        for (bool finer : {false, true}) {
            Shape s = {1e-9, 0.0, 0.0, 0.0, 0};
            double want = literal(&s, p, 0.0, 20.0, 1.0, 1e-6);
            Replay r;
            replay_start(&r, shape_tail, shape_error, shape_density, &s);
            r.exact = loose_bounds;
            if (finer)
                r.finer = tight_bounds;
            replay_root(&r, p, -std::log(p) * 1.01, 0.0, 20.0, 1e-6);
            double got = replay_bisect(&r, p, 0.0, 20.0, 1.0, 1e-6, false);
            EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
                << "p " << p << (finer ? " with finer bounds" : "") << ": " << got << ", not " << want;
            (finer ? with_finer : without) += r.evaluations;
        }
    }
    EXPECT_LT(with_finer * 2, without);
}

// Roots outside the interval: the bisection runs to an end, and so must
// the replay, without evaluating every midpoint on the way.
TEST(Replay, RootBeyondTheEnds)
{
    for (double p : {1e-12, 0.9999999, 1.0 - 1e-15}) {
        Shape s = {1e-13, 0.0, 0.0, 0.0, 0};
        double want = literal(&s, p, 0.0, 20.0, 1.0, 1e-6);
        Replay r;
        replay_start(&r, shape_tail, shape_error, shape_density, &s);
        replay_root(&r, p, -std::log(p), 0.0, 20.0, 1e-6);
        double got = replay_bisect(&r, p, 0.0, 20.0, 1.0, 1e-6, false);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << p;
        EXPECT_LT(r.evaluations, 15) << p;
    }
}

// A side is proven only where the kept points prove it.
TEST(Replay, SideNeedsProof)
{
    Shape s = {1e-3, 0.0, 0.0, 0.0, 0};
    Replay r;
    replay_start(&r, shape_tail, shape_error, shape_density, &s);
    EXPECT_EQ(replay_side(&r, 1.0, 0.5), 0);  // nothing kept yet
    // tail(0.5) is about 0.607; tail(2) about 0.135, both give or take 1e-3.
    replay_decide(&r, 0.5, 0.5);
    replay_decide(&r, 2.0, 0.5);
    EXPECT_EQ(replay_side(&r, 0.4, 0.5), 1);
    EXPECT_EQ(replay_side(&r, 0.5, 0.6), 1);
    EXPECT_EQ(replay_side(&r, 0.5, 0.605), 0);  // within the two error bounds
    EXPECT_EQ(replay_side(&r, 2.5, 0.5), -1);
    EXPECT_EQ(replay_side(&r, 1.0, 0.5), 0);  // between the points: unknown
}

}  // namespace
