// Reads the next blank-separated word from the input reader, with no notion
// of lines. A word longer than the caller's buffer is read to its end and
// reported, never stored past the buffer nor split into two words.
#include "suite.h"

#include <cstring>

namespace suite {

char *getword(char *buf, int bufsize, Input *in, int *toolong)
{
    // Word reading is most of gridify's and grouporder's time on large
    // inputs: the block is scanned with local pointers, which stay in
    // registers, and the reader's are written back once per block.
    for (;;) {
        if (!input_fill(in))
            return nullptr;
        const char *p = in->next, *end = in->end;
        while (p < end && is_blank(*p))
            p++;
        in->next = const_cast<char *>(p);
        if (p < end)
            break;
    }
    char *out = buf;
    char *last = buf + bufsize - 1;
    int cut = 0;
    for (;;) {
        const char *p = in->next, *end = in->end;
        const char *start = p;
        while (p < end && !is_blank(*p))
            p++;
        size_t n = static_cast<size_t>(p - start);
        size_t fits = static_cast<size_t>(last - out);
        if (n > fits) {
            n = fits;
            cut = 1;
        }
        // A short word is copied as one fixed 16-byte move when both the
        // block and the buffer have 16 bytes from there: the bytes after the
        // word are the block's own and land where the buffer is still free.
        if (n <= 16 && in->block + in->size - start >= 16 && last - out >= 16)
            memcpy(out, start, 16);
        else
            memcpy(out, start, n);
        out += n;
        if (p < end) {
            in->next = const_cast<char *>(p) + 1;   // the blank that ends the word is dropped
            break;
        }
        in->next = const_cast<char *>(p);
        if (!input_fill(in)) {
            if (in->error)
                return nullptr;   // a word cut by a failed read is no word
            break;
        }
    }
    *out = '\0';
    *toolong = cut;
    return out;
}

}  // namespace suite
