// The replay's cost as a checked number. The exact probability evaluations
// that the replayed critical-value searches take are the same on every run,
// so a change that makes the replay do needless work (a cheap bound no
// longer used, a step placed worse) shows here as a count above its
// recorded value; a change that saves work passes, and its lower count can
// be recorded in turn. And a long sample request searches each distinct
// draw once: tailcalc's memo of searched draws.
//
// The checks of a search's answer evaluate f_prob themselves where no
// proof decides; those are counted apart (CheckEvaluations) and held too.
//
// tailcalc's main module is compiled into this test, for its requests.
#define main tailcalc_main
#include "../../tailcalc/tailcalc.cpp"
#undef main

#include <cstdio>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "../../bench/evaluations.h"

namespace {

// Every eighth draw, from k = 1: seconds, under the sanitizers too.
const int STRIDE = 8;

// The counts of the families at that stride (bench/evaluations prints them
// at any stride), and the margin they may grow by before a test fails.
struct Recorded {
    const char *name;
    long evaluations;
};
const Recorded Counts[] = {
    {"z", 12757},
    {"t 32767", 47},
    {"chi-square 32767", 2},  // midpoints the bounds leave open are summed without exp
    {"F 32767 1", 441},
    {"F 300 32767", 0},  // every midpoint decided by the incomplete beta's bounds
};
long allowed(long recorded)
{
    return recorded + recorded / 100 + 4;
}

TEST(ReplayCost, FamiliesTakeNoMoreEvaluationsThanRecorded)
{
    ASSERT_EQ(evaluations::NFAMILIES, static_cast<int>(sizeof Counts / sizeof Counts[0]));
    for (int i = 0; i < evaluations::NFAMILIES; i++) {
        const evaluations::Family &f = evaluations::Families[i];
        ASSERT_STREQ(f.name, Counts[i].name);
        long n = evaluations::family_evaluations(f, 1, STRIDE);
        std::printf("%-18s %8ld evaluations (recorded %ld)\n", f.name, n, Counts[i].evaluations);
        EXPECT_LE(n, allowed(Counts[i].evaluations)) << f.name;
        // A count of none, where some were recorded, would mean the searches
        // no longer go through the replay at all, and nothing here would be
        // measured.
        if (Counts[i].evaluations > 0) {
            EXPECT_GT(n, 0) << f.name;
        }
    }
}

// The sweeps at every 64th degree of freedom: both counts, recorded as
// the families' are. The checks' evaluations are those where a search's
// answer is checked and no proof decides: a proof that needs more than
// its derivation asks shows there first.
const int DF_STRIDE = 64;
struct RecordedSweep {
    const char *name;
    long evaluations, checks;
};
const RecordedSweep SweepCounts[] = {
    {"t p .001", 80, 6},
    {"F p .001 df2 3", 1097, 814},
    {"F p .001 df2 10", 51, 7},
    {"chi-square p 1-1e-13", 6739, 0},
    {"F p 1-1e-13 df2 10", 21600, 773},
};

TEST(ReplayCost, OneProbabilityOverDegreesOfFreedomTakesNoMoreThanRecorded)
{
    ASSERT_EQ(evaluations::NSWEEPS, static_cast<int>(sizeof SweepCounts / sizeof SweepCounts[0]));
    for (int i = 0; i < evaluations::NSWEEPS; i++) {
        const evaluations::Sweep &s = evaluations::Sweeps[i];
        ASSERT_STREQ(s.name, SweepCounts[i].name);
        long searched, checked;
        evaluations::sweep_evaluations(s, DF_STRIDE, &searched, &checked);
        std::printf("%-22s %8ld evaluations, %6ld checks (recorded %ld, %ld)\n", s.name, searched,
                    checked, SweepCounts[i].evaluations, SweepCounts[i].checks);
        EXPECT_LE(searched, allowed(SweepCounts[i].evaluations)) << s.name;
        EXPECT_LE(checked, allowed(SweepCounts[i].checks)) << s.name;
        EXPECT_GT(searched, 0) << s.name;
    }
}

// Runs one request line of tailcalc with its output thrown away; returns
// the evaluations it took.
long request_evaluations(const std::string &line, int seed)
{
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    char *words[MAXWORDS + 1];
    int n = suite::parselin(text.data(), words, MAXWORDS);
    Seed = seed;
    Seeded = false;
    std::fflush(stdout);
    int saved = dup(1);
    FILE *null = std::fopen("/dev/null", "w");
    if (saved < 0 || null == nullptr || dup2(fileno(null), 1) < 0)
        return -1;
    long before = suite::ReplayEvaluations;
    int status = run_request(words, n);
    long taken = suite::ReplayEvaluations - before;
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::fclose(null);
    return status == 0 ? taken : -1;
}

struct Sample {
    const char *request;
    evaluations::Family family;
    long recorded;  // the evaluations the whole request takes, held as the families' are
};

TEST(ReplayCost, ASampleSearchesEachDistinctDrawOnce)
{
    const int COUNT = 2000;
    const int SEED = 3;
    const Sample samples[] = {
        {"r z", {"z", 0, 0, 0}, 6054},
        {"r x 39", {"chi-square", 1, 39, 0}, 7084},  // from 40 the bounds leave almost no series
        {"r t 30", {"t", 2, 30, 0}, 2959},  // at 32767 df the bounds leave almost no series
        {"r f 32767 1", {"F", 3, 32767, 1}, 280},
    };
    for (const Sample &s : samples) {
        long taken = request_evaluations(std::string(s.request) + " " + std::to_string(COUNT), SEED);
        ASSERT_GE(taken, 0) << s.request;
        // The same draws, each searched the first time it comes.
        random_init(SEED);
        std::set<double> seen;
        long distinct = 0, every = 0;
        for (int i = 0; i < COUNT; i++) {
            double u = random_inner_uniform();
            long before = suite::ReplayEvaluations;
            evaluations::critical(s.family, u);
            long cost = suite::ReplayEvaluations - before;
            every += cost;
            if (seen.insert(u).second)
                distinct += cost;
        }
        std::printf("%s %d: %zu distinct draws, %ld evaluations (recorded %ld; %ld searching every draw)\n",
                    s.request, COUNT, seen.size(), taken, s.recorded, every);
        EXPECT_LE(taken, distinct) << s.request;
        EXPECT_LE(taken, allowed(s.recorded)) << s.request;
        // The draws repeat, at a cost, so that searching every draw shows.
        EXPECT_LT(distinct, every) << s.request;
    }
}

}  // namespace
