// Rows of data/exact_reference.txt (made by data/make_exact_reference.py):
// groups of values with the exact permutation tails of their rank sums,
// and the doubled ranks the exact modules count over.
#ifndef TESTS_EXACT_REFERENCE_H
#define TESTS_EXACT_REFERENCE_H

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "suite.h"
#include "support.h"

struct ExactRow {
    std::string kind;                       // "mw" or "kw"
    std::vector<std::vector<float>> groups;
    std::vector<std::string> results;       // the numbers after the groups
    std::string text;                       // the row as written
};

inline std::vector<ExactRow> exact_rows(const char *kind)
{
    std::vector<ExactRow> rows;
    for (const std::string &line : data_lines("exact_reference.txt")) {
        std::istringstream in(line);
        ExactRow r;
        if (!(in >> r.kind) || r.kind != kind)
            continue;
        std::vector<std::string> words;
        for (std::string w; in >> w;)
            words.push_back(w);
        size_t results = r.kind == "mw" ? 4 : 1;
        r.groups.emplace_back();
        for (size_t i = 0; i + results < words.size(); i++) {
            if (words[i] == "|")
                r.groups.emplace_back();
            else
                r.groups.back().push_back(std::strtof(words[i].c_str(), nullptr));
        }
        r.results.assign(words.end() - results, words.end());
        r.text = line;
        rows.push_back(r);
    }
    return rows;
}

// The pooled values' doubled ranks, group after group, and each group's
// doubled rank sum.
inline std::vector<int> doubled_ranks(const std::vector<std::vector<float>> &groups,
                                      std::vector<long long> *sums)
{
    std::vector<float> pooled;
    for (const auto &g : groups)
        pooled.insert(pooled.end(), g.begin(), g.end());
    suite::rank_values(pooled.data(), nullptr, nullptr, static_cast<int>(pooled.size()));
    std::vector<int> twice;
    for (float r : pooled)
        twice.push_back(static_cast<int>(std::lround(2.0 * r)));
    sums->clear();
    size_t at = 0;
    for (const auto &g : groups) {
        long long s = 0;
        for (size_t i = 0; i < g.size(); i++)
            s += twice[at++];
        sums->push_back(s);
    }
    return twice;
}

// Within a relative 1e-12 of the exact fraction's nearest double: the
// counts are exact, only the last division and the file's digits round.
inline bool near_exact(double got, double want)
{
    return std::fabs(got - want) <= 1e-12 * std::fabs(want);
}

#endif
