// pairorder: rank-order analysis of related conditions. Each input line is
// one case measured under every condition; prints a five-number summary,
// the sign and Wilcoxon tests for two conditions, the Friedman test with
// optional average ranks, and Spearman rank correlations.
#include "suite.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

using namespace suite;

namespace {

const int MAXCOND = 20;       // most conditions, and most condition names
const int MAXLINE = 512;      // most characters in an input line
const int MAXCASES = 32767;   // largest capacity that -c accepts

int Maxcases = 100;
int Doranks = 0;
int Dotests = 1;
int Yates = 1;
int Expform = 0;     // p-values in exponent form
int Header = 0;      // the first line names the conditions
int Separator = 0;   // the character between fields; 0: runs of blanks
const char *Fieldlist = nullptr;   // the columns to read (-f), or all
int Decimals = 2;    // of the summary table
int Decimalsgiven = 0;   // -d aligns the table's columns as well
int Exact = 0;       // exact probabilities where a table would be needed
int TwoTailed = 0;   // a two-tailed line after each one-tailed one

int Ncond = 0;
int Ncases = 0;
// Data[i][c]: case c under condition i; its rank within i once summarized.
// Like the work arrays below, it is kept to the end of the run, which frees
// it at once.
float *Data[MAXCOND];
const char *Condname[MAXCOND];
int Nnames = 0;                     // names given on the command line
// The header's names live in its own line, kept for the whole run: with -t
// in a row of their own, else in Headerline.
FieldLine HeaderRow;
char Headerline[MAXLINE + 1];
char *Headerwords[MAXLINE];
char **Headername;
int Nheader = -1;                   // names in the header; -1 before it
// The columns read, in condition order, once a first line has shown how
// many there are; Ncolumns is -1 while every word is read in its place.
int Column[MAXCOND];
int Ncolumns = -1;
int Nfields = -1;                   // fields of the first line, header or data
long long Firstline = 0;            // and its number
char Defaultname[MAXCOND][18];   // "Cond-" and any int
long long NAcount[MAXCOND];         // "NA" words seen at each word position
long long Nmissing = 0;

LimitRow Limits[] = {
    {MAXCOND, "maximum number of conditions"},
    {100, "maximum number of input data points"},
    {MAXLINE, "maximum number of characters in input lines"},
};
const OptionRow Options[] = {
    {'2', "", "print two-tailed p-values as well", FLAG_OPTION, &TwoTailed},
    {'c', "maxcases", "maximum number of input cases", INT_OPTION, &Maxcases, {1, MAXCASES}},
    {'d', "decimals", "decimals in the summary table", INT_OPTION, &Decimals, {0, 9}, 1,
     &Decimalsgiven},
    {'e', "", "print p-values in exponent form", FLAG_OPTION, &Expform},
    {'f', "list", "columns to read (2,3  2-4  weight)", TEXT_OPTION, &Fieldlist},
    {'H', "", "first input line holds condition names", FLAG_OPTION, &Header},
    {'r', "", "print average ranks for conditions", FLAG_OPTION, &Doranks},
    // No usage line has shown -s; its page does.
    {'s', "", "run comparative significance tests", FLAG_OPTION, &Dotests, {}, 0, nullptr, ""},
    {'t', "char", "field separator (none: blanks)", CHAR_OPTION, &Separator},
    {'x', "", "print exact probabilities", FLAG_OPTION, &Exact},
    {'y', "", "use Yates' correction for continuity", FLAG_OPTION, &Yates, {}, 0},
};
const OperandRow Operands[] = {
    {"[names]", "condition names", "Cond-1 Cond-2 ..."},
};
const ProgramInfo Info = {
    "pairorder", "Rank Order Analysis for Related Conditions",
    "Program: pairorder  Version: 5.2  Date: 02/04/87",
    Limits, count_of(Limits), Options, count_of(Options), Operands, count_of(Operands),
    "[names]", "cdtf",
};
const char *const Usage = "[-ry] [-c maxcases] [names]";
const char *const HelpNotes =
    "Tests, and the tail of each p-value:\n"
    "  sign test      2 conditions; one-tailed, in the direction the data lean\n"
    "                 (exact up to 25 differing pairs, else normal approximation)\n"
    "  Wilcoxon       2 conditions; one-tailed, the upper normal tail of z\n"
    "  Friedman       the upper chi-square tail, conditions - 1 df\n"
    "  Spearman rho   its critical r at .05 and .01 are two-tailed\n"
    "P-value options:\n"
    "  -e   every p-value prints as 2.866516e-07 (7 significant digits)\n"
    "  -x   exact one-tailed probabilities where a table would be needed: the\n"
    "       sign test at any N, Wilcoxon's T up to 500 pairs, Friedman (2\n"
    "       conditions, 3 up to 9 cases, 4 up to 4); and rho's one-tailed\n"
    "       p-values (exact below 10 cases; pairorder(1) says what beyond)\n"
    "  -2   a two-tailed line after each one-tailed sign test and Wilcoxon\n"
    "       line: twice the smaller tail, at most 1\n"
    "-d N prints the summary table with N decimals (0 to 9), columns aligned.\n"
    "A CSV file with a header line: pairorder -H -t , < file.csv\n"
    "Two of its columns, by name:   pairorder -H -t , -f before,after < file.csv\n";

int getoptions(int argc, char **argv)
{
    if (scan_options(Info, argc, argv))
        usage_exit(Usage);
    long_options(Info, argv, HelpNotes);
    Limits[1].value = Maxcases;
    printinfo(Info);
    return optind;
}

void take_names(int argc, char **argv, int first)
{
    for (int i = first; i < argc; i++) {
        if (i - first == MAXCOND)
            fatal_bel("%s: Too many condition names; at most %d allowed.\n", Argv0, MAXCOND);
        Condname[i - first] = argv[i];
        Nnames++;
    }
}

const char *default_name(int i)
{
    snprintf(Defaultname[i - 1], sizeof Defaultname[i - 1], "Cond-%d", i);
    return Defaultname[i - 1];
}

// Reads one line into buf (MAXLINE characters and a NUL) without its
// newline. Returns 0 at end of input, and after a failed read, which stops
// the run. A longer line is never split into cases: the run stops, naming
// the line, without reading the rest of it.
int read_line(char *buf, long long lineno)
{
    int toolong;
    ptrdiff_t len = input_getline(&Stdin, buf, MAXLINE + 1, &toolong);
    if (len < 0) {
        input_check(&Stdin);
        return 0;
    }
    if (memchr(buf, '\0', len) != nullptr)
        fatal_bel("%s: Input line %lld holds a NUL character.\n", Argv0, lineno);
    if (toolong)
        fatal_bel("%s: Input line %lld is longer than %d characters.\n", Argv0, lineno, MAXLINE);
    return 1;
}

// The next line and its words: with -t from the row, else from buf split at
// blanks (a line of MAXLINE characters holds fewer than MAXLINE words).
// Returns 0 at end of input.
int next_line(FieldLine *row, char *buf, char **words, char ***fields, int *nfields,
              unsigned char **quoted)
{
    if (Separator) {
        if (!read_field_row(row, Separator))
            return 0;
        *fields = row->field;
        *quoted = row->quoted;
        *nfields = row->count;
        return 1;
    }
    if (!read_line(buf, ++row->lineno))
        return 0;
    *fields = words;
    *quoted = nullptr;
    *nfields = parselin(buf, words, MAXLINE);
    return 1;
}

// Fixes the columns to read from the first line, header or data: those of
// -f, or, with a header, every column but R's row names (a column whose
// name is an empty string in quotes). Without either every word is read in
// its place, as it always was.
void choose_columns(char *const *names, const unsigned char *quoted, int nfields,
                    long long lineno)
{
    Nfields = nfields;
    Firstline = lineno;
    if (Fieldlist) {
        Ncolumns = select_columns(Fieldlist, names, nfields, Column, MAXCOND);
        return;
    }
    if (names == nullptr || quoted == nullptr)
        return;
    int n = 0;
    for (int i = 0; i < nfields; i++) {
        if (names[i][0] == '\0' && quoted[i])
            continue;
        if (n == MAXCOND)
            fatal_bel("%s: Too many condition names; at most %d allowed.\n", Argv0, MAXCOND);
        Column[n++] = i;
    }
    if (n < nfields)
        Ncolumns = n;
}

// The header: the first line that holds a word. Its names stay in their
// own buffer for the whole run.
void read_header(FieldLine *row)
{
    char **fields;
    unsigned char *quoted;
    int n;
    do {
        if (!next_line(&HeaderRow, Headerline, Headerwords, &fields, &n, &quoted))
            fatal_bel("%s: No header line: the input is empty.\n", Argv0);
    } while (n == 0);
    row->lineno = HeaderRow.lineno;
    Headername = fields;
    Nheader = n;
    choose_columns(fields, quoted, n, row->lineno);
    if (Ncolumns < 0 && n > MAXCOND)
        fatal_bel("%s: Too many condition names; at most %d allowed.\n", Argv0, MAXCOND);
}

[[noreturn]] void ragged(long long lineno, int nfields)
{
    fatal_bel("%s: Ragged input file.\n\tline %lld has %d fields, line %lld has %d.\n", Argv0,
              lineno, nfields, Firstline, Nfields);
}

// Lines with an "NA" word are set aside as missing cases.
bool missing_case(char **words, int nwords)
{
    int stored = nwords > MAXCOND ? MAXCOND : nwords;
    bool missing = false;
    for (int i = 0; i < stored; i++) {
        if (strcmp(words[i], "NA") == 0) {
            NAcount[i]++;
            missing = true;
        }
    }
    if (missing)
        Nmissing++;
    return missing;
}

void allocate_data()
{
    try {
        // Left uninitialised: a page is first touched when a case is stored.
        size_t n = static_cast<size_t>(Maxcases);
        float *block = new float[static_cast<size_t>(Ncond) * n];
        for (int i = 0; i < Ncond; i++)
            Data[i] = block + i * n;
    } catch (const std::bad_alloc &) {
        fatal_bel("%s: No storage space left for data.\n", Argv0);
    }
}

[[noreturn]] void too_many_cases()
{
    // The hint only where the limit can still be raised.
    if (Maxcases < MAXCASES)
        fatal_bel("%s: Too many cases; at most %d allowed.\n"
                  "\t-c raises the limit, up to %d cases.\n", Argv0, Maxcases, MAXCASES);
    fatal_bel("%s: Too many cases; at most %d allowed.\n", Argv0, Maxcases);
}

// The hint for a word that is not a number: from the word, or from any
// field of its line (a CSV line split at blanks may put its commas in
// another word than the one refused).
const char *line_hint(const char *word, char *const *fields, int nfields)
{
    const char *hint = separator_hint(word, Separator);
    for (int i = 0; i < nfields && hint[0] == '\0'; i++)
        hint = separator_hint(fields[i], Separator);
    return hint;
}

void store_case(char **words, char *const *fields, int nfields)
{
    for (int i = 0; i < Ncond; i++) {
        if (number(words[i]) == NOT_NUMBER)
            fatal_bel("%s: '%s' (input value) is not a number.\n%s", Argv0, words[i],
                      line_hint(words[i], fields, nfields));
        // A value single precision cannot hold would be stored as infinite
        // and poison every test after it.
        if (!single_value(number_value(words[i]), &Data[i][Ncases]))
            fatal_bel("%s: '%s' (input value) is beyond single precision.\n", Argv0, words[i]);
    }
    Ncases++;
}

void name_conditions()
{
    int unnamed = 0;
    for (int i = 0; i < Ncond; i++) {
        // A name on the command line comes before the header's.
        int h = Ncolumns < 0 ? i : Column[i];
        if ((Condname[i] == nullptr || Condname[i][0] == '\0') && h < Nheader)
            Condname[i] = Headername[h];
        if (Condname[i] == nullptr || Condname[i][0] == '\0') {
            Condname[i] = default_name(i + 1);
            if (i >= Nnames)
                unnamed++;
        }
    }
    warn_condition_names(Nnames, Ncond, unnamed);
}

void read_data()
{
    static char line[MAXLINE + 1];
    static char *linewords[MAXLINE];
    static FieldLine row;
    static char missing[] = "NA";
    char *chosen[MAXCOND];
    if (Header)
        read_header(&row);
    char **fields;
    unsigned char *quoted;
    int nfields;
    while (next_line(&row, line, linewords, &fields, &nfields, &quoted)) {
        if (nfields == 0)
            continue;
        if (Fieldlist && Nfields < 0)
            choose_columns(nullptr, nullptr, nfields, row.lineno);
        char **words = fields;
        int nwords = nfields;
        if (Ncolumns >= 0) {
            for (int i = 0; i < Ncolumns; i++) {
                if (Column[i] >= nfields)
                    ragged(row.lineno, nfields);
                chosen[i] = fields[Column[i]];
            }
            words = chosen;
            nwords = Ncolumns;
        }
        // Between separators, nothing is a missing value.
        if (Separator)
            for (int i = 0; i < nwords && i < MAXCOND; i++)
                if (words[i][0] == '\0')
                    words[i] = missing;
        if (missing_case(words, nwords))
            continue;
        if (Ncond == 0) {
            if (nwords > MAXCOND)
                fatal_bel("%s: Too many conditions; at most %d allowed.\n", Argv0, MAXCOND);
            Ncond = nwords;
            if (Nfields < 0) {
                Nfields = nfields;
                Firstline = row.lineno;
            }
            allocate_data();
        }
        if (Ncases == Maxcases)
            too_many_cases();
        if (nfields != Nfields)
            ragged(row.lineno, nfields);
        store_case(words, fields, nfields);
    }
    if (Ncases < 2)
        fatal_bel("%s: Not enough (or no) input data.\n", Argv0);
    name_conditions();
}

int na_count(long long count)
{
    return count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

// The analysis runs in an order of its own and prints in the usual one:
// the tests that read the values themselves (sign, Wilcoxon, Friedman) and
// the Total row's numbers come first, so that each condition, sorted once
// for its summary row, can have its values replaced by their ranks right
// there, which is all Spearman's rho reads. No copy of the table is made.

float *Sorted;         // one condition's values in ascending order
int *Order;            // and the case each came from
uint32_t *SpareKeys;   // the sort's own work space
int *SpareOrder;

// Sign test: pairs that differ, and how many of them a is above b in.
int SignPairs = 0, SignAbove = 0;

// Wilcoxon test: signed differences and the two rank sums, or why not.
enum { WILCOXON_DONE, WILCOXON_NO_ROOM, WILCOXON_NO_RANKS } WilcoxonState = WILCOXON_DONE;
int WilcoxonPairs = 0;
double NegativeRanks = 0.0, PositiveRanks = 0.0;
double WilcoxonExact = -1.0;   // P(T <= t) given the ranks; -1 when not found

// Friedman test: each condition's rank sum over the cases.
double Ranksum[MAXCOND];
double FriedmanExact = -1.0;   // P(chi >= observed) given the ties; -1: none

// The designs whose Friedman section sends the reader to a table.
bool friedman_needs_table()
{
    return Ncond == 2 || (Ncond == 3 && Ncases <= 9) || (Ncond == 4 && Ncases <= 4);
}

// Most signed differences for which -x gives Wilcoxon's exact tail; the
// counting's cost grows as N^3 (some 3e7 steps at 500).
const int WILCOXON_EXACT_MAXN = 500;

void count_signs(int a, int b)
{
    for (int c = 0; c < Ncases; c++) {
        if (Data[a][c] != Data[b][c]) {
            SignPairs++;
            if (Data[a][c] > Data[b][c])
                SignAbove++;
        }
    }
}

void rank_differences(int a, int b)
{
    std::vector<float> absdiff;
    std::vector<char> negative;
    try {
        absdiff.resize(static_cast<size_t>(Ncases));
        negative.resize(static_cast<size_t>(Ncases));
    } catch (const std::bad_alloc &) {
        WilcoxonState = WILCOXON_NO_ROOM;
        return;
    }
    int n = 0;
    for (int c = 0; c < Ncases; c++) {
        double d = static_cast<double>(Data[a][c]) - static_cast<double>(Data[b][c]);
        if (std::fabs(d) < 1e-9)
            continue;
        negative[n] = d < 0.0;
        absdiff[n] = static_cast<float>(std::fabs(d));
        n++;
    }
    WilcoxonPairs = n;
    if (n == 0)
        return;
    if (rank_values(absdiff.data(), Sorted, Order, n)) {
        WilcoxonState = WILCOXON_NO_RANKS;
        return;
    }
    for (int i = 0; i < n; i++) {
        if (negative[i])
            NegativeRanks += absdiff[i];
        else
            PositiveRanks += absdiff[i];
    }
    if (Exact && n <= WILCOXON_EXACT_MAXN) {
        // Ranks are multiples of 1/2: doubled, the sums count exactly.
        std::vector<int> doubled(static_cast<size_t>(n));
        long long negsum = 0, possum = 0;
        for (int i = 0; i < n; i++) {
            doubled[i] = doubled_rank(absdiff[i]);
            (negative[i] ? negsum : possum) += doubled[i];
        }
        WilcoxonExact = signrank_lower_tail(doubled.data(), n, negsum < possum ? negsum : possum);
    }
}

// Each case ranked across the conditions, doubled, for the exact Friedman
// distribution; read before the values give way to their ranks.
void friedman_exact()
{
    int k = Ncond;
    std::vector<int> doubled(static_cast<size_t>(Ncases) * k);
    float row[MAXCOND], sorted[MAXCOND];
    int order[MAXCOND];
    for (int c = 0; c < Ncases; c++) {
        for (int j = 0; j < k; j++)
            row[j] = Data[j][c];
        if (rank_values(row, sorted, order, k))
            fatal_bel("%s: could not rank data for Friedman test.\n", Argv0);
        for (int j = 0; j < k; j++)
            doubled[static_cast<size_t>(c) * k + j] = doubled_rank(row[j]);
    }
    FriedmanExact = friedman_upper_tail(doubled.data(), k, Ncases);
}

void summarize()
{
    if (Nmissing != 0)
        printf("Cases with missing data: %lld ignored\n", Nmissing);
    if (Decimalsgiven)
        ordstat_decimals(Decimals);
    ordstat_header();
    try {
        size_t n = static_cast<size_t>(Ncases);
        Sorted = new float[n];
        Order = new int[n];
        SpareKeys = new uint32_t[n];
        SpareOrder = new int[n];
    } catch (const std::bad_alloc &) {
        fatal_bel("%s: No storage space left for data.\n", Argv0);
    }
    if (Dotests && Ncond == 2) {
        count_signs(0, 1);
        rank_differences(0, 1);
    }
    if (Dotests && Ncond > 1) {
        const float *columns[MAXCOND];
        for (int i = 0; i < Ncond; i++)
            columns[i] = Data[i];
        case_rank_sums(columns, Ncond, Ncases, Ranksum);
        if (Exact && friedman_needs_table())
            friedman_exact();
    }
    double total[5];
    if (Ncond > 1) {
        const float *columns[MAXCOND];
        for (int i = 0; i < Ncond; i++)
            columns[i] = Data[i];
        ordstat_pooled(columns, Ncond, Ncases, total);
    }
    long long na_total = 0;
    for (int i = 0; i < Ncond; i++) {
        for (int c = 0; c < Ncases; c++) {
            Sorted[c] = Data[i][c];
            Order[c] = c;
        }
        if (sort_floats_spare(Sorted, Order, Ncases, SpareKeys, SpareOrder))
            fatal_bel("%s: No storage space left for data.\n", Argv0);
        ordstat_sorted(Sorted, Ncases, Condname[i], na_count(NAcount[i]));
        if (Ncond > 1)
            ranks_from_sorted(Sorted, Order, Ncases, Data[i]);
        na_total += NAcount[i];
    }
    if (Ncond > 1)
        ordstat_row(total, Ncond * Ncases, "Total", na_count(na_total));
    ordstat_flush();
}

const char *const StatLine = "\t%-35s %12.6f\n";
const char *const YatesNote = "\tNOTE: Yates' correction for continuity applied\n";

// With -2, after a one-tailed line: twice the smaller tail, at most 1. The
// tests it follows give the smaller tail already, or one of at least 1/2.
void two_tail_line(const char *label, double onetail)
{
    if (!TwoTailed)
        return;
    prob_line(label, two_tailed(onetail), Expform);
}

void sign_test(int a, int b)
{
    printf("\n%s:\n", "Binomial Sign Test");
    int n = SignPairs, above = SignAbove;
    printf("\tNumber of cases %s is above %s: %3d\n", Condname[a], Condname[b], above);
    printf("\tNumber of cases %s is below %s: %3d\n", Condname[a], Condname[b], n - above);
    int x = above;
    if (x < n * 0.5)
        x = n - x;
    if (n > 25) {
        double p = Expform ? binomial_normal_tail_exact(n, 1, 2, x) : binomial_normal_tail(n, 1, 2, x);
        prob_line("One-tail probability approximation", p, Expform);
        two_tail_line("Two-tail probability approximation", p);
        printf("%s", YatesNote);
        if (!Exact)
            return;
    }
    double p = sign_test_tail(n, x);
    prob_line("One-tail probability (exact)", p, Expform);
    two_tail_line("Two-tail probability (exact)", p);
}

void wilcoxon(int a, int b)
{
    if (WilcoxonState == WILCOXON_NO_ROOM)
        fatal_bel("%s: No storage space left for Wilcoxon Test.\n", Argv0);
    printf("\n%s:\n", "Wilcoxon Matched-Pairs Signed-Ranks Test");
    printf("    Comparison of %s and %s\n", Condname[a], Condname[b]);
    int n = WilcoxonPairs;
    if (n == 0) {
        printf("\tHmmm, all these pairs seem to be the same.\n");
        return;
    }
    if (WilcoxonState == WILCOXON_NO_RANKS)
        fatal_bel("%s: could not rank data for Wilcoxon test.\n", Argv0);
    double negsum = NegativeRanks, possum = PositiveRanks;
    double t = negsum < possum ? negsum : possum;
    printf(StatLine, "T (smaller ranksum of like signs)", t);
    printf(StatLine, "N (number of signed differences)", static_cast<double>(n));
    double nn = n;
    double mean = nn * (nn + 1.0) * 0.25;
    double sd = std::sqrt(nn * (nn + 1.0) * (2.0 * nn + 1.0) / 24.0);
    double z = std::fabs(t - mean);
    if (Yates) {
        z -= 0.5;
        if (z < 0.0)
            z = 0.0;
    }
    z /= sd;
    printf(StatLine, "z", z);
    // The exponent form shows digits the polynomial does not hold.
    double p = Expform ? normal_prob_exact(-z) : 1.0 - normal_prob(z);
    prob_line("One-tail probability approximation", p, Expform);
    two_tail_line("Two-tail probability approximation", p);
    if (Yates)
        printf("%s", YatesNote);
    if (Exact && WilcoxonExact >= 0.0) {
        prob_line("One-tail probability (exact)", WilcoxonExact, Expform);
        two_tail_line("Two-tail probability (exact)", WilcoxonExact);
    } else if (n <= 16) {
        checktable("T", "N", n);
    }
}

void friedman()
{
    const double *ranksum = Ranksum;
    double n = Ncases, k = Ncond;
    if (Doranks) {
        printf("\n%s:\n", "Average Ranks");
        for (int i = 0; i < Ncond; i++) {
            printf("\t\t");
            print_name(Condname[i], 12, NAME_WHOLE, NAME_LEFT);
            printf(" %10.1f %10.2f\n", ranksum[i], ranksum[i] / n);
        }
    }
    double s = 0.0;
    for (int i = 0; i < Ncond; i++)
        s += ranksum[i] * ranksum[i];
    double chi = 12.0 / (n * k * (k + 1.0)) * s - 3.0 * n * (k + 1.0);
    printf("\n%s:\n", "Friedman Chi-Square Test for Ranks");
    printf(StatLine, "Chi-square of ranks", chi);
    chisq_line(chi, Ncond - 1, chisq_prob(chi, Ncond - 1), Expform);
    if (Exact && FriedmanExact >= 0.0)
        prob_line("Upper-tail probability (exact)", FriedmanExact, Expform);
    else if (friedman_needs_table())
        checktable("Friedman", "N", Ncases);
}

// The correlation that n pairs must reach for a two-tailed probability p,
// through t with n - 2 degrees of freedom.
double critical_r(int n, double p)
{
    int df = n - 2;
    if (p <= 0.0 || p >= 1.0 || df < 1)
        return 0.0;
    double f = f_crit(p, 1, df);
    return std::sqrt(f / (f + df));
}

void print_critical_r(int n)
{
    printf(StatLine, "Critical r (.05) t approximation", critical_r(n, 0.05));
    printf(StatLine, "Critical r (.01) t approximation", critical_r(n, 0.01));
}

void print_name_line()
{
    printf("%-8.8s ", "");
    for (int i = 0; i < Ncond; i++) {
        print_name(Condname[i], 8, 8, NAME_RIGHT);
        putchar(' ');
    }
    putchar('\n');
}

// The label of a one-tailed p-value of rho by the method that gave it.
const char *const RhoTailLabel[] = {
    "One-tail probability (exact)",
    "One-tail probability (Edgeworth)",
    "One-tail probability (t approx)",
};

// A matrix over the conditions, between two lines of their names, each
// row headed by its name; the diagonal is left blank.
void print_matrix(const double (*m)[MAXCOND], const char *format)
{
    print_name_line();
    for (int i = 0; i < Ncond; i++) {
        print_name(Condname[i], 8, 8, NAME_RIGHT);
        putchar(' ');
        for (int j = 0; j < Ncond; j++) {
            if (j == i)
                printf("%8.8s ", "");
            else
                printf(format, m[i][j]);
        }
        putchar('\n');
    }
    print_name_line();
}

// With -x, the matrix of one-tailed p-values of rho, laid out as the rho
// matrix is, under a line naming the methods that gave them.
void print_rho_tails(const double (*rho)[MAXCOND])
{
    double p[MAXCOND][MAXCOND];
    bool used[3] = {};
    for (int i = 0; i < Ncond; i++) {
        for (int j = 0; j < i; j++) {
            int method;
            p[i][j] = p[j][i] = spearman_tail(Data[i], Data[j], Ncases, rho[i][j], &method);
            used[method] = true;
        }
    }
    // A perfect ordering is exact at any n (1/n!); the heading names the
    // approximations wherever one was used.
    const char *how = !used[SPEARMAN_EDGEWORTH] && !used[SPEARMAN_T] ? "exact"
                      : used[SPEARMAN_EDGEWORTH] && used[SPEARMAN_T]
                          ? "Edgeworth series; t approximation where ranks tie"
                      : used[SPEARMAN_EDGEWORTH] ? "Edgeworth series"
                                                 : "t approximation";
    printf("\n\tOne-tail probabilities of rho (%s):\n", how);
    print_matrix(p, Expform ? "%8.2e " : "%8.4f ");
}

// Every condition's values are its ranks by now (summarize).
void spearman()
{
    double squares[MAXCOND];
    for (int i = 0; i < Ncond; i++)
        squares[i] = rank_product_sum(Data[i], Data[i], Ncases);
    printf("\n%s:\n", "Spearman Rank Correlation (rho) [corrected for ties]");
    print_critical_r(Ncases);
    if (Ncases < 10 && !Exact)
        checktable("Spearman rho", "N", Ncases);
    if (Ncond == 2) {
        double r = rank_correlation(Data[0], Data[1], Ncases, squares[0], squares[1]);
        printf(StatLine, "rho", r);
        if (Exact) {
            int method;
            double p = spearman_tail(Data[0], Data[1], Ncases, r, &method);
            prob_line(RhoTailLabel[method], p, Expform);
        }
        return;
    }
    // r of (i, j) and of (j, i) are the same sums in the same order: each
    // pair is computed once, below the diagonal, and printed twice.
    double rho[MAXCOND][MAXCOND];
    for (int i = 0; i < Ncond; i++)
        for (int j = 0; j < i; j++)
            rho[i][j] = rho[j][i] =
                rank_correlation(Data[i], Data[j], Ncases, squares[i], squares[j]);
    print_matrix(rho, "%8.3f ");
    if (Exact)
        print_rho_tails(rho);
}

void run_tests()
{
    if (Ncond < 2)
        return;
    if (Dotests) {
        if (Ncond == 2) {
            sign_test(0, 1);
            wilcoxon(0, 1);
        }
        friedman();
    }
    spearman();
}

}  // namespace

int main(int argc, char **argv)
{
    program_start(Info, argv);
    int first = getoptions(argc, argv);
    take_names(argc, argv, first);
    terminal_notice();
    input_skip_bom(&Stdin);
    read_data();
    summarize();
    run_tests();
    finish(0);
}
