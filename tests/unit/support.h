// Small helpers shared by the unit tests.
#ifndef TESTS_SUPPORT_H
#define TESTS_SUPPORT_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "suite.h"

// The same double, bit for bit: a sign of zero or a last place apart is a
// difference.
inline bool same(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The same floats, bit for bit, the same number of them.
inline bool same_bits(const std::vector<float> &a, const std::vector<float> &b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// The most degrees of freedom a request can give.
constexpr int DFMAX = 32767;

// Under the sanitizers an evaluation costs many times as much; there the
// sweeps thin out by this factor.
#if defined(__SANITIZE_ADDRESS__)
constexpr int THIN = 8;
#else
constexpr int THIN = 1;
#endif

// A value as the programs print it, with six decimals.
inline std::string six(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

// The lines of a reference table in tests/unit/data/, each with its newline;
// none when the file cannot be read.
inline std::vector<std::string> data_lines(const char *name)
{
    std::string path = __FILE__;
    path = path.substr(0, path.find_last_of('/') + 1) + "data/" + name;
    std::vector<std::string> lines;
    FILE *fp = std::fopen(path.c_str(), "r");
    if (fp == nullptr)
        return lines;
    char line[256];
    while (std::fgets(line, sizeof line, fp) != nullptr)
        lines.push_back(line);
    std::fclose(fp);
    return lines;
}

// The rows of a reference table whose first word is KIND, each split into
// its words after that one.
inline std::vector<std::vector<std::string>> reference_rows(const char *name, const char *kind)
{
    std::vector<std::vector<std::string>> rows;
    for (const std::string &line : data_lines(name)) {
        std::vector<std::string> words;
        size_t at = 0;
        while ((at = line.find_first_not_of(" \t\n", at)) != std::string::npos) {
            size_t end = line.find_first_of(" \t\n", at);
            words.push_back(line.substr(at, end - at));
            at = end;
        }
        if (!words.empty() && words[0] == kind)
            rows.emplace_back(words.begin() + 1, words.end());
    }
    return rows;
}

// Agreement to the last digit any output prints: within 1e-11 of the
// reference, relatively, and 1e-300 absolutely for values that underflow.
inline bool close_to(double got, double want)
{
    return std::fabs(got - want) <= 1e-11 * std::fabs(want) + 1e-300;
}

// A stream holding exactly these bytes, NULs included.
inline FILE *stream_of(const std::string &bytes)
{
    FILE *fp = std::tmpfile();
    if (fp == nullptr)
        return nullptr;
    std::fwrite(bytes.data(), 1, bytes.size(), fp);
    std::rewind(fp);
    return fp;
}

// A descriptor that delivers these bytes and then fails the next read with
// ECONNRESET, once (a later read reports the end): the far end of a socket
// pair closed with data of its own still unread. -1 if none can be made.
inline int failing_descriptor(const std::string &bytes)
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) < 0)
        return -1;
    bool ok = write(pair[1], "x", 1) == 1;   // left unread at the far end
    if (!bytes.empty())
        ok = ok && write(pair[0], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(pair[0]);
    if (!ok) {
        close(pair[1]);
        return -1;
    }
    return pair[1];
}

// An input reader over exactly these bytes, read in blocks of `blocksize`
// bytes, so that a test can put a block's end anywhere.
struct InputOf {
    FILE *file = nullptr;
    std::vector<char> block;
    suite::Input in;

    InputOf(const std::string &bytes, size_t blocksize) : file(stream_of(bytes)), block(blocksize)
    {
        suite::input_open(&in, file ? fileno(file) : -1, block.data(), blocksize);
    }
    ~InputOf()
    {
        if (file)
            std::fclose(file);
    }
    InputOf(const InputOf &) = delete;
    InputOf &operator=(const InputOf &) = delete;
};

// ---- the benchmark's 100,000 mixed requests -------------------------------
// bench/workloads.py's generator (splitmix64 from a fixed seed), replayed
// draw for draw, so that a test meets the benchmark's very requests.
struct Splitmix {
    uint64_t state;
    uint64_t next()
    {
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    double uniform() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
};

// One request: kinds 0 to 9 are p z, c z, p t, c t, p x, c x, p f, c f,
// p b and c b. For t and chi-square df1 holds the degrees of freedom, for
// F both do; for the binomial n, r / s and the count k. p is the
// probability of a critical-value request as tailcalc reads its word.
struct WorkloadRequest {
    int kind;
    int df1, df2;
    int n, r, s, k;
    double p;
    std::string word;
};

// A probability word: mostly a decimal, one in ten a ratio.
inline double workload_probability(Splitmix &g, std::string *word)
{
    char buf[32];
    if (g.below(10) == 0) {
        int s = g.between(2, 1000);
        int r = g.between(1, s - 1);
        std::snprintf(buf, sizeof buf, "%d/%d", r, s);
        *word = buf;
        return static_cast<double>(r) / s;
    }
    std::snprintf(buf, sizeof buf, "0.%04d", g.between(1, 9999));
    *word = buf;
    return std::atof(buf);
}

inline std::vector<WorkloadRequest> workload_requests()
{
    const int count = 100000;
    Splitmix g{20261213};
    std::vector<int> kinds;
    for (int k = 0; k < 10; k++)
        kinds.insert(kinds.end(), count / 10, k);
    for (int i = count - 1; i > 0; i--) {
        int j = g.below(i + 1);
        std::swap(kinds[i], kinds[j]);
    }
    std::vector<WorkloadRequest> out;
    for (int kind : kinds) {
        WorkloadRequest q{};
        q.kind = kind;
        if (kind == 2 || kind == 3 || kind == 4 || kind == 5)
            q.df1 = g.between(1, 60);
        if (kind == 6 || kind == 7) {
            q.df1 = g.between(1, 20);
            q.df2 = g.between(1, 120);
        }
        if (kind >= 8) {
            q.n = g.between(1, 500);
            q.s = g.between(2, 100);
            q.r = g.between(1, q.s - 1);
        }
        if (kind == 8) {
            // Counts around the bulk of the distribution.
            double mean = static_cast<double>(q.n) * q.r / q.s;
            double sd = std::pow(mean * (q.s - q.r) / q.s, 0.5);
            double k = std::nearbyint(mean + (g.uniform() * 8.0 - 4.0) * sd);
            q.k = static_cast<int>(std::fmin(std::fmax(k, 0.0), q.n));
        } else if (kind % 2 == 1) {
            q.p = workload_probability(g, &q.word);
        } else {
            g.uniform();
        }
        out.push_back(q);
    }
    return out;
}

#endif
