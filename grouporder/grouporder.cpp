// grouporder: rank-order analysis of independent conditions. Reads one
// stream of numbers cut into conditions at a splitter value and prints the
// order-statistics table, five-number plots, the median test, average ranks,
// the Mann-Whitney U test and the Kruskal-Wallis H test.
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "suite.h"

using namespace suite;

namespace {

const int MAXCOND = 20;     // conditions, and condition names
const int MAXDATA = 1000;   // stored values over all conditions, unless -c
const int MAXWORD = 50;     // characters of one input word with its NUL
// The largest -c: ten million values are read, ranked and tested in about
// three seconds, in some 250 MB.
const int MAXMAXDATA = 10000000;

// Settings, fixed by the options before any input is read.
int Doplot = 0;
int Doranks = 0;
double Splitter = -1.0;
int Plotwidth = 60;
int Yates = 1;
int Expform = 0;   // p-values in exponent form
int Exact = 0;     // exact probabilities where a table would be needed
int Twotail = 0;   // a two-tailed line after each one-tailed one
int Decimals = 2;  // of the summary table
int Decimalsgiven = 0;   // -d aligns the table's columns as well
int Maxdata = MAXDATA;
// Reading columns instead of a word stream: the field separator (0: blanks),
// a header line, the columns to read, and the column naming each value's
// group (long format).
int Separator = 0;
int Header = 0;
const char *Fieldlist = nullptr;
const char *Groupcolumn = nullptr;

bool reading_columns()
{
    return Separator || Header || Fieldlist || Groupcolumn;
}

// The data: conditions are contiguous runs of Data, in input order. The
// arrays of values hold Maxdata each, allocated once the options are read.
float *Data;
int Ndata;
int Ncond;
int Condstart[MAXCOND];
int Count[MAXCOND];
// One slot past the last condition collects "NA" words read after the
// twentieth condition has ended; they belong to no condition.
int NAcount[MAXCOND + 1];
const char *Condname[MAXCOND];
int Nnames;   // names given on the command line
char Defaultname[MAXCOND][16];   // "Cond-%d": static, so naming cannot fail

// Five-number summaries: minimum, 25%, median, 75%, maximum.
float Fivenum[MAXCOND][5];
float Totalmin, Totalmedian, Totalmax;

// Joint ranking of every value, in the order of Data, and the values sorted.
float *Ranks;
float *Sorted;
// Read from columns, the values come in any order of conditions: each is
// kept in reading order in Ranks, with its condition here, until it is laid
// out in Data.
unsigned char *Group;
double Ranksum[MAXCOND];

LimitRow Limits[] = {
    {MAXCOND, "maximum number of conditions"},
    {MAXDATA, "maximum number of input data points"},
    {MAXWORD, "maximum number of characters in input words"},
};
const OptionRow Options[] = {
    {'2', "", "print two-tailed p-values as well", FLAG_OPTION, &Twotail},
    {'c', "maxdata", "maximum number of input data points", INT_OPTION, &Maxdata, {1, MAXMAXDATA}},
    {'d', "decimals", "decimals in the summary table", INT_OPTION, &Decimals, {0, 9}, 1,
     &Decimalsgiven},
    {'e', "", "print p-values in exponent form", FLAG_OPTION, &Expform},
    {'f', "list", "columns to read (2,3  2-4  weight)", TEXT_OPTION, &Fieldlist},
    {'g', "column", "column of each value's group", TEXT_OPTION, &Groupcolumn},
    {'H', "", "first input line holds column names", FLAG_OPTION, &Header},
    {'p', "", "print fivenum plots", FLAG_OPTION, &Doplot},
    {'r', "", "print average ranks for conditions", FLAG_OPTION, &Doranks},
    {'s', "splitter", "condition separator value", REAL_OPTION, &Splitter},
    {'t', "char", "field separator (none: word stream)", CHAR_OPTION, &Separator},
    // Asking for a width asks for the plots, whatever the value.
    {'w', "width", "plot width", INT_OPTION, &Plotwidth, {10, 100}, 1, &Doplot, "plotwidth"},
    {'x', "", "exact p-values for small samples", FLAG_OPTION, &Exact},
    {'y', "", "use Yates' correction for continuity", FLAG_OPTION, &Yates, {}, 0},
};
const OperandRow Operands[] = {
    {"[names]", "condition names", "Cond-1 Cond-2 ..."},
};
const ProgramInfo Info = {
    "grouporder", "Rank Order Analysis for Independent Conditions",
    "Program: grouporder  Version: 5.3  Date: 02/04/87",
    Limits, count_of(Limits), Options, count_of(Options), Operands, count_of(Operands),
    // The plot's options before the columns', as the first usage line had them.
    "[names]", "cdwstfg",
};
const char *const Usage = "[-pry] [-w plotwidth] [-s splitter] [names]";
const char *const HelpNotes =
    "Tests, and the tail of each p-value:\n"
    "  median test      Fisher exact (2 conditions, at most 100 values off the\n"
    "                   median): one-tailed, the other tail, and two-tailed;\n"
    "                   chi-square: the upper tail\n"
    "  Mann-Whitney U   2 conditions; one-tailed, the upper normal tail of z\n"
    "  Kruskal-Wallis   the upper chi-square tail of H, conditions - 1 df\n"
    "With -e every p-value prints as 2.866516e-07 (7 significant digits).\n"
    "With -x the exact permutation p-values, given the ties, replace the advice\n"
    "to check a table: Mann-Whitney up to 100 values, Kruskal-Wallis with two\n"
    "conditions up to 100 values or three up to 18.\n"
    "With -2 each one-tailed p-value is followed by its two-tailed one: twice\n"
    "the smaller tail, at most 1. Chi-square p-values are upper tails already.\n"
    "-d N prints the summary table with N decimals (0 to 9), columns aligned.\n"
    "Columns instead of a stream cut at the splitter, from a CSV file:\n"
    "  one column per group (ragged):   grouporder -H -t , < wide.csv\n"
    "  a value and a group column:      grouporder -H -t , -g group < long.csv\n";

int getoptions(int argc, char **argv)
{
    if (scan_options(Info, argc, argv))
        usage_exit(Usage);
    long_options(Info, argv, HelpNotes);
    Limits[1].value = Maxdata;
    printinfo(Info);
    return optind;
}

// Operands name conditions 1, 2, ...; an empty one keeps the default name.
void name_conditions(int argc, char **argv, int first)
{
    for (int i = first; i < argc; i++) {
        int k = i - first;
        if (k >= MAXCOND)
            fatal_bel("%s: Too many condition names; at most %d allowed.\n", Argv0, MAXCOND);
        Condname[k] = argv[i];
        Nnames++;
    }
}

// A word for a message, with any NUL byte in it written as \0.
const char *shown(const char *word, const char *end)
{
    static char text[2 * MAXWORD];
    char *t = text;
    for (const char *w = word; w < end; w++) {
        if (*w == '\0') {
            *t++ = '\\';
            *t++ = '0';
        } else {
            *t++ = *w;
        }
    }
    *t = '\0';
    return text;
}

// The default capacity in static storage, as it always was: the heap is
// kept for the sorts and tests. A higher -c asks the heap, once; its pages
// are untouched until values arrive, so a high limit costs nothing unused.
float DataStore[MAXDATA], RanksStore[MAXDATA], SortedStore[MAXDATA];
unsigned char GroupStore[MAXDATA];

void allocate_data()
{
    Data = DataStore;
    Ranks = RanksStore;
    Sorted = SortedStore;
    Group = GroupStore;
    if (Maxdata <= MAXDATA)
        return;
    size_t n = static_cast<size_t>(Maxdata);
    Data = new (std::nothrow) float[n];
    Ranks = new (std::nothrow) float[n];
    Sorted = new (std::nothrow) float[n];
    Group = reading_columns() ? new (std::nothrow) unsigned char[n] : GroupStore;
    if (!Data || !Ranks || !Sorted || !Group)
        fatal_bel("%s: No storage space left for data.\n", Argv0);
}

[[noreturn]] void too_many_values()
{
    // The hint only where the limit can still be raised.
    if (Maxdata < MAXMAXDATA)
        fatal_bel("%s: Too many data points; at most %d allowed.\n"
                  "\t-c raises the limit, up to %d data points.\n",
                  Argv0, Maxdata, MAXMAXDATA);
    fatal_bel("%s: Too many data points; at most %d allowed.\n", Argv0, Maxdata);
}

// Reads the word stream: "NA" is counted as missing, the splitter ends a
// non-empty condition, any other number is stored in the current condition.
void read_words()
{
    char word[MAXWORD];
    int toolong = 0;
    int cur = 0;
    Condstart[0] = 0;
    char *end;
    while ((end = getword(word, MAXWORD, &Stdin, &toolong)) != nullptr) {
        // A cut number would be a different number: refuse it whole.
        if (toolong)
            fatal_bel("%s: Input word longer than %d characters: %.20s...\n%s", Argv0,
                      MAXWORD - 1, word, separator_hint(word, 0));
        // A NUL byte inside a word would hide the rest of it from the tests.
        bool whole = end - word == static_cast<std::ptrdiff_t>(strlen(word));
        if (whole && strcmp(word, "NA") == 0) {
            NAcount[cur]++;
            continue;
        }
        if (!whole)
            fatal_bel("%s: '%s' (input data) is not a number.\n", Argv0, shown(word, end));
        if (!number(word))
            fatal_bel("%s: '%s' (input data) is not a number.\n%s", Argv0, word,
                      separator_hint(word, 0));
        double value = number_value(word);
        if (value == Splitter) {
            if (cur < MAXCOND && Count[cur] > 0) {
                cur++;
                if (cur < MAXCOND)
                    Condstart[cur] = Ndata;
            }
            continue;
        }
        if (Ndata >= Maxdata)
            too_many_values();
        if (cur >= MAXCOND)
            fatal_bel("%s: Too many conditions; at most %d allowed.\n", Argv0, MAXCOND);
        // Single precision holds the data; a value it cannot hold would
        // reach the tests as infinite.
        if (!single_value(value, &Data[Ndata]))
            fatal_bel("%s: '%s' (input data) is beyond single precision.\n", Argv0, word);
        Ndata++;
        Count[cur]++;
    }
    input_check(&Stdin);
    Ncond = (cur < MAXCOND && Count[cur] > 0) ? cur + 1 : cur;
}

// ---- columns: one per condition, or a value and a group column ----------------

FieldLine HeaderRow;
char **Headername;      // the header's names, kept in HeaderRow
int Nheader = -1;       // -1 without a header
int Column[MAXCOND];    // the columns read as conditions
int Ncolumns;
int Valuecolumn, Groupcol = -1;   // long format (-g)
int Nfields = -1;                 // fields of the first line, header or data
long long Firstline;              // and its number
char *Grouplabel[MAXCOND];        // the groups' labels, in order of appearance
long long Ungrouped;              // records whose group is empty or NA

[[noreturn]] void ragged(long long lineno, int nfields)
{
    fatal_bel("%s: Ragged input file.\n\tline %lld has %d fields, line %lld has %d.\n", Argv0,
              lineno, nfields, Firstline, Nfields);
}

// One column of a list that must name exactly one.
int one_column(const char *option, const char *list, char *const *names, int nfields)
{
    int columns[2];
    const char *bad;
    int badlen;
    int n = fields_select(list, names, names ? nfields : 0, nfields, columns, 1, &bad, &badlen);
    if (n < 0)
        fatal_bel("%s: %s: '%.*s' %s.\n", Argv0, option, badlen, bad, fields_error(n));
    if (n != 1)
        fatal_bel("%s: %s: '%s' names more than one column.\n", Argv0, option, list);
    return columns[0];
}

// R's row names: a column whose name is an empty string in quotes.
bool row_names(char *const *names, const unsigned char *quoted, int i)
{
    return names != nullptr && names[i][0] == '\0' && quoted[i];
}

// Fixes the columns to read from the first line, header or data.
void choose_columns(char *const *names, const unsigned char *quoted, int nfields,
                    long long lineno)
{
    Nfields = nfields;
    Firstline = lineno;
    if (Groupcolumn) {
        Groupcol = one_column("-g", Groupcolumn, names, nfields);
        if (Fieldlist) {
            Valuecolumn = one_column("-f", Fieldlist, names, nfields);
            return;
        }
        // The value column is the one column left.
        int others = 0;
        for (int i = 0; i < nfields; i++) {
            if (i != Groupcol && !row_names(names, quoted, i)) {
                Valuecolumn = i;
                others++;
            }
        }
        if (others != 1)
            fatal_bel("%s: -g: %d columns besides the group's; -f names the one of the "
                      "values.\n", Argv0, others);
        return;
    }
    if (Fieldlist) {
        Ncolumns = select_columns(Fieldlist, names, nfields, Column, MAXCOND);
        return;
    }
    Ncolumns = 0;
    for (int i = 0; i < nfields; i++) {
        if (row_names(names, quoted, i))
            continue;
        if (Ncolumns == MAXCOND)
            fatal_bel("%s: Too many conditions; at most %d allowed.\n", Argv0, MAXCOND);
        Column[Ncolumns++] = i;
    }
}

// A cell of condition k: a value, "NA" (missing), or empty, which is no
// value in a column of its own and a missing one beside a group label.
void store_cell(int k, const char *cell, bool empty_missing)
{
    if (cell[0] == '\0' || strcmp(cell, "NA") == 0) {
        if (cell[0] != '\0' || empty_missing)
            NAcount[k]++;
        return;
    }
    if (!number(cell))
        fatal_bel("%s: '%s' (input data) is not a number.\n%s", Argv0, cell,
                  separator_hint(cell, Separator));
    if (Ndata >= Maxdata)
        too_many_values();
    if (!single_value(number_value(cell), &Ranks[Ndata]))
        fatal_bel("%s: '%s' (input data) is beyond single precision.\n", Argv0, cell);
    Group[Ndata] = static_cast<unsigned char>(k);
    Ndata++;
    Count[k]++;
}

// The condition of a group label, a new one at its first appearance.
int group_of(const char *label)
{
    static int last = -1;
    if (last >= 0 && strcmp(Grouplabel[last], label) == 0)
        return last;
    for (int k = 0; k < Ncond; k++) {
        if (strcmp(Grouplabel[k], label) == 0)
            return last = k;
    }
    if (Ncond == MAXCOND)
        fatal_bel("%s: Too many conditions; at most %d allowed.\n", Argv0, MAXCOND);
    Grouplabel[Ncond] = strdup(label);
    if (Grouplabel[Ncond] == nullptr)
        fatal_bel("%s: No storage space left for data.\n", Argv0);
    return last = Ncond++;
}

void read_record(const FieldLine *row)
{
    int need = Groupcol > Valuecolumn ? Groupcol : Valuecolumn;
    if (row->count <= need)
        ragged(row->lineno, row->count);
    const char *label = row->field[Groupcol];
    if (label[0] == '\0' || strcmp(label, "NA") == 0) {
        Ungrouped++;
        return;
    }
    store_cell(group_of(label), row->field[Valuecolumn], true);
}

// Lays the values out in Data, each condition's together in reading order.
void lay_out()
{
    int next[MAXCOND];
    int start = 0;
    for (int k = 0; k < Ncond; k++) {
        Condstart[k] = next[k] = start;
        start += Count[k];
    }
    for (int i = 0; i < Ndata; i++)
        Data[next[Group[i]]++] = Ranks[i];
}

void read_columns()
{
    static FieldLine row;
    if (Header) {
        do {
            if (!read_field_row(&HeaderRow, Separator))
                fatal_bel("%s: No header line: the input is empty.\n", Argv0);
        } while (HeaderRow.count == 0);
        row.lineno = HeaderRow.lineno;
        Headername = HeaderRow.field;
        Nheader = HeaderRow.count;
        choose_columns(HeaderRow.field, HeaderRow.quoted, HeaderRow.count, row.lineno);
    }
    while (read_field_row(&row, Separator)) {
        if (row.count == 0)
            continue;
        if (Nfields < 0)
            choose_columns(nullptr, nullptr, row.count, row.lineno);
        // Ragged columns end early: a short line has empty cells at its end.
        if (row.count > Nfields)
            ragged(row.lineno, row.count);
        if (Groupcolumn) {
            read_record(&row);
            continue;
        }
        for (int i = 0; i < Ncolumns; i++)
            if (Column[i] < row.count)
                store_cell(i, row.field[Column[i]], false);
    }
    if (!Groupcolumn)
        Ncond = Ndata > 0 ? Ncolumns : 0;
    // A condition must hold a value: every step after this one assumes it.
    for (int k = 0; k < Ncond; k++) {
        if (Count[k] > 0)
            continue;
        if (Groupcolumn)
            fatal_bel("%s: Group '%s' holds no value.\n", Argv0, Grouplabel[k]);
        fatal_bel("%s: Column %d holds no value.\n", Argv0, Column[k] + 1);
    }
    lay_out();
    if (Ungrouped > 0)
        fprintf(stderr, "%s: %lld values without a group (an empty or NA label) left out.\n",
                Argv0, Ungrouped);
}

// Names: the command line's first, then the header's or the group labels.
void name_data()
{
    int unnamed = 0;
    for (int k = 0; k < Ncond; k++) {
        if (Condname[k] == nullptr || Condname[k][0] == '\0') {
            if (Groupcolumn)
                Condname[k] = Grouplabel[k];
            else if (Nheader >= 0 && reading_columns())
                Condname[k] = Headername[Column[k]];
        }
        if (Condname[k] == nullptr || Condname[k][0] == '\0') {
            snprintf(Defaultname[k], sizeof Defaultname[k], "Cond-%d", k + 1);
            Condname[k] = Defaultname[k];
            if (k >= Nnames)
                unnamed++;
        }
    }
    warn_condition_names(Nnames, Ncond, unnamed);
}

void read_data()
{
    allocate_data();
    input_skip_bom(&Stdin);
    if (reading_columns())
        read_columns();
    else
        read_words();
    name_data();
}

// One table row per condition, and a "Total" row over all values when there
// is more than one condition; keeps the summaries for the plots.
void summarize()
{
    if (Decimalsgiven)
        ordstat_decimals(Decimals);
    for (int k = 0; k < Ncond; k++) {
        const double *five = ordstat_summary(Data + Condstart[k], Count[k], k, Condname[k],
                                             NAcount[k]);
        for (int i = 0; i < 5; i++)
            Fivenum[k][i] = static_cast<float>(five[i]);
    }
    if (Ncond == 1) {
        Totalmin = Fivenum[0][0];
        Totalmedian = Fivenum[0][2];
        Totalmax = Fivenum[0][4];
    } else if (Ncond >= 2) {
        int na = 0;
        for (int k = 0; k < Ncond; k++)
            na += NAcount[k];
        const double *five = ordstat_summary(Data, Ndata, Ncond, "Total", na);
        Totalmin = static_cast<float>(five[0]);
        Totalmedian = static_cast<float>(five[2]);
        Totalmax = static_cast<float>(five[4]);
    }
    ordstat_flush();
}

// One five-number plot per condition over the range of all data, and the
// scale under them. Without any value there is no range: nothing is drawn.
void print_plots()
{
    if (Ncond == 0)
        return;
    putchar('\n');
    for (int k = 0; k < Ncond; k++) {
        const float *f = Fivenum[k];
        print_name(Condname[k], 9, 9, NAME_LEFT);
        printf(" |%s|\n",
               fiveplot_line(f[0], f[1], f[2], f[3], f[4], Plotwidth, Totalmin, Totalmax));
    }
    printf("%-9.9s  ", "");
    numline_print(Totalmin, Totalmax, Plotwidth);
}

// Counts each condition's values above and below the grand median and tests
// the table: exactly with two small conditions, by chi-square always.
void median_test()
{
    int above[MAXCOND], below[MAXCOND];
    int n = 0;
    printf("\n%s:\n", "Median-Test");
    for (int k = 0; k < Ncond; k++) {
        above[k] = below[k] = 0;
        for (int i = Condstart[k]; i < Condstart[k] + Count[k]; i++) {
            if (Data[i] > Totalmedian)
                above[k]++;
            else if (Data[i] < Totalmedian)
                below[k]++;
        }
        n += above[k] + below[k];
    }
    if (n == 0) {
        printf("\tHmmm, all these numbers seem to equal the median\n");
        return;
    }
    if (Ncond == 2 && n <= 100)
        fisher_test(above[0], above[1], below[0], below[1], Expform);
    const int *table[2] = {above, below};
    const char *rowlabels[2] = {"above", "below"};
    chitest_table(table, rowlabels, Condname, 2, Ncond, Yates, Expform);
}

// Ranks all values jointly; Sorted receives them in ascending order.
void rank_data()
{
    memcpy(Ranks, Data, sizeof(float) * Ndata);
    if (rank_values(Ranks, Sorted, nullptr, Ndata) != 0)
        fatal_bel("%s: could not rank data for rank order tests.\n", Argv0);
}

void average_ranks(const float *ranks, double *ranksum, int print)
{
    const float *r = ranks;
    for (int k = 0; k < Ncond; k++) {
        double sum = 0.0;
        for (int i = 0; i < Count[k]; i++)
            sum += *r++;
        ranksum[k] = sum;
    }
    if (!print)
        return;
    printf("\n%s:\n", "Average Ranks");
    for (int k = 0; k < Ncond; k++) {
        printf("\t\t");
        print_name(Condname[k], 12, NAME_WHOLE, NAME_LEFT);
        printf(" %4d %10.2f\n", Count[k], ranksum[k] / Count[k]);
    }
}

// 1 - sum(t^3 - t) / (n^3 - n) over runs of t equal values; 0 when every
// value is the same.
double tie_correction(const float *sorted, int n)
{
    if (n <= 1)
        return 1.0;
    double sum = 0.0;
    int run = 1;
    for (int i = 1; i <= n; i++) {
        if (i < n && sorted[i] == sorted[i - 1]) {
            run++;
            continue;
        }
        if (run >= 2) {
            double t = run;
            sum += t * t * t - t;
        }
        run = 1;
    }
    double dn = n;
    return 1.0 - sum / (dn * dn * dn - dn);
}

void statline(const char *label, double value)
{
    printf("\t%-35s %12.6f\n", label, value);
}

// The ranks doubled: average ranks are halves, so these are integers and
// the exact distributions compare sums exactly.
void doubled_ranks(int *twice)
{
    for (int i = 0; i < Ndata; i++)
        twice[i] = doubled_rank(Ranks[i]);
}

// P(U <= the smaller U) given the ties, for the condition whose U is the
// smaller; both tails when the two U are equal, the larger printed. False
// where the design is too large to count.
bool exact_mann_whitney()
{
    if (Ndata > RANKSUM_MAXN)
        return false;
    int twice[RANKSUM_MAXN];
    doubled_ranks(twice);
    int n1 = Count[0];
    long long sum1 = 0;
    for (int i = 0; i < n1; i++)
        sum1 += twice[i];
    double lower, upper;
    if (ranksum_tails(twice, Ndata, n1, sum1, &lower, &upper) != 0)
        return false;
    // Twice condition 1's U (its doubled rank sum less n1(n1 + 1)) against
    // n1 n2: the sign says which U is the smaller.
    long long lean = sum1 - static_cast<long long>(n1) * (n1 + 1) -
                     static_cast<long long>(n1) * Count[1];
    double one = lean < 0 ? lower : lean > 0 ? upper : (lower > upper ? lower : upper);
    prob_line("Exact one tailed p(U)", one, Expform);
    if (Twotail)
        prob_line("Exact two tailed p(U)", two_tailed(lower < upper ? lower : upper), Expform);
    return true;
}

void mann_whitney(const float *sorted, const double *ranksum)
{
    double n1 = Count[0], n2 = Count[1];
    int m = Count[0] > Count[1] ? Count[0] : Count[1];
    printf("\n%s:\n", "Mann-Whitney U");
    double u = n1 * n2 + n1 * (n1 + 1) / 2 - ranksum[0];
    if (u < n1 * n2 / 2)
        u = n1 * n2 - u;
    statline("U", u);
    statline("U'", n1 * n2 - u);
    double s = sqrt(tie_correction(sorted, Ndata));
    if (fabs(s) < 1e-9) {
        printf("\tHmmm, all these numbers seem tied\n");
        return;
    }
    double sigma = sqrt(n1 * n2 * (n1 + n2 + 1) / 12) * s;
    double z = (u - n1 * n2 / 2) / sigma;
    statline("z(U) (corrected for ties)", z);
    // The exponent form shows digits the polynomial does not hold.
    double p = Expform ? normal_prob_exact(-z) : 1 - normal_prob(z);
    prob_line("One tailed p(z(U))", p, Expform);
    if (Twotail)
        prob_line("Two tailed p(z(U))", two_tailed(p), Expform);
    // The advice stands wherever no exact answer took its place.
    if (!(Exact && exact_mann_whitney()) && m <= 20)
        checktable("U", "n", m);
}

// P(H >= observed H) given the ties, for two or three conditions small
// enough to count; false where none was printed.
bool exact_kruskal_wallis(const double *ranksum)
{
    int limit = Ncond == 2 ? RANKSUM_MAXN : Ncond == 3 ? KRUSKAL_MAXN3 : 0;
    if (Ndata > limit)
        return false;
    int twice[RANKSUM_MAXN];
    doubled_ranks(twice);
    long long sums[MAXCOND];
    for (int k = 0; k < Ncond; k++)
        sums[k] = llround(2.0 * ranksum[k]);
    double p = kruskal_tail(twice, Ndata, Count, Ncond, sums);
    if (p < 0.0)
        return false;
    prob_line("Exact upper tail p(H)", p, Expform);
    return true;
}

void kruskal_wallis(const float *sorted, const double *ranksum)
{
    double n = Ndata;
    printf("\n%s:\n", "Kruskal-Wallis");
    double s = 0.0;
    for (int k = 0; k < Ncond; k++)
        s += ranksum[k] * ranksum[k] / Count[k];
    double h = s * 12 / (n * (n + 1)) - 3 * (n + 1);
    statline("H (not corrected for ties)", h);
    double t = tie_correction(sorted, Ndata);
    if (fabs(t) < 1e-9) {
        printf("\tHmmm, all these numbers seem tied\n");
        return;
    }
    statline("Tie correction factor", t);
    h /= t;
    statline("H (corrected for ties)", h);
    chisq_line(h, Ncond - 1, chisq_prob(h, Ncond - 1), Expform);
    int small = 1;
    int limit = Ncond == 3 ? 5 : 20;
    for (int k = 0; k < Ncond; k++)
        if (Count[k] > limit)
            small = 0;
    if (!(Exact && exact_kruskal_wallis(ranksum)) && Ncond <= 3 && small)
        checktable("Kruskal-Wallis H", nullptr, 0);
}

}  // namespace

int main(int argc, char **argv)
{
    program_start(Info, argv);
    int first = getoptions(argc, argv);
    name_conditions(argc, argv, first);
    terminal_notice();
    read_data();
    summarize();
    if (Doplot)
        print_plots();
    if (Ncond >= 2) {
        median_test();
        rank_data();
        average_ranks(Ranks, Ranksum, Doranks);
        if (Ncond == 2)
            mann_whitney(Sorted, Ranksum);
        kruskal_wallis(Sorted, Ranksum);
    }
    finish(0);
}
