// Module replay: a bisection's answer from a handful of probability
// evaluations. A few safeguarded Halley steps (Newton's, bent by the
// density's own slope) find the root of the very function the bisection
// evaluates; the bisection is then run again with the same arithmetic, each
// midpoint decided from points already evaluated, and evaluated itself only
// when it lies too close to the root to decide.
//
// A midpoint x is decided without evaluating it when an evaluated point
// proves the side: the caller bounds |tail(x) - T(x)| by error(x), for a
// decreasing function T (the true tail, with whatever exact steps the
// computed one takes); so for y >= x, tail(x) >= T(x) - error(x) >=
// T(y) - error(x) >= tail(y) - error(y) - error(x), and for y <= x
// tail(x) <= tail(y) + error(y) + error(x). Where T itself can be had
// cheaply with a bound on its error (the incomplete beta function, say, for
// a series of thousands of terms), its bounds serve as well: the root is
// found and the brackets are placed on T, and the costly function is
// evaluated only at midpoints that neither decides. Since error(x) never
// falls as x grows, a point's own bound stands for that of any x below it,
// which lets most midpoints be decided by two cuts without a scan. Only the
// error bounds make a decision: a poor root estimate costs evaluations,
// never a changed answer.
#include <cmath>
#include <utility>

#include "numeric.h"

