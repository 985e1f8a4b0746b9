// Module signrank: the exact distribution of Wilcoxon's signed-rank sum,
// conditional on the ranks observed, ties and all.
//
// Under the null hypothesis each of the n absolute differences is equally
// likely to carry either sign, independently, so the sum T of the ranks
// with one sign is the sum of a random subset of the ranks, each subset
// having probability 2^-n. Average ranks are multiples of 1/2; doubled they
// are integers, and the distribution of the doubled sum is a counting
// problem over 0 ... t:
//
//     P_0 = (1, 0, 0, ...),  P_i[s] = (P_{i-1}[s] + P_{i-1}[s - r_i]) / 2,
//
// for the doubled ranks r_1 ... r_n, and P(T <= t) is the sum of P_n[0..t].
// Only sums up to t are ever needed, since no term can come back down. The
// observed sum is compared as an integer, so an arrangement whose sum equals
// it always counts. The halving at every step keeps the values in [0, 1];
// they are probabilities, not counts, so nothing overflows at any n, and
// each is a sum of positive terms (relative error about n * 1e-16).
//
// Cost: n passes over t + 1 doubles, n * (t + 1) additions; t is at most a
// quarter of n (n + 1) doubled, so n = 500 costs some 6e7 additions.
#include "suite.h"

#include <vector>

namespace suite {

double signrank_lower_tail(const int *doubled, int n, long long t)
{
    if (n < 0 || t < 0)
        return t < 0 ? 0.0 : -1.0;
    long long total = 0;
    for (int i = 0; i < n; i++) {
        if (doubled[i] < 0)
            return -1.0;
        total += doubled[i];
    }
    if (t >= total)
        return 1.0;
    if (static_cast<double>(n) * static_cast<double>(t + 1) > SIGNRANK_MAXWORK)
        return -1.0;
    std::vector<double> p(static_cast<size_t>(t) + 1, 0.0);
    p[0] = 1.0;
    long long reach = 0;   // the largest sum with a chance so far
    for (int i = 0; i < n; i++) {
        long long r = doubled[i];
        reach = reach + r < t ? reach + r : t;
        for (long long s = reach; s >= r; s--)
            p[s] = 0.5 * (p[s] + p[s - r]);
        for (long long s = (r - 1 < reach ? r - 1 : reach); s >= 0; s--)
            p[s] *= 0.5;
    }
    double sum = 0.0;
    for (long long s = 0; s <= t; s++)
        sum += p[s];
    return sum > 1.0 ? 1.0 : sum;
}

}  // namespace suite
