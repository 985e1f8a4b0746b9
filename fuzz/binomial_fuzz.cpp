// The quick binomial answers against the exact ones, as tailcalc prints
// them: a tail must print the same six decimals as binomial_tail's, and a
// critical count must be binomial_crit's count with an attained tail that
// prints the same; the quick tail must lie within its own bound of the
// exact double.
//
// Input: byte 0 picks the request (bit 0: tail or count) and the form of
// the count's probability (bits 1-2: any double, four decimals, an attained
// tail nudged by a few doubles); 16-bit n, r, s and k follow (n, r and s
// mostly within the limits, sometimes past them), then the probability.
#include "bytes.h"
#include "numeric.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Within 0 ... MAXFACTOR + 1 but for one value in 64, which is taken as
// given (past the limits, or negative).
int bounded(unsigned v)
{
    if (v % 64 == 63)
        return static_cast<int>(static_cast<int16_t>(v));
    return static_cast<int>(v % (suite::MAXFACTOR + 2));
}

void text(double v, char *buf)
{
    std::snprintf(buf, 64, "%.6f", v);
}

// P(X >= c) summed as the exact count sums it, from n down.
double attained(int n, int r, int s, int c)
{
    if (n < 0 || n > suite::MAXFACTOR || c < 0 || c > n)
        return 0.5;
    std::vector<double> terms(n + 1);
    if (suite::binomial_terms(n, r, s, 0, n, terms.data()) != 0)
        return 0.5;
    double sum = 0.0;
    for (int i = n; i >= c; i--)
        sum = sum + terms[i];
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    Bytes in = {data, size, 1};
    bool count = data[0] & 1;
    int form = data[0] >> 1 & 3;
    int n = bounded(in.next16());
    int r = bounded(in.next16());
    int s = bounded(in.next16());
    int k = bounded(in.next16());
    char want[64], got[64];
    using namespace suite;
    if (!count) {
        double exact = binomial_tail(n, r, s, k);
        text(exact, want);
        text(binomial_tail_printed(n, r, s, k), got);
        if (std::strcmp(want, got) != 0) {
            std::fprintf(stderr, "tail n %d %d/%d k %d: exact %s, printed %s\n", n, r, s, k, want, got);
            std::abort();
        }
        double bound;
        double quick = binomial_tail_quick(n, r, s, k, &bound);
        if (exact >= 0.0 && quick >= 0.0 && !(std::fabs(quick - exact) <= bound)) {
            std::fprintf(stderr, "tail n %d %d/%d k %d: exact %a, quick %a, bound %a\n", n, r, s, k,
                         exact, quick, bound);
            std::abort();
        }
        return 0;
    }
    double q;
    if (form == 0) {
        uint64_t bits = 0;
        for (int i = 0; i < 8; i++)
            bits |= static_cast<uint64_t>(in.next()) << 8 * i;
        std::memcpy(&q, &bits, sizeof q);
    } else if (form == 1) {
        q = (in.next16() % 10000) / 10000.0;
    } else {
        // The near calls: a tail the count can attain, or a double or a few away.
        q = attained(n, r, s, k);
        int nudge = static_cast<int>(in.next() % 7) - 3;
        for (; nudge < 0; nudge++)
            q = std::nextafter(q, 0.0);
        for (; nudge > 0; nudge--)
            q = std::nextafter(q, 1.0);
    }
    double pw = q, pg = q;
    int cw = binomial_crit(n, r, s, &pw);
    int cg = binomial_crit_printed(n, r, s, &pg);
    text(pw, want);
    text(pg, got);
    if (cw != cg || std::strcmp(want, got) != 0) {
        std::fprintf(stderr, "count n %d %d/%d q %a: exact %d %s, quick %d %s\n", n, r, s, q, cw, want,
                     cg, got);
        std::abort();
    }
    return 0;
}
