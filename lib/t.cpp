// Module t: Student's t as F with 1 and df degrees of freedom: the critical
// t from the F searches, and, where the answer was out, the exact search in
// t itself (beyond the largest F, by the incomplete beta function alone).
#include <cfloat>
#include <cmath>

#include "fsearch.h"

namespace suite {
namespace fdist {

// t where the first search was out: the exact search, then t itself; each
// replayed from the guess unless literal.
double t_crit_beyond(double p, int df, bool literal, double guess)
{
    double t;
    double F = literal ? exact_search_literal(p, 1, df) : exact_search(p, 1, df, guess);
    if (F < DBL_MAX) {
        // F is within its tolerance; the square root can stretch that
        // (by 1 / (2t)), so t is searched for again around it.
        double low = std::sqrt(std::fmax(0.0, F - 2.0 * crit_tolerance(F)));
        double high = std::sqrt(F + 2.0 * crit_tolerance(F));
        t = std::sqrt(F);
        FSearch s;
        Replay r;
        if (!literal) {
            search_start(&s, &r, 1, df, true, true);
            replay_root(&r, p, t, low, high, FINER * crit_tolerance(low));
        }
        // f_bisect's loop on t, but with the midpoint (high + low) * 0.5,
        // which cannot overflow here and rounds as the answers always have.
        while (high - low > FINER * crit_tolerance(low)) {
            if (literal ? f_prob(t * t, 1, df) < p : replay_decide(&r, t, p) < 0)
                high = t;
            else
                low = t;
            t = (high + low) * 0.5;
            if (t == low || t == high)
                break;
        }
        return t;
    }
    // F beyond the largest double, t perhaps not: search t itself, with
    // the tail taken from the logarithm of t's ratio df / t^2.
    double low = std::sqrt(DBL_MAX), high = DBL_MAX;
    double logdf = std::log(static_cast<double>(df));
    if (beta_tail(logdf - 2.0 * std::log(high), 1, df) >= p)
        return DBL_MAX;
    t = low * 0.5 + high * 0.5;
    // Near the largest double: the width is relative, and the tail comes
    // from the logarithm of the ratio, never from t squared.
    while (high - low > F_RELTOL * low) {
        if (beta_tail(logdf - 2.0 * std::log(t), 1, df) < p)
            high = t;
        else
            low = t;
        t = low * 0.5 + high * 0.5;
        if (t == low || t == high)
            break;
    }
    return t;
}

}  // namespace fdist

using namespace fdist;

double t_crit_literal(double p, int df)
{
    if (p <= 0.0 || p >= 1.0)
        return 0.0;
    double t = std::sqrt(first_search_literal(p, 1, df));
    if (within(t, p, 1, df, nullptr, true))
        return t;
    return t_crit_beyond(p, df, true, 0.0);
}

double t_crit(double p, int df)
{
    if (p <= 0.0 || p >= 1.0)
        return 0.0;
    if (df < 1 || df > REPLAY_DFMAX)
        return t_crit_literal(p, df);
    FSearch s;
    Replay r;
    search_start(&s, &r, 1, df);
    double t = std::sqrt(first_search(&r, p));
    if (within(t, p, 1, df, &r, true))
        return t;
    return t_crit_beyond(p, df, false, t * t);
}

}  // namespace suite
