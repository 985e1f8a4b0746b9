// The tails that answers in exponent form print, against exact values far
// into the tails: printed with seven significant digits ("%.6e"), each must
// lie within one unit of its last digit of the exact tail. The table
// data/exponent_reference.txt was made with mpmath by
// data/make_exponent_reference.py.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "suite.h"
#include "support.h"

using namespace suite;

namespace {

struct Row {
    char dist;
    std::string p1, p2, stat;
    long double exact;
    std::string text;
};

std::vector<Row> read_table()
{
    std::vector<Row> rows;
    char p1[64], p2[64], stat[64], exact[64];
    for (const std::string &line : data_lines("exponent_reference.txt")) {
        Row r;
        if (std::sscanf(line.c_str(), " %c %63s %63s %63s %63s", &r.dist, p1, p2, stat, exact) != 5)
            continue;
        r.p1 = p1;
        r.p2 = p2;
        r.stat = stat;
        r.exact = std::strtold(exact, nullptr);
        r.text = line;
        rows.push_back(r);
    }
    return rows;
}

// The tail each distribution's exponent-form answer is printed from.
double tail(const Row &r)
{
    double v = std::atof(r.stat.c_str());
    int d1 = std::atoi(r.p1.c_str()), d2 = std::atoi(r.p2.c_str());
    switch (r.dist) {
    case 'z': return normal_prob_exact(v);
    case 'x': return chisq_prob(v, d1);
    case 't': return t_prob_exact(v, d1);
    case 'f': return f_tail_exact(v, d1, d2);
    default: {
        int num = 0, den = 0;
        std::sscanf(r.p2.c_str(), "%d/%d", &num, &den);
        return binomial_tail_full(d1, num, den, static_cast<int>(v));
    }
    }
}

TEST(ExponentReference, SevenDigitsWithinOneUnit)
{
    std::vector<Row> rows = read_table();
    ASSERT_GT(rows.size(), 150u);
    std::string seen;
    long double smallest = 1.0L;
    for (const Row &r : rows) {
        if (seen.find(r.dist) == std::string::npos)
            seen += r.dist;
        smallest = std::fmin(smallest, r.exact);
        char printed[64];
        std::snprintf(printed, sizeof printed, "%.6e", tail(r));
        long double got = std::strtold(printed, nullptr);
        long double unit = std::pow(10.0L, std::floor(std::log10(r.exact)) - 6);
        EXPECT_LE(std::fabs(got - r.exact), unit * (1 + 1e-9L)) << printed << " for " << r.text;
    }
    EXPECT_EQ(seen, "zxtfb");
    EXPECT_LT(smallest, 1e-290L);  // the table reaches near the smallest normal double
}

// The same, over the tail rows of the critical-value reference table
// (p = 0.999 down to 1e-15, degrees of freedom 1 to 32767).
TEST(ExponentReference, CriticalValueTableTails)
{
    std::vector<std::string> lines = data_lines("tails_reference.txt");
    ASSERT_FALSE(lines.empty());
    char given[64], exact[64];
    int checked = 0;
    for (const std::string &line : lines) {
        char dist, func;
        int d1, d2;
        if (std::sscanf(line.c_str(), " %c %c %d %d %63s %63s", &dist, &func, &d1, &d2, given,
                        exact) != 6 || func != 'p')
            continue;
        Row r;
        r.dist = dist;
        r.p1 = std::to_string(d1);
        r.p2 = std::to_string(d2);
        r.stat = given;
        r.exact = std::strtold(exact, nullptr);
        char printed[64];
        std::snprintf(printed, sizeof printed, "%.6e", tail(r));
        long double unit = std::pow(10.0L, std::floor(std::log10(r.exact)) - 6);
        EXPECT_LE(std::fabs(std::strtold(printed, nullptr) - r.exact), unit * (1 + 1e-9L))
            << printed << " for " << line;
        checked++;
    }
    EXPECT_GT(checked, 450);
}

// The centre's own forms, which the six-decimal answers use, are not good
// to seven digits everywhere; the table must show that, or it proves nothing
// about needing the exact forms.
TEST(ExponentReference, CentreFormsFallShortSomewhere)
{
    int short_rows = 0;
    for (const Row &r : read_table()) {
        if (r.dist != 'z')
            continue;
        char printed[64];
        std::snprintf(printed, sizeof printed, "%.6e", normal_prob(std::atof(r.stat.c_str())));
        long double unit = std::pow(10.0L, std::floor(std::log10(r.exact)) - 6);
        short_rows += std::fabs(std::strtold(printed, nullptr) - r.exact) > unit;
    }
    EXPECT_GT(short_rows, 0);
}

}  // namespace
