// The one reader of input: bytes come straight from a descriptor in blocks
// as large as the reader's buffer, and are handed out as lines (whole, of
// any length, NUL bytes included), as skipped lines, as words (getword), or
// to a caller that scans them in place (input_take, in suite.h).
// A failed read ends the input like its end, but is remembered, so that a
// program never takes the data read before it for the whole input.
#include "suite.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace suite {

// In the program's zero-filled data: no page of it is touched before the
// first read, and a program that never reads never pays for it.
static char StdinBlock[INPUT_BLOCK];
Input Stdin = {0, StdinBlock, sizeof StdinBlock, StdinBlock, StdinBlock, 0, false, 0};

void input_open(Input *in, int fd, char *block, size_t size)
{
    in->fd = fd;
    in->block = block;
    in->size = size;
    in->next = in->end = block;
    in->error = 0;
    in->done = false;
    in->total = 0;
}

// Kept out of line: inlined into the word and line loops, the read would
// crowd their registers for something that happens once a block.
__attribute__((noinline)) static int refill(Input *in)
{
    // Once ended, always ended: a terminal's end-of-file is not read past.
    // Reads start small and grow with what was read, up to the whole block.
    // A program that stops early (pickrow at its last line) then reads, and
    // touches, little more than it needs, which matters where a first touch
    // of a page costs as much as copying it several times over; a long
    // input still goes in reads of the whole block.
    size_t want = (INPUT_FIRST_READ + in->total / 8) & ~(INPUT_FIRST_READ - 1);
    if (want > in->size)
        want = in->size;
    while (!in->done) {
        ssize_t n = read(in->fd, in->block, want);
        if (n > 0) {
            in->next = in->block;
            in->end = in->block + n;
            in->total += static_cast<size_t>(n);
            return 1;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            in->error = errno;
        in->done = true;
    }
    return 0;
}

int input_fill(Input *in)
{
    return in->next < in->end ? 1 : refill(in);
}

int input_peek(Input *in)
{
    if (!input_fill(in))
        return -1;
    return static_cast<unsigned char>(*in->next);
}

ptrdiff_t input_getline(Input *in, char *buf, size_t bufsize, int *toolong)
{
    *toolong = 0;
    if (!input_fill(in))
        return -1;
    size_t len = 0;
    size_t room = bufsize - 1;
    for (;;) {
        size_t avail = static_cast<size_t>(in->end - in->next);
        const char *nl = static_cast<const char *>(memchr(in->next, '\n', avail));
        size_t part = nl ? static_cast<size_t>(nl - in->next) : avail;
        if (part > room - len) {
            // The rest of the line stays unread: the caller skips it or stops.
            part = room - len;
            memcpy(buf + len, in->next, part);
            in->next += part;
            len += part;
            *toolong = 1;
            break;
        }
        memcpy(buf + len, in->next, part);
        len += part;
        in->next += part;
        if (nl) {
            in->next++;
            break;
        }
        if (!input_fill(in)) {
            if (in->error)
                return -1;   // a line cut by a failed read is no line
            break;
        }
    }
    buf[len] = '\0';
    return static_cast<ptrdiff_t>(len);
}

// Makes room for `need` bytes; the block grows by half its size at least,
// so a long line is copied a bounded number of times in all.
static bool make_room(char **line, size_t *room, size_t need)
{
    if (need <= *room)
        return true;
    size_t grown = *room + *room / 2;
    if (grown < need)
        grown = need;
    char *p = static_cast<char *>(realloc(*line, grown));
    if (p == nullptr)
        return false;
    *line = p;
    *room = grown;
    return true;
}

ptrdiff_t input_line(Input *in, char **line, size_t *room)
{
    if (!input_fill(in))
        return -1;
    size_t len = 0;
    for (;;) {
        size_t avail = static_cast<size_t>(in->end - in->next);
        const char *nl = static_cast<const char *>(memchr(in->next, '\n', avail));
        size_t part = nl ? static_cast<size_t>(nl - in->next) : avail;
        if (!make_room(line, room, len + part + 1))
            return -2;
        memcpy(*line + len, in->next, part);
        len += part;
        in->next += part;
        if (nl) {
            in->next++;
            break;
        }
        if (!input_fill(in)) {
            if (in->error)
                return -1;
            break;
        }
    }
    (*line)[len] = '\0';
    return static_cast<ptrdiff_t>(len);
}

int input_skip_line(Input *in)
{
    if (!input_fill(in))
        return 0;
    for (;;) {
        size_t avail = static_cast<size_t>(in->end - in->next);
        const char *nl = static_cast<const char *>(memchr(in->next, '\n', avail));
        if (nl) {
            in->next = const_cast<char *>(nl) + 1;
            return 1;
        }
        in->next = in->end;
        if (!input_fill(in))
            return in->error ? 0 : 1;
    }
}

int input_skip_bom(Input *in)
{
    static const char mark[3] = {'\xEF', '\xBB', '\xBF'};
    if (in->size < sizeof mark || !input_fill(in))
        return 0;
    for (;;) {
        size_t avail = static_cast<size_t>(in->end - in->next);
        size_t n = avail < sizeof mark ? avail : sizeof mark;
        if (memcmp(in->next, mark, n) != 0)
            return 0;
        if (n == sizeof mark) {
            in->next += n;
            return 1;
        }
        if (in->done)
            return 0;
        // Only the mark's first bytes have come (a pipe may hand them over
        // one at a time): read on behind them. A terminal's first line
        // never waits here unless it starts with those bytes.
        memmove(in->block, in->next, avail);
        in->next = in->block;
        in->end = in->block + avail;
        ssize_t got = read(in->fd, in->end, in->size - avail);
        if (got > 0) {
            in->end += got;
            in->total += static_cast<size_t>(got);
        } else if (got == 0 || errno != EINTR) {
            if (got < 0)
                in->error = errno;
            in->done = true;
        }
    }
}

void input_check(const Input *in)
{
    if (in->error)
        fatal("%s: cannot read standard input: %s\n", Argv0, strerror(in->error));
}

}  // namespace suite
