// The exact rank distributions against brute force: every sign assignment,
// every ordering within every case, every ordering of one condition,
// counted in integers, on small samples with and without ties. A
// probability more than 1e-12 (relatively) from the count's is a failure.
//
// Input: byte 0 picks the distribution (0 sign test, 1 signed ranks,
// 2 Friedman, 3 Spearman); then the sizes, then small values, whose
// narrow range makes ties common.
#include "bytes.h"
#include "suite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void check(const char *what, double got, double want)
{
    if (std::fabs(got - want) > 1e-12 * want + 1e-300) {
        std::fprintf(stderr, "%s: %.17g, brute force %.17g\n", what, got, want);
        std::abort();
    }
}

// Doubled average ranks of the values, as rank_values ranks them.
std::vector<int> doubled_ranks(const std::vector<float> &values)
{
    std::vector<float> r(values);
    if (suite::rank_values(r.data(), nullptr, nullptr, static_cast<int>(r.size())))
        std::abort();
    std::vector<int> out;
    for (float v : r)
        out.push_back(static_cast<int>(std::lround(2.0 * v)));
    return out;
}

std::vector<float> values(Bytes *in, int n, unsigned spread)
{
    std::vector<float> v;
    for (int i = 0; i < n; i++)
        v.push_back(static_cast<float>(in->next() % spread));
    return v;
}

void sign_test(Bytes *in)
{
    int n = static_cast<int>(in->next() % 61);
    int x = static_cast<int>(in->next() % 64);
    long double heads = 0.0L, c = 1.0L;   // C(n, i), exact in long double to n = 60
    for (int i = 0; i <= n; i++) {
        if (i >= x)
            heads += c;
        c = c * (n - i) / (i + 1);
    }
    check("sign test", suite::sign_test_tail(n, x), static_cast<double>(heads / std::ldexp(1.0L, n)));
}

void signed_ranks(Bytes *in)
{
    int n = 1 + static_cast<int>(in->next() % 14);
    std::vector<int> r = doubled_ranks(values(in, n, 2 + in->next() % 20));
    long long total = 0;
    for (int v : r)
        total += v;
    long long t = static_cast<long long>(in->next16() % static_cast<unsigned>(total + 2)) - 1;
    long long hits = 0;
    for (unsigned mask = 0; mask < 1u << n; mask++) {
        long long s = 0;
        for (int i = 0; i < n; i++)
            if (mask >> i & 1)
                s += r[i];
        hits += s <= t;
    }
    check("signed ranks", suite::signrank_lower_tail(r.data(), n, t),
          static_cast<double>(hits) / static_cast<double>(1u << n));
}

// Every choice of an ordering for each case, odometer fashion.
void friedman(Bytes *in)
{
    int k = 2 + static_cast<int>(in->next() % 3);
    int most = k == 2 ? 14 : k == 3 ? 6 : 3;   // (k!)^n at most about 2e5
    int n = 1 + static_cast<int>(in->next() % most);
    unsigned spread = 2 + in->next() % 5;
    std::vector<std::vector<int>> perms;   // each case's k! orderings (repeats kept)
    std::vector<int> flat;
    for (int c = 0; c < n; c++) {
        std::vector<int> r = doubled_ranks(values(in, k, spread));
        flat.insert(flat.end(), r.begin(), r.end());
        std::vector<int> idx(static_cast<size_t>(k));
        for (int j = 0; j < k; j++)
            idx[j] = j;
        std::vector<int> all;
        do {
            for (int j = 0; j < k; j++)
                all.push_back(r[idx[j]]);
        } while (std::next_permutation(idx.begin(), idx.end()));
        perms.push_back(all);
    }
    int fact = 1;
    for (int j = 2; j <= k; j++)
        fact *= j;
    long long observed = 0;
    for (int j = 0; j < k; j++) {
        long long s = 0;
        for (int c = 0; c < n; c++)
            s += flat[c * k + j];
        observed += s * s;
    }
    std::vector<int> pick(static_cast<size_t>(n), 0);
    long long hits = 0, total = 0;
    for (;;) {
        long long sq = 0;
        for (int j = 0; j < k; j++) {
            long long s = 0;
            for (int c = 0; c < n; c++)
                s += perms[c][pick[c] * k + j];
            sq += s * s;
        }
        total++;
        hits += sq >= observed;
        int c = 0;
        while (c < n && ++pick[c] == fact)
            pick[c++] = 0;
        if (c == n)
            break;
    }
    check("Friedman", suite::friedman_upper_tail(flat.data(), k, n),
          static_cast<double>(hits) / static_cast<double>(total));
}

void spearman(Bytes *in)
{
    int n = 1 + static_cast<int>(in->next() % 8);
    std::vector<float> xv = values(in, n, 2 + in->next() % 9);
    std::vector<float> yv = values(in, n, 2 + in->next() % 9);
    std::vector<float> x(xv), y(yv);
    suite::rank_values(x.data(), nullptr, nullptr, n);
    suite::rank_values(y.data(), nullptr, nullptr, n);
    std::vector<int> xs = doubled_ranks(xv), ys = doubled_ranks(yv);
    long long s = 0, sx = 0, sy = 0;
    for (int i = 0; i < n; i++) {
        s += xs[i] * ys[i];
        sx += xs[i];
        sy += ys[i];
    }
    bool upper = n * s - sx * sy >= 0;
    std::vector<int> idx(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        idx[i] = i;
    long long hits = 0, total = 0;
    do {
        long long v = 0;
        for (int i = 0; i < n; i++)
            v += xs[i] * ys[idx[i]];
        total++;
        hits += upper ? v >= s : v <= s;
    } while (std::next_permutation(idx.begin(), idx.end()));
    check("Spearman", suite::spearman_exact_tail(x.data(), y.data(), n),
          static_cast<double>(hits) / static_cast<double>(total));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Bytes in = {data, size, 0};
    switch (in.next() % 4) {
    case 0: sign_test(&in); break;
    case 1: signed_ranks(&in); break;
    case 2: friedman(&in); break;
    default: spearman(&in); break;
    }
    return 0;
}
