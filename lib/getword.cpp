// Reads the next blank-separated word straight from a stream, with no notion
// of lines. A word longer than the caller's buffer is read to its end and
// reported, never stored past the buffer nor split into two words.
#include "suite.h"

namespace suite {

// Indexed by character code + 1, so that EOF (-1) ends a word like a blank.
static const bool BlankOrEnd[257] = {
    true,                                                       // EOF
    false, false, false, false, false, false, false, false,     // 0-7
    false, true, true, true, true, true, false, false,          // 8-15: \t \n \v \f \r
    false, false, false, false, false, false, false, false,
    false, false, false, false, false, false, false, false,
    true,                                                       // space
};

static inline bool is_blank(int c)
{
    return c != EOF && BlankOrEnd[c + 1];
}

// Stores one character of a word, or notes that the word is too long.
static inline void keep(char c, char *&out, char *last, int &cut)
{
    if (out < last)
        *out++ = c;
    else
        cut = 1;
}

char *getword(char *buf, int bufsize, FILE *fp, int *toolong)
{
    int c;
    do
        c = getc_unlocked(fp);
    while (c != EOF && is_blank(c));
    if (c == EOF)
        return nullptr;
    char *out = buf;
    char *last = buf + bufsize - 1;
    int cut = 0;
    keep(static_cast<char>(c), out, last, cut);
    for (;;) {
#if defined(__GLIBC__)
        // glibc's stream buffer is public (getc_unlocked reads it inline).
        // Scanning it with local pointers keeps them in registers; through
        // getc_unlocked every stored character would force the stream's
        // pointers to be reloaded, and word reading is most of gridify's
        // and grouporder's time on large inputs.
        const char *p = fp->_IO_read_ptr;
        const char *end = fp->_IO_read_end;
        while (p < end && !is_blank(static_cast<unsigned char>(*p)))
            keep(*p++, out, last, cut);
        fp->_IO_read_ptr = const_cast<char *>(p);
        if (p < end) {
            fp->_IO_read_ptr++;   // the blank that ends the word is dropped
            break;
        }
#endif
        c = getc_unlocked(fp);    // refills the buffer, or ends the stream
        if (c == EOF || is_blank(c))
            break;
        keep(static_cast<char>(c), out, last, cut);
    }
    *out = '\0';
    *toolong = cut;
    return out;
}

}  // namespace suite
