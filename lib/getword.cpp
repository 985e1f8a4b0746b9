// Reads the next blank-separated word straight from a stream, with no notion
// of lines. A word longer than the caller's buffer is read to its end and
// reported, never stored past the buffer nor split into two words.
#include "suite.h"

namespace suite {

static bool is_blank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char *getword(char *buf, int bufsize, FILE *fp, int *toolong)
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
    for (; c != EOF && !is_blank(c); c = getc_unlocked(fp)) {
        if (end < last)
            *end++ = static_cast<char>(c);
        else
            *toolong = 1;
    }
    *end = '\0';
    return end;
}

}  // namespace suite
