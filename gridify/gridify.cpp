// gridify: reflows a stream of words into rows of a fixed number of
// tab-separated columns, the layout in which pairorder reads its cases.
// A fuzz harness compiles this file too (CONTRIBUTING.md lists it).
#include "suite.h"

#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

using namespace suite;

namespace {

const int MAXWORD = 100;   // word buffer, NUL included

int Ncols = 2;
int Silent = 0;

const LimitRow Limits[] = {
    {MAXWORD, "maximum number of characters in input words"},
};
const OptionRow Options[] = {
    {'s', "", "be silent about uneven last line", FLAG_OPTION, &Silent},
};
const OperandRow Operands[] = {
    {"ncols", "number of columns of output", "2"},
};
const ProgramInfo Info = {
    "gridify", "Make A Matrix Format File", "Program: gridify  Version: 5.0  Date: 2/27/85",
    Limits, count_of(Limits), Options, count_of(Options), Operands, count_of(Operands),
    "[ncols]",
};
const char *const Usage = "[-s] [ncols]";

// The column count is judged before a usage error or a listing is reported.
void getoptions(int argc, char **argv)
{
    int errors = scan_options(Info, argc, argv);
    if (!errors)
        long_options(Info, argv);
    if (optind < argc) {
        const char *operand = argv[optind];
        if (argc - optind > 1)
            errors++;
        if (number(operand) == NOT_NUMBER)
            fatal_bel("%s: '%s' (number of columns) is not a number.\n", Argv0, operand);
        // Only the leading integer part counts (2.5 gives 2, 1e3 gives 1);
        // a count beyond int saturates rather than wrapping negative.
        Ncols = atoi_sat(operand);
        if (Ncols < 1)
            fatal_bel("%s: Number of columns must be positive.\n", Argv0);
    }
    if (errors)
        usage_exit(Usage);
    printinfo(Info);
}

// Rows gather in a block of their own and go out in large writes: on big
// inputs this loop is the program's whole cost. A failed write ends the run
// at the block it failed on, so endless input into a full disk or a pipe
// whose reader has gone does not run for ever.
char Out[1 << 16];
size_t Outlen = 0;

void flush_rows()
{
    fwrite(Out, 1, Outlen, stdout);
    Outlen = 0;
    output_check();
}

// One word the plain way, with getword: for words that straddle a read, run
// past the length limit, or meet a nearly full output block. Returns false at
// the end of the input.
bool one_word(int *column)
{
    int toolong;
    if (Outlen + MAXWORD + 1 > sizeof Out)
        flush_rows();
    char *word = Out + Outlen;
    char *end = getword(word, MAXWORD, &Stdin, &toolong);
    if (end == nullptr)
        return false;
    if (toolong) {
        *end = '\0';
        fwrite(Out, 1, Outlen, stdout);
        fatal_bel("%s: Input word longer than %d characters: %.20s...\n",
                  Argv0, MAXWORD - 1, word);
    }
    Outlen = end - Out;   // a word may hold NUL bytes
    if (++*column == Ncols) {
        Out[Outlen++] = '\n';
        *column = 0;
    } else {
        Out[Outlen++] = '\t';
    }
    return true;
}

const uint64_t Ones = 0x0101010101010101u;

inline uint64_t load8(const void *p)
{
    uint64_t x;
    memcpy(&x, p, 8);
    return x;
}

// The blanks among the 16 bytes at p, byte i to bit i, eight bytes at a
// time with no carry from one byte into the next: the top bit of each blank
// byte, then those bits gathered into one byte. The scan of machines without
// SSE2; compiled everywhere, so that it is tested everywhere.
[[maybe_unused]] inline unsigned blank_mask_words(const unsigned char *p)
{
    const uint64_t High = 0x8080808080808080u;
    unsigned mask = 0;
    for (int half = 0; half < 2; half++) {
        uint64_t x = load8(p + 8 * half);
        uint64_t low = x & ~High;
        uint64_t y = x ^ (0x20 * Ones);
        uint64_t space = ~(((y & ~High) + ~High) | y) & High;
        uint64_t from9 = low + 0x77 * Ones;    // top bit set from 9 up
        uint64_t from14 = low + 0x72 * Ones;   // and from 14 up
        uint64_t h = space | (from9 & ~from14 & ~x & High);
        mask |= static_cast<unsigned>(((h >> 7) * 0x0102040810204080u) >> 56) << 8 * half;
    }
    return mask;
}

// The blanks among the 16 bytes at p, byte i to bit i.
inline unsigned blank_mask(const unsigned char *p)
{
#ifdef __SSE2__
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    __m128i space = _mm_cmpeq_epi8(v, _mm_set1_epi8(' '));
    __m128i from9 = _mm_sub_epi8(v, _mm_set1_epi8(9));   // 0 to 4 for \t to \r
    __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(from9, _mm_set1_epi8(4)), from9);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(space, control)));
#else
    return blank_mask_words(p);
#endif
}

