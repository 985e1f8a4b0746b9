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

// One probability over degrees of freedom: df = from, from + stride, ...
// up to 32767 (the numerator's, for F, over a fixed denominator df2). At
// 0.001 the F searches' checks meet the level at which their proofs
// change form; within 1e-12 of 1 at large df the chi-square search leans
// on the incomplete gamma function's bounds and the F search on the beta's.
struct Sweep {
    const char *name;
    int kind;  // 1 chi-square, 2 t, 3 F
    double p;
    int from, df2;
};
const Sweep Sweeps[] = {
    {"t p .001", 2, 0.001, 1, 0},
    {"F p .001 df2 3", 3, 0.001, 1, 3},
    {"F p .001 df2 10", 3, 0.001, 1, 10},
    {"chi-square p 1-1e-13", 1, 1.0 - 1e-13, 1000, 0},
    {"F p 1-1e-13 df2 10", 3, 1.0 - 1e-13, 1000, 10},
};
const int NSWEEPS = sizeof Sweeps / sizeof Sweeps[0];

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

// The evaluations, and the checks' own evaluations, of a sweep's critical
// values at every stride-th degree of freedom.
inline void sweep_evaluations(const Sweep &s, int stride, long *searched, long *checked)
{
    long before = suite::ReplayEvaluations, checks = suite::CheckEvaluations;
    for (int df = s.from; df <= 32767; df += stride)
        critical({s.name, s.kind, df, s.df2}, s.p);
    *searched = suite::ReplayEvaluations - before;
    *checked = suite::CheckEvaluations - checks;
}

}  // namespace evaluations

#endif
