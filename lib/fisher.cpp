// Module fisher: Fisher's exact test of a 2-by-2 table of counts, with the
// probability of each table evaluated exactly as a product of factorials.
#include "suite.h"

#include <climits>
#include <cstdio>

namespace suite {

namespace {

Prodlist *List = nullptr;   // reused by every table, replaced when too small
int Capacity = 0;           // the size List was created with
int Nmax = 0;               // largest table total seen

}  // namespace

double fisher_prob(int a, int b, int c, int d, int N)
{
    if (a < 0 || b < 0 || c < 0 || d < 0 || N > MAXFACTOR ||
        static_cast<long long>(a) + b + c + d != N)
        return -1.0;
    if (N > Nmax)
        Nmax = N;
    // The record's size is lowered to each table's total, so the room it
    // was made with is kept apart.
    if (!List || Capacity < Nmax) {
        prodlist_free(List);
        List = prodlist_new(Nmax);
        Capacity = List ? Nmax : 0;
        if (!List)
            return -1.0;
    }
    List->size = static_cast<short>(N);
    prodlist_clear(List);
    prodlist_factorial(List, a + b, 1);
    prodlist_factorial(List, a + c, 1);
    prodlist_factorial(List, b + d, 1);
    prodlist_factorial(List, c + d, 1);
    prodlist_factorial(List, N, -1);
    prodlist_factorial(List, a, -1);
    prodlist_factorial(List, b, -1);
    prodlist_factorial(List, c, -1);
    prodlist_factorial(List, d, -1);
    return prodlist_value(List);
}

double fisher_tail(int a, int b, int c, int d)
{
    long long total = static_cast<long long>(a) + b + c + d;
    if (total > MAXFACTOR || total <= 0)
        return -1.0;
    int N = static_cast<int>(total);
    int m = a;
    if (b < m)
        m = b;
    if (c < m)
        m = c;
    if (d < m)
        m = d;
    // Step toward the table whose smallest cell is 0, keeping the margins.
    int s = (a == m || d == m) ? -1 : 1;
    double sum = 0.0;
    for (int i = 0; i <= m; i++) {
        double p = fisher_prob(a, b, c, d, N);
        if (p < 0)
            return -1.0;
        sum += p;
        a += s;
        d += s;
        b -= s;
        c -= s;
    }
    return sum;
}

int fisher_mirror(int a, int b, int c, int d)
{
    long long total = static_cast<long long>(a) + b + c + d;
    if (total <= 0)
        return a;
    double expect = static_cast<double>(static_cast<long long>(a) + b) *
                    static_cast<double>(static_cast<long long>(a) + c) / static_cast<double>(total);
    double mirror = 2 * expect - a;
    if (!(mirror > INT_MIN - 1.0 && mirror < INT_MAX + 1.0))
        return a;
    return static_cast<int>(mirror);
}

void fisher_test(int a, int b, int c, int d, int expform)
{
    int e = fisher_mirror(a, b, c, d);
    double p1 = fisher_tail(a, b, c, d);
    if (p1 < 0)
        return;
    prob_line("Fisher Exact One-Tailed Probability", p1, expform);
    // The mirror table: first cell e, the same margins. A negative cell makes
    // its tail sum nothing.
    int delta = a - e;
    double p2 = fisher_tail(a - delta, b + delta, c + delta, d - delta);
    if (p2 < 0)
        return;
    prob_line("Fisher Exact Other-Tail Probability", p2, expform);
    double p = p1 + p2;
    if (p > 1.0)
        p = 1.0;
    prob_line("Fisher Exact Two-Tailed Probability", p, expform);
}

}  // namespace suite
