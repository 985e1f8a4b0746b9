// Spearman's rho's one-tailed probabilities: exact against brute-force
// enumeration of every ordering (with and without ties), the Edgeworth
// series against R's, the t approximation against R's pt, and which method
// answers where.
#include "suite.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

using namespace suite;

namespace {

// Each row holds n, then n x values and n y values, both doubled, then the expected tail. Halving
// restores half-ranks such as 2.5 as floats.
TEST(Spearman, ExactAgainstBruteForce)
{
    auto rows = reference_rows("exact_ranks_reference.txt", "spearman");
    ASSERT_FALSE(rows.empty());
    for (const auto &w : rows) {
        int n = std::atoi(w[0].c_str());
        std::vector<float> x, y;
        for (int i = 0; i < n; i++) {
            x.push_back(static_cast<float>(std::atoi(w[1 + i].c_str()) / 2.0));
            y.push_back(static_cast<float>(std::atoi(w[1 + n + i].c_str()) / 2.0));
        }
        double want = std::strtod(w[1 + 2 * n].c_str(), nullptr);
        // Twice over: once enumerated, once from the counts kept.
        for (int pass = 0; pass < 2; pass++) {
            double got = spearman_exact_tail(x.data(), y.data(), n);
            EXPECT_TRUE(close_to(got, want)) << "n " << n << ": " << got << " against " << want;
        }
        // The two conditions in either order give the same tail.
        EXPECT_TRUE(close_to(spearman_exact_tail(y.data(), x.data(), n), want)) << "n " << n;
    }
}

// Each row holds n, the sum D, an upper-tail flag and R's value. The tolerance is 1e-13 absolute
// plus 1e-12 relative, so tiny tails are held to their own size.
TEST(Spearman, EdgeworthAgainstR)
{
    auto rows = reference_rows("exact_ranks_r.txt", "edgeworth");
    ASSERT_FALSE(rows.empty());
    for (const auto &w : rows) {
        int n = std::atoi(w[0].c_str()), upper = std::atoi(w[2].c_str());
        long long d = std::atoll(w[1].c_str());
        double want = std::strtod(w[3].c_str(), nullptr);
        double got = spearman_edgeworth_tail(n, d, upper);
        EXPECT_NEAR(got, want, 1e-13 + 1e-12 * want) << "n " << n << " D " << d << " upper "
                                                     << upper;
    }
}

// Both r and -r give the same tail, and |r| = 1 gives 0. With n = 2 there are no degrees of
// freedom (n - 2 = 0), and -1 is expected.
struct TCase {
    double r;
    int n;
    double want;
};

// want: R's pt(r sqrt((n - 2) / (1 - r^2)), n - 2, lower.tail = FALSE).
const TCase t_cases[] = {
    {0.5, 20, 1.2384779402054853e-02},
    {-0.5, 20, 1.2384779402054853e-02},
    {0.1, 1000, 7.7205805370054482e-04},
    {0.9, 5, 1.8693036734249314e-02},
    {0.0, 30, 0.5},
    {1.0, 30, 0.0},
    {-1.0, 30, 0.0},
    {0.5, 2, -1.0},
};

TEST(Spearman, TApproximation)
{
    for (const TCase &c : t_cases)
        EXPECT_NEAR(spearman_t_tail(c.r, c.n), c.want, 1e-9 * std::fabs(c.want) + 1e-15)
            << c.r << " " << c.n;
}

// v is taken by copy, so rank_values overwrites the copy's values with their ranks in place and
// the caller's vector is untouched.
std::vector<float> ranks_of(std::vector<float> v)
{
    rank_values(v.data(), nullptr, nullptr, static_cast<int>(v.size()));
    return v;
}

// With step 7 and n not a multiple of 7, i * step mod n visits every value 0 to n-1 once, so y is
// an untied permutation of x until tweak changes it.
struct MethodCase {
    const char *what;
    int n;
    int step;   // y is i * step mod n: 1 agrees perfectly
    int tweak;  // 1: the first two y tie; 2: they change places
    int method;
};

// These rows pin where the method changes: at 9 cases the tail is exact, at 10 it is Edgeworth (t
// if tied), Edgeworth runs to 1289 cases and t takes over at 1290. Perfect agreement of 14 still
// comes out exact, while one swap makes the series fall to 0, so t answers.
const MethodCase method_cases[] = {
    {"9 cases: exact", 9, 7, 0, SPEARMAN_EXACT},
    {"9 cases with ties: exact", 9, 7, 1, SPEARMAN_EXACT},
    {"10 cases: Edgeworth", 10, 7, 0, SPEARMAN_EDGEWORTH},
    {"10 cases with ties: t", 10, 7, 1, SPEARMAN_T},
    {"14 cases in perfect agreement: 1/14!", 14, 1, 0, SPEARMAN_EXACT},
    {"14 cases but one swap: the series falls to 0, so t", 14, 1, 2, SPEARMAN_T},
    {"1289 cases: Edgeworth", 1289, 7, 0, SPEARMAN_EDGEWORTH},
    {"1290 cases: t", 1290, 7, 0, SPEARMAN_T},
};

TEST(Spearman, MethodByDesign)
{
    for (const MethodCase &c : method_cases) {
        std::vector<float> x, y;
        for (int i = 0; i < c.n; i++) {
            x.push_back(static_cast<float>(i));
            y.push_back(static_cast<float>((i * c.step) % c.n));
        }
        if (c.tweak == 1)
            y[1] = y[0];
        if (c.tweak == 2)
            std::swap(y[0], y[1]);
        x = ranks_of(x);
        y = ranks_of(y);
        // -1 is no method constant, so a spearman_tail that never sets method fails the
        // comparison.
        int method = -1;
        // Pearson's r computed on the ranks is Spearman's rho, which spearman_tail takes alongside
        // the ranks themselves.
        double p = spearman_tail(x.data(), y.data(), c.n, pearson_r(x.data(), y.data(), c.n),
                                 &method);
        EXPECT_EQ(method, c.method) << c.what;
        EXPECT_GT(p, 0.0) << c.what;
        EXPECT_LE(p, 1.0) << c.what;
        if (c.step == 1 && c.tweak == 0) {
            // 14! = 87178291200, so perfect agreement is 1 ordering in 14!.
            EXPECT_TRUE(close_to(p, 1.0 / 87178291200.0)) << c.what;
        }
    }
}

struct ExactEdge {
    const char *what;
    std::vector<float> x, y;
    double want;
};

// Perfect agreement and perfect disagreement of 4 both give 1/4! = 1/24, so the tail is taken
// toward the side the observed order falls on. Ten cases return -1: the exact tail refuses them.
const ExactEdge exact_edges[] = {
    {"one case", {1}, {1}, 1.0},
    {"a constant condition: every ordering alike", {1, 2, 3}, {2, 2, 2}, 1.0},
    {"perfect agreement of 4", {1, 2, 3, 4}, {1, 2, 3, 4}, 1.0 / 24.0},
    {"perfect disagreement of 4", {1, 2, 3, 4}, {4, 3, 2, 1}, 1.0 / 24.0},
    {"10 cases are not exact", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
     -1.0},
};

TEST(Spearman, ExactEdges)
{
    // Each case passes x's size as n, so x and y must be the same length.
    for (const ExactEdge &c : exact_edges)
        EXPECT_TRUE(close_to(spearman_exact_tail(c.x.data(), c.y.data(),
                                                 static_cast<int>(c.x.size())),
                             c.want))
            << c.what;
}

}  // namespace
