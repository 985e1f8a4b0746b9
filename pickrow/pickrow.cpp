// pickrow: copies chosen input lines, by line number, to standard output, in
// the order they were requested, reading no further than the last one needs.
#include "suite.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

using namespace suite;

namespace {

const int MAXREQ = 1000;       // most requests: a line, or a range counted once
const int MAXLINE = 512;       // listed limit; lines are stored whole
const int MAXLINENO = 32767;   // largest line number

// A request: the lines from `first` to `last` in that direction; `last` is
// RANGE_TO_END for an open range.
struct Request {
    int first, last;
};
Request Requests[MAXREQ];
int Nrequests = 0;
int Maxline = 0;      // the largest line a request names
int Openfrom = 0;     // the first line of the earliest open range; 0 if none
char **Lines;
size_t *Lengths;
int Nlines;
int Numbering = 0;
int Silent = 0;

const LimitRow Limits[] = {
    {MAXREQ, "maximum number of requested lines"},
    {MAXLINE, "maximum number of characters in lines"},
};
const OptionRow Options[] = {
    {'n', "", "number lines", FLAG_OPTION, &Numbering},
    {'s', "", "be silent about missing lines", FLAG_OPTION, &Silent},
};
const OperandRow Operands[] = {
    {"lines", "lines to extract", ""},
};
const ProgramInfo Info = {
    "pickrow", "Line Extraction", "Program: pickrow  Version: 5.0  Date: 12/01/86",
    Limits, count_of(Limits), Options, count_of(Options), Operands, count_of(Operands),
    "line-numbers",
};
const char *const Usage = "[-ns] line-numbers";

int getoptions(int argc, char **argv)
{
    if (scan_options(Info, argc, argv))
        usage_exit(Usage);
    long_options(Info, argv);
    printinfo(Info);
    return optind;
}

// Every operand is judged before any input is read. A range is one
// request however many lines it holds, so that 2-2000 is as good as 2.
void take_requests(int argc, char **argv, int first)
{
    for (int i = first; i < argc; i++) {
        Request r;
        int code = specrun(argv[i], MAXLINENO, &r.first, &r.last);
        if (code < 0)
            fatal("%s: %s\n", Argv0, specerr(code));
        if (Nrequests == MAXREQ)
            fatal_bel("%s: Too many line requests; at most %d allowed.\n", Argv0, MAXREQ);
        Requests[Nrequests++] = r;
        if (r.last == RANGE_TO_END) {
            if (Openfrom == 0 || r.first < Openfrom)
                Openfrom = r.first;
            Maxline = std::max(Maxline, r.first);
        } else {
            Maxline = std::max(Maxline, std::max(r.first, r.last));
        }
    }
    if (Nrequests == 0)
        fatal_bel("%s: No line numbers were supplied.\n", Argv0);
}

// Room for one more line in the store; it doubles as lines come. Line
// numbers are ints: an input with more lines ends as one that does not fit
// in memory.
void grow_store(size_t *room)
{
    if (static_cast<size_t>(Nlines) < *room)
        return;
    if (*room > INT_MAX / 2)
        fatal_bel("%s: No storage space left for lines.\n", Argv0);
    *room *= 2;
    char **lines = static_cast<char **>(realloc(Lines, *room * sizeof *Lines));
    if (lines)
        Lines = lines;
    size_t *lengths = static_cast<size_t *>(realloc(Lengths, *room * sizeof *Lengths));
    if (lengths)
        Lengths = lengths;
    if (!lines || !lengths)
        fatal_bel("%s: No storage space left for lines.\n", Argv0);
}

// After the first Nlines lines, every line to the end of the input, for an
// open range. They are packed one after another into large blocks: a heap
// block per line would cost more than the reading when there are millions.
void read_rest()
{
    const size_t BLOCK = 1 << 20;
    size_t room = Nlines > 0 ? Nlines : 1;
    char *block = nullptr;
    size_t blockfree = 0;
    char *line = nullptr;
    size_t lineroom = 0;
    for (;;) {
        ptrdiff_t len = input_line(&Stdin, &line, &lineroom);
        if (len == -2)
            fatal_bel("%s: No storage space left for lines.\n", Argv0);
        if (len < 0)
            break;
        size_t size = static_cast<size_t>(len) + 1;
        char *copy;
        if (size > BLOCK / 16) {
            // A long line gets a block of its own; the shared one goes on.
            copy = static_cast<char *>(malloc(size));
        } else {
            if (size > blockfree) {
                block = static_cast<char *>(malloc(BLOCK));
                blockfree = block ? BLOCK : 0;
            }
            copy = block;
            if (block) {
                block += size;
                blockfree -= size;
            }
        }
        if (!copy)
            fatal_bel("%s: No storage space left for lines.\n", Argv0);
        memcpy(copy, line, size);
        grow_store(&room);
        Lines[Nlines] = copy;
        Lengths[Nlines] = static_cast<size_t>(len);
        Nlines++;
    }
    free(line);
}

// Only the requested lines are kept, each once; the others are read past
// without being held, and only counted. Nothing is read after the last
// requested line, as head reads nothing more: the answer comes as soon as
// that line is complete, and a writer that goes on gets a broken pipe. An
// open range asks for every line to the end.
void read_lines()
{
    static char wanted[MAXLINENO];
    for (int i = 0; i < Nrequests; i++) {
        const Request &r = Requests[i];
        int low = std::min(r.first, r.last), high = std::max(r.first, r.last);
        if (r.last == RANGE_TO_END)
            low = high = r.first;
        for (int line = low; line <= high; line++)
            wanted[line - 1] = 1;
    }
    for (int line = Openfrom; Openfrom && line <= Maxline; line++)
        wanted[line - 1] = 1;
    Nlines = readlines(&Lines, Maxline, &Stdin, &Lengths, wanted, false);
    if (Nlines < 0)
        fatal_bel("%s: No storage space left for lines.\n", Argv0);
    if (Openfrom && Nlines == Maxline)
        read_rest();
    input_check(&Stdin);
}

void print_line(int n)
{
    if (Numbering)
        printf("%7d ", n);
    fwrite(Lines[n - 1], 1, Lengths[n - 1], stdout);
    putchar('\n');
}

void print_requests()
{
    for (int i = 0; i < Nrequests; i++) {
        const Request &r = Requests[i];
        // An open range runs to the last line; one that starts past it
        // misses its first line.
        int last = r.last == RANGE_TO_END ? std::max(r.first, Nlines) : r.last;
        int step = r.first <= last ? 1 : -1;
        for (int n = r.first;; n += step) {
            if (n <= Nlines)
                print_line(n);
            else if (!Silent)
                fprintf(stderr, "%s: missing line %d\n", Argv0, n);
            if (n == last)
                break;
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    program_start(Info, argv);
    int first = getoptions(argc, argv);
    take_requests(argc, argv, first);
    terminal_notice();
    read_lines();
    print_requests();
    finish(0);
}
