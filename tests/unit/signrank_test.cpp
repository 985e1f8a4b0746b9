// Wilcoxon's signed-rank sum, exactly: against brute-force enumeration of
// every sign assignment (ties and all) and R's psignrank (no ties), and at
// the edges of its range.
#include "suite.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using suite::signrank_lower_tail;

namespace {

// Each row holds n, then n ranks, then t and the expected tail. Ranks and t are doubled so tied
// half-ranks stay integers; a missing or short field reads as 0 through atoi.
void check_rows(const char *file)
{
    auto rows = reference_rows(file, "signrank");
    ASSERT_FALSE(rows.empty()) << file;
    for (const auto &w : rows) {
        int n = std::atoi(w[0].c_str());
        std::vector<int> ranks;
        for (int i = 0; i < n; i++)
            ranks.push_back(std::atoi(w[1 + i].c_str()));
        long long t = std::atoll(w[1 + n].c_str());
        double want = std::strtod(w[2 + n].c_str(), nullptr);
        double got = signrank_lower_tail(ranks.data(), n, t);
        EXPECT_TRUE(close_to(got, want)) << file << ": n " << n << " t " << t << ": " << got
                                         << " against " << want;
    }
}

TEST(SignRank, BruteForceWithTies) { check_rows("exact_ranks_reference.txt"); }

TEST(SignRank, RPsignrank) { check_rows("exact_ranks_r.txt"); }

struct EdgeCase {
    const char *what;
    std::vector<int> ranks;
    long long t;
    double want;
};

// Worked example, "all tied, smaller half": four ranks of 2.5 are doubled to 5, giving 16 equally
// likely sign sets. One has sum 0 and four have sum 5, so P(sum <= 5) = 5/16. A result of -1 marks
// a refused input.
const EdgeCase edges[] = {
    {"no differences", {}, 0, 1.0},
    {"a sum below 0 never happens", {2, 4}, -1, 0.0},
    {"one difference, its sign either way", {2}, 0, 0.5},
    {"t at the whole sum", {2, 4, 6}, 12, 1.0},
    {"all tied: every rank 3 of 2 doubled", {3, 3}, 3, 0.75},
    {"all tied, smaller half", {5, 5, 5, 5}, 5, 5.0 / 16.0},
    {"a negative rank is refused", {2, -4}, 2, -1.0},
};

TEST(SignRank, Edges)
{
    for (const EdgeCase &c : edges)
        EXPECT_TRUE(close_to(signrank_lower_tail(c.ranks.data(), static_cast<int>(c.ranks.size()),
                                                 c.t),
                             c.want))
            << c.what;
}

// Beyond the work limit the answer is refused, not slow.
TEST(SignRank, RefusesBeyondItsWork)
{
    // Ranks 2, 4, ..., 65534 (ranks 1 to 32767, doubled), with t at half their doubled sum. The
    // whole set must come back as -1.
    int n = 32767;
    std::vector<int> ranks;
    for (int i = 1; i <= n; i++)
        ranks.push_back(2 * i);
    EXPECT_EQ(signrank_lower_tail(ranks.data(), n, 1LL * n * (n + 1) / 2), -1.0);
    // The first 500 of the same ranks, at the midpoint of their sum, still get an answer.
    EXPECT_GT(signrank_lower_tail(ranks.data(), 500, 500LL * 501 / 2), 0.0);
}

}  // namespace
