// gridify's scan of 16 bytes at a time against a word-at-a-time reference:
// the masks of blanks (SSE2, and the eight-byte form of other machines)
// must be the bytes' blanks at every position of the input, and the words
// the scan takes from a block must come out as one word after another
// would: each word's bytes, a tab or a newline after it by its column,
// blanks after blanks dropped. The scan may stop only where the plain
// loop must take over: at a word that runs to the end of what it may take,
// or at one of 80 or more characters.
//
// Input: byte 0 gives the column count (1 to 8, or a large one) and where
// the output block stands (empty, or nearly full); byte 1 the column the
// block's first word goes to; the rest is the block's bytes.
// The program's main module is compiled into this harness for its scan.
#define main gridify_main
#include "../gridify/gridify.cpp"
#undef main

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Written out here, not taken from the program's table.
bool blank_byte(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void fail(const char *what, size_t at)
{
    std::fprintf(stderr, "gridify scan: %s (at byte %zu)\n", what, at);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const unsigned char *text = data + 2;
    size_t len = size - 2;

    // The masks at every position, each byte at each of the 16 places.
    for (size_t i = 0; i + 16 <= len; i++) {
        unsigned want = 0;
        for (int b = 0; b < 16; b++)
            want |= static_cast<unsigned>(blank_byte(text[i + b])) << b;
        if (blank_mask(text + i) != want)
            fail("the mask of blanks differs", i);
        if (blank_mask_words(text + i) != want)
            fail("the eight-byte mask of blanks differs", i);
    }

    // The block as the reader holds it, in a heap block of its own size.
    std::vector<char> block(text, text + len);
    static const long Wide[4] = {16, 100, 1000000, 2147483647};
    Ncols = data[0] % 12 < 8 ? data[0] % 12 + 1 : static_cast<int>(Wide[data[0] % 12 - 8]);
    int column = static_cast<int>(data[1] % static_cast<unsigned>(Ncols < 256 ? Ncols : 256));
    // Nearly full, the output block limits how much the scan may take.
    const size_t last = sizeof Out - MAXWORD - 1;
    size_t start = data[0] >= 128 ? last + 1 - (data[0] - 128) % 64 * 5 : 0;
    Outlen = start;
    Stdin.next = block.data();
    Stdin.end = block.data() + len;
    const char *first = Stdin.next;
    int column_before = column;
    bool took = Ncols >= 4 ? words_in_block<true>(&column) : words_in_block<false>(&column);
    size_t used = static_cast<size_t>(Stdin.next - first);
    if (!took) {
        if (used != 0 || Outlen != start || column != column_before)
            fail("nothing taken, yet something changed", 0);
        used = 0;
    }

    // What it took ends after a blank; what it left begins a word that runs
    // to the end of what it may take, or one of 80 characters or more.
    size_t may = len < last + 1 - start ? len : last + 1 - start;
    if (used > may || (used > 0 && !blank_byte(text[used - 1])))
        fail("the words taken do not end at a blank", used);
    for (size_t i = used; i < may && i < used + 80; i++)
        if (blank_byte(text[i]))
            fail("a whole word was left to the plain loop", i);

    // One word after another over what it took.
    std::string want;
    long left = Ncols - column_before;
    for (size_t i = 0; i < used;) {
        while (i < used && blank_byte(text[i]))
            i++;
        if (i == used)
            break;
        while (i < used && !blank_byte(text[i]))
            want += static_cast<char>(text[i++]);
        if (--left == 0) {
            want += '\n';
            left = Ncols;
        } else {
            want += '\t';
        }
    }
    std::string got(Out + start, Outlen - start);
    if (got != want)
        fail("the words and separators differ", 0);
    if (took && column != static_cast<int>(Ncols - left))
        fail("the column after the words differs", 0);
    Outlen = 0;
    return 0;
}
