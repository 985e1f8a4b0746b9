// gridify: reflows a stream of words into rows of a fixed number of
// tab-separated columns, the layout in which pairorder reads its cases.
#include "suite.h"

#include <cstring>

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
};
const char *const Usage = "[-s] [ncols]";

// The column count is judged before a usage error or a listing is reported.
void getoptions(int argc, char **argv)
{
    int errors = 0;
    int c;
    while ((c = getopt(argc, argv, "sLOV")) != -1) {
        switch (c) {
        case 's': Silent = 1; break;
        default:
            if (!standard_option(c))
                errors++;   // getopt has already said why
            break;
        }
    }
    if (!errors)
        long_options(Info, Usage, argv);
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

void reflow()
{
    char *end;
    int toolong;
    int column = 0;
    // Each word is read straight into its place in the output block.
    for (;;) {
        if (Outlen + MAXWORD + 1 > sizeof Out)
            flush_rows();
        char *word = Out + Outlen;
        if ((end = getword(word, MAXWORD, &Stdin, &toolong)) == nullptr)
            break;
        if (toolong) {
            *end = '\0';
            fwrite(Out, 1, Outlen, stdout);
            fatal_bel("%s: Input word longer than %d characters: %.20s...\n",
                      Argv0, MAXWORD - 1, word);
        }
        Outlen = end - Out;   // a word may hold NUL bytes
        if (++column == Ncols) {
            Out[Outlen++] = '\n';
            column = 0;
        } else {
            Out[Outlen++] = '\t';
        }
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
