// Module friedman: the exact permutation distribution of Friedman's
// statistic for k conditions and n cases, conditional on the ties within
// each case.
//
// Under the null hypothesis the k ranks of each case are spread over the
// conditions by one of the k! orderings, all equally likely, independently
// from case to case. Friedman's chi-square is an increasing function of
// S = R_1^2 + ... + R_k^2 (the R_j being the conditions' rank sums), so
// P(chi >= observed) = P(S >= S_observed). With the ranks doubled, every
// R_j is an integer and so is S: compared as integers, an arrangement whose
// S equals the observed one always counts.
//
// The distribution is built case by case over rank-sum vectors, not over
// the (k!)^n arrangements: the state is (R_1, ..., R_{k-1}) (R_k follows,
// as the rank sums add up to n k (k + 1) / 2, doubled n k (k + 1)), held in
// a dense table of probabilities (after c cases each doubled R_j lies
// between 2 c and 2 c k, so it is kept less 2 c); each case spreads every
// state over the
// orderings of its ranks, the repeated ones of tied ranks counted once with
// their multiplicity. Probabilities, not counts: nothing overflows, and
// each is a sum of positive terms.
//
// Cost: about n * (2 n (k - 1) + 1)^(k - 1) * k! steps; FRIEDMAN_MAXWORK
// bounds it (k = 3 with 9 cases is about 7e4, k = 4 with 4 cases about
// 1.5e6). With two conditions the statistic is a function of
// |R_1 - R_2|, which counts the untied cases where the first ranks above
// the second: the distribution is the fair binomial's, at any n.
#include "suite.h"

#include <algorithm>
#include <vector>

namespace suite {

namespace {

// The two-condition case: the untied cases are fair tosses; the statistic
// is as large when the count of first-above is as far from half of them.
double two_conditions(const int *doubled, int n)
{
    int untied = 0, above = 0;
    for (int c = 0; c < n; c++) {
        if (doubled[2 * c] != doubled[2 * c + 1]) {
            untied++;
            if (doubled[2 * c] > doubled[2 * c + 1])
                above++;
        }
    }
    int larger = above > untied - above ? above : untied - above;
    if (2 * larger == untied)
        return 1.0;
    double p = 2.0 * sign_test_tail(untied, larger);
    return p > 1.0 ? 1.0 : p;
}

}  // namespace

double friedman_upper_tail(const int *doubled, int k, int n)
{
    if (k < 2 || n < 1)
        return -1.0;
    if (k == 2)
        return two_conditions(doubled, n);
    // Each doubled rank sum lies in 2 c ... 2 c k after c cases.
    long long span = 2LL * n * (k - 1) + 1;
    double cells = 1.0;
    for (int j = 1; j < k; j++)
        cells *= static_cast<double>(span);
    double orderings = 1.0;
    for (int j = 2; j <= k; j++)
        orderings *= j;
    if (cells * orderings * n > FRIEDMAN_MAXWORK)
        return -1.0;
    long long observed = 0;
    {
        std::vector<long long> sums(static_cast<size_t>(k), 0);
        for (int c = 0; c < n; c++)
            for (int j = 0; j < k; j++)
                sums[j] += doubled[c * k + j];
        for (int j = 0; j < k; j++)
            observed += sums[j] * sums[j];
    }
    // A state is (R_1 - 2 c, ..., R_{k-1} - 2 c) in mixed radix `span`;
    // the offsets keep every index within the table whatever c is.
    size_t ncells = static_cast<size_t>(cells);
    std::vector<double> now(ncells, 0.0), next(ncells, 0.0);
    now[0] = 1.0;
    std::vector<int> ranks(static_cast<size_t>(k));
    std::vector<long long> stride(static_cast<size_t>(k), 1);
    for (int j = 1; j < k - 1; j++)
        stride[j] = stride[j - 1] * span;
    for (int c = 0; c < n; c++) {
        std::copy(doubled + c * k, doubled + (c + 1) * k, ranks.begin());
        std::sort(ranks.begin(), ranks.end());
        // The distinct orderings, each with its share of the k! equally
        // likely ones, as offsets into the table.
        std::vector<long long> shift;
        do {
            long long off = 0;
            for (int j = 0; j < k - 1; j++)
                off += (ranks[j] - 2) * stride[j];
            shift.push_back(off);
        } while (std::next_permutation(ranks.begin(), ranks.end()));
        double share = 1.0 / static_cast<double>(shift.size());
        std::fill(next.begin(), next.end(), 0.0);
        for (size_t s = 0; s < ncells; s++) {
            if (now[s] == 0.0)
                continue;
            double p = now[s] * share;
            for (long long off : shift)
                next[s + static_cast<size_t>(off)] += p;
        }
        now.swap(next);
    }
    // Back from the table's offsets to rank sums, and the tail of S.
    long long whole = static_cast<long long>(n) * k * (k + 1);
    double tail = 0.0;
    for (size_t s = 0; s < ncells; s++) {
        if (now[s] == 0.0)
            continue;
        long long rest = whole, sq = 0;
        size_t code = s;
        for (int j = 0; j < k - 1; j++) {
            long long r = static_cast<long long>(code % static_cast<size_t>(span)) + 2LL * n;
            code /= static_cast<size_t>(span);
            sq += r * r;
            rest -= r;
        }
        sq += rest * rest;
        if (sq >= observed)
            tail += now[s];
    }
    return tail > 1.0 ? 1.0 : tail;
}

}  // namespace suite
