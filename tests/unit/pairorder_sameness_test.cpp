// pairorder's shortcuts against the literal evaluation they replace, bit for
// bit, over sweeps of generated tables (ties, zeros of both signs, 2 to 20
// conditions, 1 to 32767 cases):
//   - a condition's row from its one sort, and the Total row found in place,
//     against ordstat_summary on a copy (of the condition, of all pooled);
//   - ranks from that same sort against rank_values;
//   - rank sums by counting against ranking every case with rank_values;
//   - rank correlations from exact sums against pearson_r.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "suite.h"
#include "support.h"

using namespace suite;

namespace {

struct Rng {
    uint64_t s;
    uint32_t next()
    {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(s >> 33);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

// Kinds of values, each a way the order statistics or the ranks can go wrong.
enum Kind {
    DIGITS,        // 0..9: ties everywhere
    TENTHS,        // 0.0..99.9 as the benchmark's tables
    SIGNED_ZEROS,  // mostly -0 and 0 among a few others: a selected zero's sign
    ONLY_ZEROS,    // -0 and 0 alone: every number of a row is a zero
    WIDE,          // both signs, magnitudes from 1e-40 (subnormal) to 1e38
    ASCENDING,     // each column sorted, runs of three equal values, both signs
    CONSTANT,      // one value throughout
    NEAR_EQUAL,    // values one unit in the last place apart
};

float value_of(Kind kind, Rng &rng, int c, int n)
{
    switch (kind) {
    case DIGITS:
        return static_cast<float>(rng.below(10));
    case TENTHS:
        return static_cast<float>(rng.below(1000)) / 10.0f;
    case SIGNED_ZEROS: {
        int r = rng.below(10);
        if (r < 4)
            return -0.0f;
        if (r < 8)
            return 0.0f;
        return r == 8 ? -1.5f : 2.25f;
    }
    case ONLY_ZEROS:
        return rng.below(2) ? -0.0f : 0.0f;
    case WIDE: {
        float m = static_cast<float>(rng.below(1 << 20)) / (1 << 20);
        int e = rng.below(250) - 133;
        float v = std::ldexp(m, e);
        return rng.below(2) ? -v : v;
    }
    case ASCENDING:
        return static_cast<float>(c / 3) - static_cast<float>(n / 6);
    case CONSTANT:
        return 3.5f;
    case NEAR_EQUAL:
        return std::nextafter(1.0f, static_cast<float>(rng.below(3)));
    }
    return 0.0f;
}

const Kind Kinds[] = {DIGITS, TENTHS, SIGNED_ZEROS, ONLY_ZEROS, WIDE, ASCENDING, CONSTANT, NEAR_EQUAL};
const char *const KindName[] = {"digits", "tenths", "signed zeros", "only zeros",
                                "wide",   "ascending", "constant", "near equal"};

using Table = std::vector<std::vector<float>>;   // [condition][case]

Table make_table(Kind kind, int k, int n, uint64_t seed)
{
    Rng rng{seed};
    Table t(static_cast<size_t>(k), std::vector<float>(static_cast<size_t>(n)));
    for (int i = 0; i < k; i++)
        for (int c = 0; c < n; c++)
            t[i][c] = value_of(kind, rng, c, n);
    return t;
}

struct Shape {
    int k, n;
};

// Every condition count for short and middling tables, a few for the
// largest; case counts around the sort's switch from insertion (below 64)
// and at the limit.
std::vector<Shape> shapes()
{
    std::vector<Shape> v;
    for (int k = 2; k <= 20; k++)
        for (int n : {1, 2, 3, 4, 5, 7, 63, 64, 65, 101})
            v.push_back({k, n});
    for (int k : {2, 3, 11, 20})
        for (int n : {1000, 4097})
            v.push_back({k, n});
    for (int k : {2, 20})
        v.push_back({k, 32767});
    return v;
}

struct Row {
    std::string printed;
    double five[5];
};

template <class Print> Row capture(Print print)
{
    Row r;
    testing::internal::CaptureStdout();
    const double *five = print();
    r.printed = testing::internal::GetCapturedStdout();
    std::memcpy(r.five, five, sizeof r.five);
    return r;
}

std::string where(Kind kind, const Shape &s, int i = -1)
{
    std::string w = std::string(KindName[kind]) + ", " + std::to_string(s.k) + " conditions, " +
                    std::to_string(s.n) + " cases";
    return i < 0 ? w : w + ", condition " + std::to_string(i);
}

void expect_same_row(const Row &literal, const Row &fast, const std::string &what)
{
    EXPECT_EQ(fast.printed, literal.printed) << what;
    for (int q = 0; q < 5; q++)
        EXPECT_TRUE(same(fast.five[q], literal.five[q]))
            << what << ": number " << q << " is " << fast.five[q] << ", literally "
            << literal.five[q];
}

}  // namespace

TEST(PairorderSameness, RowsAndRanksFromOneSort)
{
    Argv0 = "pairorder";
    uint64_t seed = 1;
    for (Kind kind : Kinds) {
        for (const Shape &s : shapes()) {
            Table t = make_table(kind, s.k, s.n, seed++);
            // All of a table's rows in one capture, and their numbers.
            std::vector<double> literal_five, fast_five;
            testing::internal::CaptureStdout();
            for (int i = 0; i < s.k; i++) {
                const double *five = ordstat_summary(t[i].data(), s.n, 1, "Cond", i);
                literal_five.insert(literal_five.end(), five, five + 5);
            }
            std::string literal = testing::internal::GetCapturedStdout();

            std::vector<float> sorted(s.n);
            std::vector<uint32_t> spare_keys(s.n);
            std::vector<int> order(s.n), spare_order(s.n);
            testing::internal::CaptureStdout();
            for (int i = 0; i < s.k; i++) {
                sorted = t[i];
                for (int c = 0; c < s.n; c++)
                    order[c] = c;
                ASSERT_EQ(sort_floats_spare(sorted.data(), order.data(), s.n, spare_keys.data(),
                                            spare_order.data()),
                          0);
                const double *five = ordstat_sorted(sorted.data(), s.n, "Cond", i);
                fast_five.insert(fast_five.end(), five, five + 5);

                std::vector<float> ranks_literal = t[i];
                ASSERT_EQ(rank_values(ranks_literal.data(), nullptr, nullptr, s.n), 0);
                std::vector<float> ranks(s.n);
                ranks_from_sorted(sorted.data(), order.data(), s.n, ranks.data());
                EXPECT_TRUE(same_bits(ranks, ranks_literal)) << where(kind, s, i);
            }
            std::string fast = testing::internal::GetCapturedStdout();
            EXPECT_EQ(fast, literal) << where(kind, s);
            for (size_t q = 0; q < literal_five.size(); q++)
                EXPECT_TRUE(same(fast_five[q], literal_five[q]))
                    << where(kind, s, static_cast<int>(q / 5)) << ": number " << q % 5 << " is "
                    << fast_five[q] << ", literally " << literal_five[q];
        }
    }
}

TEST(PairorderSameness, TotalRowWithoutAPooledCopy)
{
    Argv0 = "pairorder";
    uint64_t seed = 1000;
    for (Kind kind : Kinds) {
        for (const Shape &s : shapes()) {
            Table t = make_table(kind, s.k, s.n, seed++);
            std::vector<float> pooled;
            std::vector<const float *> columns;
            for (const std::vector<float> &col : t) {
                pooled.insert(pooled.end(), col.begin(), col.end());
                columns.push_back(col.data());
            }
            int total = s.k * s.n;
            Row literal =
                capture([&] { return ordstat_summary(pooled.data(), total, 1, "Total", 7); });
            double five[5];
            ordstat_pooled(columns.data(), s.k, s.n, five);
            Row fast = capture([&] { return ordstat_row(five, total, "Total", 7); });
            expect_same_row(literal, fast, where(kind, s));
            for (int i = 0; i < s.k; i++)
                EXPECT_EQ(columns[i], t[i].data());
        }
    }
}

TEST(PairorderSameness, RankSumsByCounting)
{
    uint64_t seed = 2000;
    for (Kind kind : Kinds) {
        for (const Shape &s : shapes()) {
            Table t = make_table(kind, s.k, s.n, seed++);
            std::vector<double> literal(s.k, 0.0);
            std::vector<float> row(s.k), sortw(s.k);
            std::vector<int> indexw(s.k);
            for (int c = 0; c < s.n; c++) {
                for (int i = 0; i < s.k; i++)
                    row[i] = t[i][c];
                ASSERT_EQ(rank_values(row.data(), sortw.data(), indexw.data(), s.k), 0);
                for (int i = 0; i < s.k; i++)
                    literal[i] += row[i];
            }
            std::vector<const float *> columns;
            for (const std::vector<float> &col : t)
                columns.push_back(col.data());
            std::vector<double> fast(s.k, -1.0);
            case_rank_sums(columns.data(), s.k, s.n, fast.data());
            for (int i = 0; i < s.k; i++)
                EXPECT_TRUE(same(fast[i], literal[i]))
                    << where(kind, s, i) << ": " << fast[i] << ", literally " << literal[i];
        }
    }
}

TEST(PairorderSameness, RankCorrelationsFromExactSums)
{
    uint64_t seed = 3000;
    for (Kind kind : Kinds) {
        for (const Shape &s : shapes()) {
            if (s.k > 5 && s.n > 4097)
                continue;   // the 20 x 32767 table's 190 pairs add nothing new
            Table t = make_table(kind, s.k, s.n, seed++);
            for (std::vector<float> &col : t)
                ASSERT_EQ(rank_values(col.data(), nullptr, nullptr, s.n), 0);
            std::vector<double> squares(s.k);
            for (int i = 0; i < s.k; i++)
                squares[i] = rank_product_sum(t[i].data(), t[i].data(), s.n);
            for (int i = 0; i < s.k; i++) {
                for (int j = 0; j < s.k; j++) {
                    double literal = pearson_r(t[i].data(), t[j].data(), s.n);
                    double fast =
                        rank_correlation(t[i].data(), t[j].data(), s.n, squares[i], squares[j]);
                    EXPECT_TRUE(same(fast, literal))
                        << where(kind, s) << ", pair " << i << " " << j << ": " << fast
                        << ", literally " << literal;
                }
            }
        }
    }
}