// For the eight bits of the blanks of eight bytes, byte i to bit i: how many
// there are, the bytes they take (0xFF each), and what to xor into the
// eight bytes, their blanks already tabs, to turn the nth of them (n from 1
// to 4) into a newline; 0 for n = 0.
struct BlankTables {
    unsigned char count[256];
    uint64_t bytes[256];
    uint64_t newline[256][5];
    constexpr BlankTables() : count(), bytes(), newline()
    {
        for (int bits = 0; bits < 256; bits++) {
            int n = 0;
            for (int i = 0; i < 8; i++) {
                if (bits >> i & 1) {
                    n++;
                    bytes[bits] |= static_cast<uint64_t>(0xFF) << 8 * i;
                    if (n <= 4)
                        newline[bits][n] = static_cast<uint64_t>('\t' ^ '\n') << 8 * i;
                }
            }
            count[bits] = static_cast<unsigned char>(n);
        }
    }
};
constexpr BlankTables Blanks;

// A run of this many blank-free moves of 16 bytes means a word of 80
// characters or more, and every word longer than the limit makes one.
const int LONG_RUN = 5;

// Turns the blanks of the eight bytes x, given by bits, into separators,
// counting `left` down to the end of a row. `Wide` is Ncols >= 4: the eight
// bytes hold at most four blanks, none after a blank, so at most one row ends
// in them, and the newline is found without a branch, which would go either
// way from one move to the next.
template <bool Wide>
inline uint64_t separate(uint64_t x, unsigned bits, long *left, long ncols)
{
    uint64_t bytes = Blanks.bytes[bits];
    x = (x & ~bytes) | ('\t' * Ones & bytes);
    long count = Blanks.count[bits];
    if (Wide) {
        long after = *left - count;
        bool ends = after <= 0;
        x ^= Blanks.newline[bits][ends ? *left : 0];
        *left = ends ? after + ncols : after;
    } else {
        while (count >= *left) {
            x ^= Blanks.newline[bits][*left];
            for (long m = 0; m < *left; m++)
                bits &= bits - 1;
            count -= *left;
            *left = ncols;
        }
        *left -= count;
    }
    return x;
}

// Copies the words wholly inside the block from `in->next` into Out, each
// with its separator, just as one_word would, and returns false when it
// took nothing. Short words make a word-at-a-time loop mispredict about
// once a word; here 16 bytes at a time go in two moves, their blanks turned
// into separators, wherever no blank among them follows a blank. Left to
// getword (the stretch ends before them) are a word that runs to the end of
// the stretch, a word that may be too long, and a word that would start
// where the plain loop flushes.
template <bool Wide>
bool words_in_block(int *column)
{
    if (__BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__)
        return false;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(Stdin.next);
    size_t avail = static_cast<size_t>(Stdin.end - Stdin.next);
    // The plain loop flushes before a word that would start beyond `last`.
    const size_t last = sizeof Out - MAXWORD - 1;
    if (Outlen > last)
        return false;
    size_t len = last + 1 - Outlen;   // every byte gives at most one
    if (len > avail)
        len = avail;
    unsigned char *out = reinterpret_cast<unsigned char *>(Out);
    size_t o = Outlen;
    const long ncols = Ncols;
    long left = ncols - *column;   // words until a row ends
    unsigned blank = 1;            // the byte before was a blank
    int run = 0;                   // blank-free moves in a row
    size_t i = 0;
    for (;;) {
        size_t stop = i + 16;
        if (stop <= len) {
            unsigned m = blank_mask(p + i);
            if ((m & ((m << 1) | blank)) == 0) {
                uint64_t lo = load8(p + i);
                uint64_t hi = load8(p + i + 8);
                blank = m >> 15;
                i = stop;
                if (m == 0) {
                    run++;
                } else {
                    run = 0;
                    lo = separate<Wide>(lo, m & 0xFF, &left, ncols);
                    hi = separate<Wide>(hi, m >> 8, &left, ncols);
                }
                memcpy(out + o, &lo, 8);
                memcpy(out + o + 8, &hi, 8);
                o += 16;
                if (run == LONG_RUN)
                    break;
                continue;
            }
        } else {
            stop = len;   // fewer than 16 left
        }
        // One byte at a time: a blank after a blank is dropped.
        run = 0;
        for (; i < stop; i++) {
            unsigned char c = p[i];
            if (!Blank[c]) {
                out[o++] = c;
                blank = 0;
            } else if (!blank) {
                blank = 1;
                if (--left == 0) {
                    out[o++] = '\n';
                    left = ncols;
                } else {
                    out[o++] = '\t';
                }
            }
        }
        if (i == len)
            break;
    }
    // The word the stretch ends in is left whole for later; after a break,
    // so is the word that may be too long, of which nothing is kept.
    size_t used = i;
    while (used > 0 && !Blank[p[used - 1]])
        used--;
    if (used == 0)
        return false;
    o -= i - used;
    *column = static_cast<int>(ncols - left);
    Outlen = o;
    input_take(&Stdin, used);
    return true;
}

void reflow()
{
    int column = 0;
    for (;;) {
        if (Stdin.next == Stdin.end && Outlen + MAXWORD + 1 <= sizeof Out) {
            if (!input_fill(&Stdin))
                break;
        }
        bool took = Ncols >= 4 ? words_in_block<true>(&column) : words_in_block<false>(&column);
        if (!took && !one_word(&column))
            break;
    }
    // The words read before a failed read go out; no row is completed.
    flush_rows();
    input_check(&Stdin);
    if (column != 0) {
        putchar('\n');
        if (!Silent) {
            fputc('\a', stderr);
            fprintf(stderr, "%s: %s.\n", Argv0, "last line does not have expected number of columns");
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    program_start(Info, argv);
    getoptions(argc, argv);
    terminal_notice();
    reflow();
    finish(0);
}
