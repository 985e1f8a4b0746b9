// Prints the exact probability evaluations that the replayed critical-value
// searches take over fixed families of draws (bench/evaluations.h): every
// draw k / 32768, or every STRIDE-th one from k = 1; and at fixed
// probabilities over every degree of freedom, or every STRIDE-th.
// usage: evaluations [STRIDE]
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "evaluations.h"

int main(int argc, char **argv)
{
    int stride = argc > 1 ? std::atoi(argv[1]) : 1;
    if (stride < 1) {
        std::fprintf(stderr, "usage: evaluations [STRIDE]\n");
        return 2;
    }
    std::printf("%-18s %7s %12s %10s %8s\n", "family", "draws", "evaluations", "per draw", "seconds");
    long total = 0;
    for (const evaluations::Family &f : evaluations::Families) {
        int draws = (32767 - 1) / stride + 1;
        std::clock_t start = std::clock();
        long n = evaluations::family_evaluations(f, 1, stride);
        double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        std::printf("%-18s %7d %12ld %10.2f %8.2f\n", f.name, draws, n, static_cast<double>(n) / draws,
                    seconds);
        total += n;
    }
    std::printf("%-18s %7s %12ld\n", "total", "", total);
    std::printf("\n%-22s %7s %12s %10s %8s\n", "one probability", "df", "evaluations", "checks", "seconds");
    for (const evaluations::Sweep &s : evaluations::Sweeps) {
        std::clock_t start = std::clock();
        long searched, checked;
        evaluations::sweep_evaluations(s, stride, &searched, &checked);
        double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        std::printf("%-22s %7d %12ld %10ld %8.2f\n", s.name, (32767 - s.from) / stride + 1, searched, checked,
                    seconds);
    }
    return 0;
}
