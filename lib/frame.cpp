// The frame every program shares: its fixed name, the option scan, the
// -V/-L/-O listings, the usage line, the terminal notice, fatal messages,
// the table advice line of the rank tests, a normal end that treats lost
// output as a failure, and the end of a run that has run out of memory.
#include "suite.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <unistd.h>

namespace suite {

const char *Argv0 = "suite";
int Lflag = 0, Oflag = 0, Vflag = 0;

// An allocation that fails where no caller has its own message for it ends
// the run like any fatal error, not with an abort and a core dump.
[[noreturn]] static void uncaught_exception()
{
    if (std::exception_ptr thrown = std::current_exception()) {
        try {
            std::rethrow_exception(thrown);
        } catch (const std::bad_alloc &) {
            fatal("%s: out of memory\n", Argv0);
        } catch (...) {
        }
    }
    std::abort();
}

void program_start(const ProgramInfo &info, char **argv)
{
    Argv0 = info.argv0;
    argv[0] = const_cast<char *>(Argv0);
    std::set_terminate(uncaught_exception);
}

// A character option's value as the listing shows it: between quotes, a
// tab or another unprintable byte as a C escape, so that it can be seen.
static const char *char_text(int c)
{
    static char text[8];
    if (c == 0)
        return "none";
    unsigned char u = static_cast<unsigned char>(c);
    if (u == '\t')
        return "'\\t'";
    if (u == '\'' || u == '\\')
        snprintf(text, sizeof text, "'\\%c'", u);
    else if (u < 0x80 && isprint(u))
        snprintf(text, sizeof text, "'%c'", u);
    else
        snprintf(text, sizeof text, "'\\%03o'", u);
    return text;
}

void printinfo(const ProgramInfo &info)
{
    if (Vflag)
        printf("%s\n", info.version);
    if (Lflag) {
        printf("%s: program limits:\n", info.argv0);
        for (int i = 0; i < info.nlimits; i++)
            printf("%10d    %s\n", info.limits[i].value, info.limits[i].desc);
    }
    if (Oflag) {
        printf("%s: %s\n", info.argv0, info.purpose);
        for (int i = 0; i < info.noptions; i++) {
            const OptionRow &o = info.options[i];
            switch (o.kind) {
            case FLAG_OPTION:
                printf("-%c %-10.10s %-40s %s\n", o.letter, "", o.desc,
                       *static_cast<const int *>(o.value) ? "TRUE" : "FALSE");
                break;
            case INT_OPTION:
                printf("-%c %-10.10s %-40s %d\n", o.letter, o.valuename, o.desc,
                       *static_cast<const int *>(o.value));
                break;
            case REAL_OPTION:
                printf("-%c %-10.10s %-40s %g\n", o.letter, o.valuename, o.desc,
                       *static_cast<const double *>(o.value));
                break;
            case CHAR_OPTION:
                printf("-%c %-10.10s %-40s %s\n", o.letter, o.valuename, o.desc,
                       char_text(*static_cast<const int *>(o.value)));
                break;
            case TEXT_OPTION: {
                const char *text = *static_cast<const char *const *>(o.value);
                printf("-%c %-10.10s %-40s %s\n", o.letter, o.valuename, o.desc,
                       text ? text : "none");
                break;
            }
            }
        }
        for (int i = 0; i < info.noperands; i++)
            printf("   %-10.10s %-40s %s\n", info.operands[i].name,
                   info.operands[i].desc, info.operands[i].deflt);
    }
    if (Vflag || Lflag || Oflag)
        finish(0);
}

static const OptionRow *row_of(const ProgramInfo &info, int letter)
{
    for (int i = 0; i < info.noptions; i++)
        if (info.options[i].letter == letter)
            return &info.options[i];
    return nullptr;
}

// The word a value option shows in the usage line, or null for an option
// the line leaves out.
static const char *usage_word(const OptionRow &o)
{
    if (o.usageword)
        return *o.usageword ? o.usageword : nullptr;
    return o.valuename;
}

// The value options come in the program's usage order, then the rest in
// the rows' order, so that a new row is never left out of the line.
int help_usage(const ProgramInfo &info, char *buf, size_t size)
{
    std::string line, flags;
    for (int i = 0; i < info.noptions; i++) {
        const OptionRow &o = info.options[i];
        if (o.kind == FLAG_OPTION && usage_word(o))
            flags += static_cast<char>(o.letter);
    }
    if (!flags.empty())
        line += "[-" + flags + "]";
    std::string values = info.usage_order;
    for (int i = 0; i < info.noptions; i++) {
        char letter = static_cast<char>(info.options[i].letter);
        if (info.options[i].kind != FLAG_OPTION && values.find(letter) == std::string::npos)
            values += letter;
    }
    for (char letter : values) {
        const OptionRow *o = row_of(info, letter);
        if (!o || o->kind == FLAG_OPTION || !usage_word(*o))
            continue;
        if (!line.empty())
            line += ' ';
        line += std::string("[-") + letter + " " + usage_word(*o) + "]";
    }
    if (*info.operand_usage) {
        if (!line.empty())
            line += ' ';
        line += info.operand_usage;
    }
    return snprintf(buf, size, "%s", line.c_str());
}

// getopt ends the options at an argument that begins with two minus signs
// and steps past it, so such a word is the one before the first operand.
// An option value there cannot be one: no value option accepts the words.
void long_options(const ProgramInfo &info, char **argv, const char *notes)
{
    if (optind < 2)
        return;
    const char *word = argv[optind - 1];
    if (strcmp(word, "--version") == 0) {
        Vflag = 1;
    } else if (strcmp(word, "--help") == 0) {
        std::string usage(static_cast<size_t>(help_usage(info, nullptr, 0)) + 1, '\0');
        help_usage(info, &usage[0], usage.size());
        printf("Usage: %s %s\n", info.argv0, usage.c_str());
        for (int i = 0; i < info.noptions; i++) {
            const OptionRow &o = info.options[i];
            printf("  -%c %-10s  %s", o.letter, o.valuename, o.desc);
            // A flag its letter turns off is on unless the letter is given.
            if (o.kind == FLAG_OPTION && o.set == 0)
                printf(" (on unless -%c)", o.letter);
            putchar('\n');
        }
        printf("  -L %-10s  %s\n", "", "print the program limits");
        printf("  -O %-10s  %s\n", "", "print the options and operands");
        printf("  -V %-10s  %s\n", "", "print the version");
        for (int i = 0; i < info.noperands; i++) {
            const OperandRow &op = info.operands[i];
            printf("  %-13s  %s", op.name, op.desc);
            if (*op.deflt)
                printf(" (default %s)", op.deflt);
            putchar('\n');
        }
        if (notes)
            fputs(notes, stdout);
        printf("See %s(1).\n", info.argv0);
        finish(0);
    }
}

// Stores one option's value; returns 1, having said why, if it is refused.
static int apply_option(const OptionRow &o, const char *word)
{
    if (o.also)
        *o.also = 1;
    switch (o.kind) {
    case FLAG_OPTION:
        *static_cast<int *>(o.value) = o.set;
        return 0;
    case INT_OPTION:
        return setint(Argv0, o.letter, word, static_cast<int *>(o.value), o.range.min,
                      o.range.max) != 0;
    case REAL_OPTION:
        return setreal(Argv0, o.letter, word, static_cast<double *>(o.value)) != 0;
    case CHAR_OPTION:
        // A tab is hard to type into a shell's quotes: its names will do.
        if (strcmp(word, "\\t") == 0 || strcmp(word, "tab") == 0) {
            *static_cast<int *>(o.value) = '\t';
            return 0;
        }
        if (word[0] == '\0' || word[1] != '\0') {
            fprintf(stderr, "%s: -%c option requires a single character\n", Argv0, o.letter);
            return 1;
        }
        *static_cast<int *>(o.value) = static_cast<unsigned char>(word[0]);
        return 0;
    case TEXT_OPTION:
        *static_cast<const char **>(o.value) = word;
        return 0;
    }
    return 0;
}

int scan_options(const ProgramInfo &info, int argc, char **argv)
{
    std::string letters;
    for (int i = 0; i < info.noptions; i++) {
        letters += static_cast<char>(info.options[i].letter);
        if (info.options[i].kind != FLAG_OPTION)
            letters += ':';
    }
    letters += "LOV";
    int errors = 0;
    int c;
    while ((c = getopt(argc, argv, letters.c_str())) != -1) {
        if (const OptionRow *o = row_of(info, c))
            errors += apply_option(*o, optarg);
        else if (!standard_option(c))
            errors++;   // getopt has already said why
    }
    return errors;
}

int standard_option(int c)
{
    switch (c) {
    case 'L': Lflag = 1; return 1;
    case 'O': Oflag = 1; return 1;
    case 'V': Vflag = 1; return 1;
    }
    return 0;
}

void usage_exit(const char *usage)
{
    fputc('\a', stderr);
    fprintf(stderr, "Usage: %s %s\n", Argv0, usage);
    exit(1);
}

void terminal_notice()
{
    if (isatty(fileno(stdin)))
        fprintf(stderr, "\a%s: Reading input from terminal:\n", Argv0);
}

void checktable(const char *test, const char *statname, int value)
{
    printf("\tCheck a table for %s", test);
    if (statname && *statname)
        printf(" with %s = %d", statname, value);
    putchar('\n');
}

// Names and conditions that do not pair up usually mean the data are not
// cut where the user thinks: a column more or less, a splitter inside them.
void warn_condition_names(int nnames, int ncond, int unnamed)
{
    if (nnames > ncond)
        fprintf(stderr,
                "%s: more condition names than conditions (names: %d, conditions: %d); "
                "the extra names are not used.\n",
                Argv0, nnames, ncond);
    if (nnames > 0 && unnamed > 0)
        fprintf(stderr,
                "%s: fewer condition names than conditions (names: %d, conditions: %d); "
                "the others have default names.\n",
                Argv0, nnames, ncond);
}

int read_field_row(FieldLine *row, int separator)
{
    int got = fields_read(row, &Stdin, separator);
    if (got < 0)
        fatal_bel("%s: No storage space left for input line %lld.\n", Argv0, row->lineno + 1);
    if (got == 0) {
        input_check(&Stdin);
        row->count = 0;
        return 0;
    }
    if (row->hasnul)
        fatal_bel("%s: Input line %lld holds a NUL character.\n", Argv0, row->lineno);
    return 1;
}

int select_columns(const char *list, char *const *names, int nfields, int *column, int max)
{
    const char *bad;
    int badlen;
    int n = fields_select(list, names, names ? nfields : 0, nfields, column, max, &bad, &badlen);
    if (n > max)
        fatal_bel("%s: Too many conditions; at most %d allowed.\n", Argv0, max);
    if (n < 0)
        fatal_bel("%s: -f: '%.*s' %s.\n", Argv0, badlen, bad, fields_error(n));
    return n;
}

void prob_line(const char *label, double p, int expform)
{
    if (!expform) {
        printf("\t%-35s %12.6f\n", label, p);
        return;
    }
    char value[32];
    snprintf(value, sizeof value, "%.6e", p);
    // A label of 35 characters and a value of 13 would otherwise touch.
    const char *gap = strlen(label) >= 35 && strlen(value) >= 13 ? " " : "";
    printf("\t%-35s%s%13s\n", label, gap, value);
}

double two_tailed(double p)
{
    return p < 0.0 ? p : p >= 0.5 ? 1.0 : 2.0 * p;
}

void chisq_line(double chi, int df, double p, int expform)
{
    if (expform)
        printf("\tchisq   %12.6f     df %3d      p %13.6e\n", chi, df, p);
    else
        printf("\tchisq   %12.6f     df %3d      p %9.6f\n", chi, df, p);
}

[[noreturn]] static void vfatal(bool bel, const char *fmt, va_list ap)
{
    if (bel)
        fputc('\a', stderr);
    vfprintf(stderr, fmt, ap);
    // What was already printed stays printed; only the run ends here.
    fflush(stdout);
    exit(1);
}

void fatal(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vfatal(false, fmt, ap);
}

void fatal_bel(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vfatal(true, fmt, ap);
}

static void write_error(int err)
{
    if (err)
        fprintf(stderr, "%s: cannot write standard output: %s\n", Argv0, strerror(err));
    else
        fprintf(stderr, "%s: cannot write standard output\n", Argv0);
}

int output_failed()
{
    errno = 0;
    if (fflush(stdout) == 0 && !ferror(stdout))
        return 0;
    write_error(errno);
    return 1;
}

void output_check()
{
    if (!ferror(stdout))
        return;
    // Only the write that just failed still knows why: the stream has
    // dropped what it held, and a flush now would succeed with nothing.
    write_error(errno);
    exit(1);
}

void finish(int status)
{
    if (output_failed())
        exit(1);
    exit(status);
}

}  // namespace suite
