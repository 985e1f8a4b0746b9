// Counts the element moves of Shell's sort with halving gaps (n/2, n/4, ...,
// 1) on each column of a table read from standard input, and prints the
// total. The benchmark uses it to check that its "bad for halving gaps"
// table really is bad for that gap sequence, compared with the random one.
//
// usage: shellcount < table
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

static long long moves_halving(std::vector<float> a) {
    long long moves = 0;
    long n = static_cast<long>(a.size());
    for (long gap = n / 2; gap > 0; gap /= 2) {
        for (long i = gap; i < n; i++) {
            for (long j = i - gap; j >= 0 && a[j] > a[j + gap]; j -= gap) {
                float t = a[j];
                a[j] = a[j + gap];
                a[j + gap] = t;
                moves++;
            }
        }
    }
    return moves;
}

int main() {
    std::vector<std::vector<float>> cols;
    char line[4096];
    while (fgets(line, sizeof line, stdin)) {
        size_t c = 0;
        for (char *w = strtok(line, " \t\r\n"); w; w = strtok(nullptr, " \t\r\n"), c++) {
            if (cols.size() <= c) cols.emplace_back();
            cols[c].push_back(static_cast<float>(atof(w)));
        }
    }
    long long total = 0;
    for (const auto &col : cols) total += moves_halving(col);
    printf("%lld\n", total);
    return 0;
}
