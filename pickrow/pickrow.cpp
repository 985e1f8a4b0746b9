// pickrow: copies chosen input lines, by line number, to standard output, in
// the order they were requested, reading no further than the last one needs.
#include "suite.h"

using namespace suite;

namespace {

const int MAXREQ = 1000;       // most requested lines in all
const int MAXLINE = 512;       // listed limit; lines are stored whole
const int MAXLINENO = 32767;   // largest line number

int Request[MAXREQ];
int Nrequests = 0;
int Maxline = 0;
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
};
const char *const Usage = "[-ns] line-numbers";

int getoptions(int argc, char **argv)
{
    if (scan_options(Info, argc, argv))
        usage_exit(Usage);
    long_options(Info, Usage, argv);
    printinfo(Info);
    return optind;
}

// Every operand is judged before any input is read.
void take_requests(int argc, char **argv, int first)
{
    for (int i = first; i < argc; i++) {
        Nrequests = specol(argv[i], Request, nullptr, Nrequests, MAXREQ, MAXLINENO);
        if (Nrequests > MAXREQ)
            fatal_bel("%s: Too many line requests; at most %d allowed.\n", Argv0, MAXREQ);
        if (Nrequests < 0)
            fatal("%s: %s\n", Argv0, specerr(Nrequests));
    }
    if (Nrequests == 0)
        fatal_bel("%s: No line numbers were supplied.\n", Argv0);
    for (int i = 0; i < Nrequests; i++)
        if (Request[i] > Maxline)
            Maxline = Request[i];
}

// Only the requested lines are kept, each once; the others are read past
// without being held, and only counted. Nothing is read after the last
// requested line, as head reads nothing more: the answer comes as soon as
// that line is complete, and a writer that goes on gets a broken pipe.
void read_lines()
{
    static char wanted[MAXLINENO];
    for (int i = 0; i < Nrequests; i++)
        wanted[Request[i] - 1] = 1;
    Nlines = readlines(&Lines, Maxline, &Stdin, &Lengths, wanted, false);
    if (Nlines < 0)
        fatal_bel("%s: No storage space left for lines.\n", Argv0);
    input_check(&Stdin);
}

void print_requests()
{
    for (int i = 0; i < Nrequests; i++) {
        int r = Request[i];
        if (r <= Nlines) {
            if (Numbering)
                printf("%7d ", r);
            fwrite(Lines[r - 1], 1, Lengths[r - 1], stdout);
            putchar('\n');
        } else if (!Silent) {
            fprintf(stderr, "%s: missing line %d\n", Argv0, r);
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
