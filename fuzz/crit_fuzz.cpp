// Critical values by root finding and a replay of the bisection, against
// the bisection with every probe evaluated: z, chi-square, t and F must be
// the same double, bit for bit, for any probability (raw doubles NaN and
// subnormals included, draws k / 32768, ratios a / b, short decimals) and
// any degrees of freedom (0 to 32767, and a little beyond, where the
// literal search runs for both).
//
// Input: byte 0 picks the distribution (bits 0-1) and the form of the
// probability (bits 2-3); two 16-bit degrees of freedom follow, then the
// probability's bytes.
#include "bytes.h"
#include "numeric.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Bit 15 asks for a value past the largest a request can give.
int degrees(unsigned v)
{
    int df = static_cast<int>(v & 0x7fff);
    return v & 0x8000 ? suite::REPLAY_DFMAX + 1 + df % 64 : df;
}

double probability(int form, Bytes *in)
{
    switch (form) {
    case 0: {   // any double
        uint64_t bits = 0;
        for (int i = 0; i < 8; i++)
            bits |= static_cast<uint64_t>(in->next()) << 8 * i;
        double p;
        std::memcpy(&p, &bits, sizeof p);
        return p;
    }
    case 1:     // a draw, as samples take them (0 as half a step)
    {
        unsigned k = in->next16() & 0x7fff;
        return (k == 0 ? 0.5 : k) / 32768.0;
    }
    case 2: {   // a ratio of two small integers
        unsigned a = in->next16(), b = in->next16();
        return b == 0 ? 0.5 : static_cast<double>(a) / b;
    }
    default: {  // a short decimal, as a request would write it
        std::string word = "0.";
        unsigned digits = in->next() % 12 + 1;
        for (unsigned i = 0; i < digits; i++)
            word += static_cast<char>('0' + in->next() % 10);
        return std::atof(word.c_str());
    }
    }
}

void differ(const char *what, int d1, int d2, double p, double fast, double literal)
{
    std::fprintf(stderr, "%s df %d %d p %a: %a, literal %a\n", what, d1, d2, p, fast, literal);
    std::abort();
}

void same(const char *what, int d1, int d2, double p, double fast, double literal)
{
    if (std::memcmp(&fast, &literal, sizeof fast) != 0)
        differ(what, d1, d2, p, fast, literal);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    Bytes in = {data, size, 1};
    int dist = data[0] & 3;
    int form = data[0] >> 2 & 3;
    int d1 = degrees(in.next16());
    int d2 = degrees(in.next16());
    double p = probability(form, &in);
    using namespace suite;
    switch (dist) {
    case 0:
        same("z", 0, 0, p, normal_crit(p), normal_crit_literal(p));
        break;
    case 1:
        same("chi-square", d1, 0, p, chisq_crit(p, d1), chisq_crit_literal(p, d1));
        break;
    case 2:
        same("t", d1, 0, p, t_crit(p, d1), t_crit_literal(p, d1));
        break;
    default:
        same("F", d1, d2, p, f_crit(p, d1, d2), f_crit_literal(p, d1, d2));
        break;
    }
    return 0;
}
