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

char *getword(char *__restrict buf, int bufsize, FILE *fp, int *toolong)
{
    int c;
    do
        c = getc_unlocked(fp);
    while (c != EOF && is_blank(c));
    if (c == EOF)
        return nullptr;
    char *end = buf;
    char *last = buf + bufsize - 1;
    *toolong = 0;
    for (; !BlankOrEnd[c + 1]; c = getc_unlocked(fp)) {
        if (end < last)
            *end++ = static_cast<char>(c);
        else
            *toolong = 1;
    }
    *end = '\0';
    return end;
}

}  // namespace suite