namespace suite {

long ReplayEvaluations = 0;

namespace {

// Newton steps before the search goes on with what it has.
const int ROOT_STEPS = 12;
// Tries at placing a proven bracket on each side of the estimate.
const int BRACKET_TRIES = 6;
// A unit in the last place of 1, 2^-53: the rounding of one operation.
const double ROUNDING = 0x1p-53;

// Records x and its tail as bounds of the true tail.
double evaluate(Replay *r, double x)
{
    double v = r->tail(x, r->arg);
    r->evaluations++;
    ReplayEvaluations++;
    double e = r->error(x, r->arg);
    int i = r->count < REPLAY_POINTS ? r->count++ : REPLAY_POINTS - 1;
    r->x[i] = x;
    r->lower[i] = v - e;
    r->upper[i] = v + e;
    r->own[i] = e;
    return v;
}

// Keeps bounds on T at x as a point.
void keep(Replay *r, double x, double lower, double upper)
{
    int i = r->count < REPLAY_POINTS ? r->count++ : REPLAY_POINTS - 1;
    r->x[i] = x;
    r->lower[i] = lower;
    r->upper[i] = upper;
    r->own[i] = r->error(x, r->arg);
}

// T at x from the cheap bounds where there are some, else from the tail
// itself; either way x is kept as a point.
double probe(Replay *r, double x)
{
    double lower, upper;
    if (r->exact == nullptr || !r->exact(x, r->arg, &lower, &upper))
        return evaluate(r, x);
    keep(r, x, lower, upper);
    return lower * 0.5 + upper * 0.5;
}

// Bounds on T at y carried from the last point kept, at x, both where T
// is the exact tail (at or above smooth_from): for y < x, T(y) - T(x) is
// the density's integral between, at least the length times the density's
// least value there, which for a unimodal density lies at an end. The
// computed densities are within density_error of the true ones (their
// change over a position's rounding included), and the positions T is
// taken at move each end by at most position_error of itself. The sums
// and product are rounded outward by four units. The point is kept below
// the last one, which stays last. Tried only where y lies within 64
// offsets of x: farther out the density changes too much between for it
// to prove anything.
bool carry_last(Replay *r, double y, double offset)
{
    if (!(r->density_error >= 0.0) || r->count < 1 || r->count >= REPLAY_POINTS - 1)
        return false;
    int i = r->count - 1;
    double x = r->x[i];
    if (!(std::fabs(y - x) <= 64.0 * offset) || !(x >= r->smooth_from && y >= r->smooth_from))
        return false;
    double bend;
    double dx = x == r->density_x ? r->density_at : r->density(x, r->arg, &bend);
    double least = std::fmin(dx, r->density(y, r->arg, &bend)) * (1.0 - r->density_error);
    double length = std::fabs(x - y) - r->position_error * (std::fabs(x) + std::fabs(y));
    if (!(least > 0.0) || !(length > 0.0) || !std::isfinite(least * length))
        return false;
    double rise = length * least * (1.0 - 4.0 * ROUNDING);
    if (y < x) {
        double lower = r->lower[i] + rise;
        keep(r, y, lower - 4.0 * ROUNDING * std::fabs(lower), HUGE_VAL);
    } else {
        double upper = r->upper[i] - rise;
        keep(r, y, -HUGE_VAL, upper + 4.0 * ROUNDING * std::fabs(upper));
    }
    int j = r->count - 1;
    std::swap(r->x[i], r->x[j]);
    std::swap(r->lower[i], r->lower[j]);
    std::swap(r->upper[i], r->upper[j]);
    std::swap(r->own[i], r->own[j]);
    return true;
}

// The estimate from x with tail v, by Halley's step (Newton's, bent by
// the density's own slope), and the density it used; false when there is
// none. *close tells whether the estimate is near enough the root that the
// next point can be placed as a bracket.
bool newton(Replay *r, double x, double v, double p, double width, double *estimate,
            double *density, bool *close)
{
    double bend = 0.0;
    double d = r->density(x, r->arg, &bend);
    r->density_x = x;
    r->density_at = d;
    if (!(d > 0.0) || !std::isfinite(v))
        return false;
    double s = (v - p) / d;
    double sb = s * bend;
    if (std::isfinite(sb) && std::fabs(sb) < 1.0)
        s = s / (1.0 + 0.5 * sb);
    else
        sb = 1.0;
    double e = x + s;
    if (!std::isfinite(e))
        return false;
    *estimate = e;
    *density = d;
    // Halley's error is about the step times (step * bend) squared.
    *close = std::fabs(s) <= width * 4.0 || std::fabs(s) * sb * sb <= width * 0x1p-6;
    return true;
}

}  // namespace

void replay_start(Replay *r, double (*tail)(double, void *),
                  double (*error)(double, void *),
                  double (*density)(double, void *, double *), void *arg)
{
    r->tail = tail;
    r->error = error;
    r->density = density;
    r->arg = arg;
    r->exact = nullptr;
    r->finer = nullptr;
    r->computed = nullptr;
    r->density_error = -1.0;
    r->position_error = 0.0;
    r->smooth_from = 0.0;
    r->density_x = NAN;
    r->count = 0;
    r->cut_count = -1;
    r->estimate = 0.0;
    r->slope = 0.0;
    r->evaluations = 0;
    r->computed_level = NAN;
}

int replay_side(const Replay *r, double x, double level)
{
    double e = r->error(x, r->arg);
    for (int i = 0; i < r->count; i++) {
        if (r->x[i] >= x && r->lower[i] - e >= level)
            return 1;
        if (r->x[i] <= x && r->upper[i] + e < level)
            return -1;
    }
    return 0;
}

namespace {

void root_found(Replay *r, double estimate, double d)
{
    r->estimate = estimate;
    r->slope = d;
}

}  // namespace

void replay_root(Replay *r, double p, double guess, double low, double high, double width)
{
    // Halley steps inside the interval the evaluated signs leave open.
    double lo = low, hi = high;
    double x = guess > low && guess < high ? guess : low * 0.5 + high * 0.5;
    double estimate = x, step = high - low, d = 0.0, reach = 0.0;
    for (int i = 0; i < ROOT_STEPS; i++) {
        double v = probe(r, x);
        if (v >= p)
            lo = x > lo ? x : lo;
        else if (v < p)
            hi = x < hi ? x : hi;
        else
            return;
        if (v == p) {
            estimate = x;
            step = 0.0;
            break;
        }
        bool close = false;
        bool stepped = newton(r, x, v, p, width, &estimate, &d, &close);
        if (stepped && estimate >= hi && hi == high && x < high) {
            estimate = high;  // the root may lie beyond: one point there decides it
            close = false;
        } else if (!stepped || !(estimate > lo && estimate < hi)) {
            estimate = lo > 0.0 && hi > 4.0 * lo ? std::sqrt(lo) * std::sqrt(hi) : lo * 0.5 + hi * 0.5;
            close = false;
        }
        step = std::fabs(estimate - x);
        if (step <= width * 0x1p-4)
            break;
        x = estimate;
        if (close && d > 0.0) {
            // Near the root the next point is set off to the side this one
            // was not on, beyond what the error bounds can bridge: a step
            // and a bracket at once. Done once both sides are proven.
            double spread = (r->upper[r->count - 1] - r->lower[r->count - 1]) * 0.5;
            double off = 1.5 * (r->error(estimate, r->arg) + spread) / d + width * 0x1p-7;
            reach = 2.0 * off;
            if (replay_side(r, estimate - reach, p) > 0 && replay_side(r, estimate + reach, p) < 0) {
                root_found(r, estimate, d);
                return;
            }
            x = v >= p ? estimate + off : estimate - off;
            if (!(x > lo && x < hi)) {
                x = estimate;
            } else if (carry_last(r, x, off) &&
                       replay_side(r, estimate - reach, p) > 0 &&
                       replay_side(r, estimate + reach, p) < 0) {
                root_found(r, estimate, d);
                return;
            }
        }
    }
    // Proven brackets close around the estimate: a midpoint between them is
    // evaluated, every other one decided. They must lie where the tail is
    // further from p than the error bounds of both points can bridge.
    if (d > 0.0 && r->count > 0) {
        double spread = (r->upper[r->count - 1] - r->lower[r->count - 1]) * 0.5;
        reach = std::fmax(reach, step + width * 0x1p-6 +
                                     1.5 * (r->error(estimate, r->arg) + spread) / d);
    } else {
        reach = std::fmax(reach, step + width * 0x1p-6);
    }
    for (int i = 0; i < BRACKET_TRIES; i++) {
        bool below = replay_side(r, estimate - reach, p) > 0;
        bool above = replay_side(r, estimate + reach, p) < 0;
        if (below && above) {
            root_found(r, estimate, d);
            return;
        }
        bool close;
        if (!below && estimate - reach > low) {
            double y = estimate - reach;
            if (!(carry_last(r, y, reach) && replay_side(r, y, p) > 0)) {
                double v = probe(r, y);
                if (v < p && newton(r, y, v, p, width, &estimate, &d, &close))
                    continue;
            }
        }
        if (!above && estimate + reach < high) {
            double y = estimate + reach;
            if (!(carry_last(r, y, reach) && replay_side(r, y, p) < 0)) {
                double v = probe(r, y);
                if (v >= p && newton(r, y, v, p, width, &estimate, &d, &close))
                    continue;
            }
        }
        reach *= 8.0;
    }
    root_found(r, estimate, d);
}

// The cuts of the kept points for the level p: at or below low_cut a
// point proves tail(x) >= p with its own error bound (x's is no larger);
// from high_cut on, the point there proves tail(x) < p unless x's bound has
// grown too far.
static void cut(Replay *r, double p)
{
    r->cut_level = p;
    r->cut_count = r->count;
    r->low_cut = -HUGE_VAL;
    r->high_cut = HUGE_VAL;
    r->high_upper = p;
    for (int i = 0; i < r->count; i++) {
        if (r->lower[i] - r->own[i] >= p && r->x[i] > r->low_cut)
            r->low_cut = r->x[i];
        if (r->upper[i] + r->own[i] < p && r->x[i] < r->high_cut) {
            r->high_cut = r->x[i];
            r->high_upper = r->upper[i];
        }
    }
}

int replay_prove(Replay *r, double x, double level)
{
    int side = replay_side(r, x, level);
    if (side != 0 || (r->exact == nullptr && r->finer == nullptr))
        return side;
    // So close to the root that T itself lies within the tail's own error
    // bound of the level: no bound on T can decide, and none is sought.
    // (The estimate only saves work here; it never decides.)
    if (r->slope > 0.0 && std::fabs(x - r->estimate) * r->slope < 0.5 * r->error(x, r->arg))
        return 0;
    double lower, upper;
    if (side == 0 && r->exact != nullptr && r->exact(x, r->arg, &lower, &upper)) {
        keep(r, x, lower, upper);
        side = replay_side(r, x, level);
    }
    if (side == 0 && r->finer != nullptr && r->finer(x, r->arg, &lower, &upper)) {
        keep(r, x, lower, upper);
        side = replay_side(r, x, level);
    }
    return side;
}

int replay_decide(Replay *r, double x, double p)
{
    if (r->cut_count != r->count || !(r->cut_level == p))
        cut(r, p);
    if (x <= r->low_cut)
        return 1;
    double e = r->error(x, r->arg);
    if (x >= r->high_cut && r->high_upper + e < p)
        return -1;
    int side = replay_prove(r, x, p);
    // Far above the root, where the error bound has grown past the
    // bracket's margin: one point just far enough out proves x and every
    // later midpoint, which all lie below x. None can where x's own error
    // bound reaches p.
    if (side == 0 && r->slope > 0.0 && x > r->estimate && e < p) {
        double y = r->estimate + 1.5 * (e + r->error(r->estimate, r->arg)) / r->slope;
        if (y < x) {
            probe(r, y);
            side = replay_side(r, x, p);
        }
    }
    double lower, upper;
    if (side == 0 && r->computed != nullptr && r->computed(x, r->arg, &lower, &upper)) {
        if (lower >= p)
            side = 1;
        else if (upper < p)
            side = -1;
    }
    if (side == 0)
        side = evaluate(r, x) < p ? -1 : 1;
    return side;
}

double replay_bisect(Replay *r, double p, double low, double high, double v, double width,
                     bool absolute)
{
    // No midpoint lies above high, and the error bound never falls as x
    // grows: the bound at high serves every later midpoint. It is taken
    // again at the current high only when the one in hand is too wide for
    // the cut above the root; high only falls, so it only narrows.
    double top = r->error(high, r->arg);
    double top_at = high;
    for (;;) {
        if (r->cut_count != r->count || !(r->cut_level == p))
            cut(r, p);
        // The midpoints the cuts decide, with nothing kept in memory, and
        // those in the computed hook's ranges.
        double low_cut = r->low_cut, high_cut = r->high_cut;
        bool above = r->high_upper + top < p;
        bool ranges = r->computed_level == p;
        double from = r->computed_from, sure_low = r->computed_low;
        double sure_high = r->computed_high, to = r->computed_to;
        for (;;) {
            if (!((absolute ? std::fabs(high - low) : high - low) > width))
                return v;
            if (v <= low_cut)
                low = v;
            else if (above && v >= high_cut && v < high)
                high = v;
            else if (ranges && v >= from && v <= sure_low)
                low = v;
            else if (ranges && v >= sure_high && v <= to)
                high = v;
            else
                break;
            v = (high + low) * 0.5;
            if (v == low || v == high)
                return v;
        }
        int side;
        if (!above && v >= high_cut && v < high && top_at != high) {
            top = r->error(high, r->arg);
            top_at = high;
            if (r->high_upper + top < p)
                continue;  // the cut now decides v
        }
        side = replay_decide(r, v, p);
        if (side < 0)
            high = v;
        else
            low = v;
        v = (high + low) * 0.5;
        if (v == low || v == high)
            return v;
    }
}

}  // namespace suite
