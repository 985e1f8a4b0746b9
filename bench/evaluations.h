// The replay's cost as a count: the exact probability evaluations that the
// critical values of a family of draws take, in all. Counts, unlike times,
// are the same on every machine and every run, so the unit tests hold them
// to recorded values (tests/unit/replay_cost_test.cpp), and
// bench/evaluations.cpp prints them.
#ifndef BENCH_EVALUATIONS_H
#define BENCH_EVALUATIONS_H

#include "numeric.h"

namespace evaluations {

struct Family {
    const char *name;
    int kind;   // 0 z, 1 chi-square, 2 t, 3 F
    int df1, df2;
};

// Draws k / 32768 at every k, as samples take them, over these families.
const Family Families[] = {
    {"z", 0, 0, 0},
    {"t 32767", 2, 32767, 0},
    {"chi-square 32767", 1, 32767, 0},
    {"F 32767 1", 3, 32767, 1},
    {"F 300 32767", 3, 300, 32767},
};
const int NFAMILIES = sizeof Families / sizeof Families[0];

inline double critical(const Family &f, double p)
{
    switch (f.kind) {
    case 0: return suite::normal_crit(p);
    case 1: return suite::chisq_crit(p, f.df1);
    case 2: return suite::t_crit(p, f.df1);
    default: return suite::f_crit(p, f.df1, f.df2);
    }
}

// The evaluations of the critical values of the draws k / 32768 for k =
// first, first + stride, ... below 32768.
inline long family_evaluations(const Family &f, int first, int stride)
{
    long before = suite::ReplayEvaluations;
    for (int k = first; k < 32768; k += stride)
        critical(f, k / 32768.0);
    return suite::ReplayEvaluations - before;
}

}  // namespace evaluations

#endif
