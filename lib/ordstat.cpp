// Module ordstat: one row of the five-number summary table (count, missing,
// minimum, quartiles, median, maximum), with the five numbers kept for reuse.
#include "suite.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace suite {

namespace {

double Five[5];  // minimum, 25%, median, 75%, maximum of the latest row

// A table asked for with its own number of decimals is held until its last
// row, so that each column can be as wide as its widest value.
struct HeldRow {
    const char *name;
    int n, na;
    double five[5];
};
bool Holding = false;
int Decimals = 2;
bool HeaderHeld = false;
std::vector<HeldRow> Held;

const double *print_row(const char *name, int n, int na) {
    if (Holding) {
        HeldRow row = {name, n, na, {Five[0], Five[1], Five[2], Five[3], Five[4]}};
        Held.push_back(row);
        return Five;
    }
    print_name(name, 9, 9, NAME_LEFT);
    std::printf(" %4d %4d %8.2f %8.2f %8.2f %8.2f %8.2f\n", n, na, Five[0], Five[1], Five[2],
                Five[3], Five[4]);
    return Five;
}

// Unsigned order of the keys is the order of the values; -0 and 0 share a
// key, as they compare equal.
inline uint32_t order_key(float v) {
    v += 0.0f;  // -0 + 0 is 0; any other value is unchanged
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

inline float key_value(uint32_t k) {
    uint32_t u = (k & 0x80000000u) ? (k & 0x7fffffffu) : ~k;
    float v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

const int MaxTargets = 8;
const int Levels = 3;
const int Shift[Levels] = {21, 10, 0};  // digits of 11, 11 and 10 bits, high first
const int Digits = 1 << 11;

inline int digit(uint32_t key, int level) {
    return static_cast<int>((key >> Shift[level]) & (Digits - 1));
}

// Slot of the keys that no target needs: their counts are kept, unread,
// so that counting takes no branch.
const int Spare = MaxTargets;

// Adds the values' digits at this level to the counts of their slots: all
// keys are in the one slot of level 0; further down, a key's higher digits
// lead to its slot through child[][][].
void count_digits(const float *v, int n, int level,
                  const unsigned char (*child)[MaxTargets + 1][Digits],
                  uint32_t (*count)[Digits]) {
    switch (level) {
    case 0:
        for (int i = 0; i < n; i++) count[0][digit(order_key(v[i]), 0)]++;
        break;
    case 1:
        for (int i = 0; i < n; i++) {
            uint32_t key = order_key(v[i]);
            count[child[0][0][digit(key, 0)]][digit(key, 1)]++;
        }
        break;
    default:
        for (int i = 0; i < n; i++) {
            uint32_t key = order_key(v[i]);
            count[child[1][child[0][0][digit(key, 0)]][digit(key, 1)]][digit(key, 2)]++;
        }
        break;
    }
}

// The values at the positions at[0..m-1] (from 0) of the pooled arrays once
// sorted stably, by radix selection, high digit first: each pass counts the
// digit of the keys whose higher digits are those a target has found so far
// (its slot: targets that agree share one). A key fixes the value except
// the sign of a zero; the zeros' pooled order, which a stable sort keeps,
// decides that.
void pooled_select(const float *const *values, int k, int n, const int *at, int m, float *out) {
    static uint32_t count[MaxTargets + 1][Digits];
    // child[level][slot][digit]: the slot one level down
    static unsigned char child[Levels - 1][MaxTargets + 1][Digits];
    int slot_of[MaxTargets] = {};  // every target starts in the one slot of level 0
    int slots = 1;
    long long rest[MaxTargets];   // the target's position among its slot's keys
    uint32_t prefix[MaxTargets] = {};
    for (int t = 0; t < m; t++) rest[t] = at[t];
    for (int level = 0; level < Levels; level++) {
        for (int s = 0; s < slots; s++) std::memset(count[s], 0, sizeof count[s]);
        for (int c = 0; c < k; c++)
            count_digits(values[c], n, level, child, count);
        if (level + 1 == Levels) {
            for (int t = 0; t < m; t++) {
                const uint32_t *cnt = count[slot_of[t]];
                int d = 0;
                while (rest[t] >= cnt[d]) rest[t] -= cnt[d++];
                prefix[t] |= static_cast<uint32_t>(d) << Shift[level];
            }
            break;
        }
        for (int s = 0; s < slots; s++) std::memset(child[level][s], Spare, Digits);
        std::memset(child[level][Spare], Spare, Digits);
        int next = 0;
        for (int t = 0; t < m; t++) {
            const uint32_t *cnt = count[slot_of[t]];
            int d = 0;
            while (rest[t] >= cnt[d]) rest[t] -= cnt[d++];
            prefix[t] |= static_cast<uint32_t>(d) << Shift[level];
            unsigned char &to = child[level][slot_of[t]][d];
            if (to == Spare) to = static_cast<unsigned char>(next++);
            slot_of[t] = to;
        }
        slots = next;
    }
    bool zeros = false;
    for (int t = 0; t < m; t++) {
        out[t] = key_value(prefix[t]);
        zeros = zeros || out[t] == 0.0f;
    }
    if (!zeros) return;
    long long seen = 0;  // zeros passed so far, in pooled order
    for (int c = 0; c < k; c++) {
        for (int i = 0; i < n; i++) {
            if (values[c][i] != 0.0f) continue;
            for (int t = 0; t < m; t++)
                if (out[t] == 0.0f && rest[t] == seen) out[t] = values[c][i];
            seen++;
        }
    }
}

}  // namespace

void ordstat_decimals(int decimals) {
    Holding = true;
    Decimals = decimals < 0 ? 0 : decimals > ORDSTAT_MAXDECIMALS ? ORDSTAT_MAXDECIMALS : decimals;
}

void ordstat_flush() {
    if (!Holding) return;
    // The default table's widths are the least: 4 for the counts, 8 for
    // the numbers; a wider value widens its whole column.
    int count_width[2] = {4, 4};
    int width[5] = {8, 8, 8, 8, 8};
    for (const HeldRow &row : Held) {
        int counts[2] = {row.n, row.na};
        for (int c = 0; c < 2; c++)
            count_width[c] = std::max(count_width[c], std::snprintf(nullptr, 0, "%d", counts[c]));
        for (int c = 0; c < 5; c++)
            width[c] = std::max(width[c], std::snprintf(nullptr, 0, "%.*f", Decimals, row.five[c]));
    }
    if (HeaderHeld)
        std::printf("%-9.9s %*s %*s %*s %*s %*s %*s %*s\n", "", count_width[0], "N",
                    count_width[1], "NA", width[0], "Min", width[1], "25%", width[2], "Median",
                    width[3], "75%", width[4], "Max");
    for (const HeldRow &row : Held) {
        print_name(row.name, 9, 9, NAME_LEFT);
        std::printf(" %*d %*d", count_width[0], row.n, count_width[1], row.na);
        for (int c = 0; c < 5; c++) std::printf(" %*.*f", width[c], Decimals, row.five[c]);
        std::putchar('\n');
    }
    Held.clear();
    HeaderHeld = false;
    Holding = false;
}

void ordstat_header() {
    if (Holding) {
        HeaderHeld = true;
        return;
    }
    std::printf("%-9.9s %4s %4s %8s %8s %8s %8s %8s\n", "", "N", "NA", "Min", "25%", "Median",
                "75%", "Max");
}

const double *ordstat_sorted(const float *sorted, int n, const char *name, int na) {
    Five[0] = sorted[0];
    Five[1] = centile_value(25, sorted, n);
    Five[2] = centile_value(50, sorted, n);
    Five[3] = centile_value(75, sorted, n);
    Five[4] = sorted[n - 1];
    return print_row(name, n, na);
}

const double *ordstat_summary(const float *values, int n, int row, const char *name, int na) {
    if (row == 0) ordstat_header();
    std::vector<float> sorted;
    try {
        sorted.assign(values, values + n);
    } catch (const std::bad_alloc &) {
        fatal_bel("%s: No storage space left for data.\n", Argv0);
    }
    // The same order as the library's stable qsort (equal values, -0 and 0
    // among them, keep their input order), at a fraction of the cost.
    if (sort_floats(sorted.data(), nullptr, n))
        fatal_bel("%s: No storage space left for data.\n", Argv0);
    return ordstat_sorted(sorted.data(), n, name, na);
}

void ordstat_pooled(const float *const *values, int k, int n, double five[5]) {
    int total = k * n;
    const int percents[3] = {25, 50, 75};
    int at[MaxTargets] = {0, total - 1};
    int m = 2;
    int first[3];
    double fraction[3];
    for (int q = 0; q < 3; q++) {
        centile_position(percents[q], total, &first[q], &fraction[q]);
        at[m++] = first[q];
        at[m++] = fraction[q] == 0.0 ? first[q] : first[q] + 1;
    }
    float found[MaxTargets];
    pooled_select(values, k, n, at, m, found);
    five[0] = found[0];
    for (int q = 0; q < 3; q++) {
        float lo = found[2 + 2 * q], hi = found[3 + 2 * q];
        double f = fraction[q];
        // centile_value's arithmetic, on the two order statistics found
        five[1 + q] = f == 0.0 ? lo : (1.0 - f) * lo + f * hi;
    }
    five[4] = found[1];
}

const double *ordstat_row(const double five[5], int n, const char *name, int na) {
    std::copy(five, five + 5, Five);
    return print_row(name, n, na);
}

}  // namespace suite
