// grouporder: rank-order analysis of independent conditions. Reads one
// stream of numbers cut into conditions at a splitter value and prints the
// order-statistics table, five-number plots, the median test, average ranks,
// the Mann-Whitney U test and the Kruskal-Wallis H test.
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "suite.h"

using namespace suite;

namespace {

const int MAXCOND = 20;     // conditions, and condition names
const int MAXDATA = 1000;   // stored values over all conditions
const int MAXWORD = 50;     // characters of one input word with its NUL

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

// The data: conditions are contiguous runs of Data, in input order.
float Data[MAXDATA];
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
float Ranks[MAXDATA];
float Sorted[MAXDATA];
double Ranksum[MAXCOND];

const LimitRow Limits[] = {
    {MAXCOND, "maximum number of conditions"},
    {MAXDATA, "maximum number of input data points"},
    {MAXWORD, "maximum number of characters in input words"},
};
const OptionRow Options[] = {
    {'2', "", "print two-tailed p-values as well", FLAG_OPTION, &Twotail},
    {'d', "decimals", "decimals in the summary table", INT_OPTION, &Decimals, {0, 9}, 1,
     &Decimalsgiven},
    {'e', "", "print p-values in exponent form", FLAG_OPTION, &Expform},
    {'p', "", "print fivenum plots", FLAG_OPTION, &Doplot},
    {'r', "", "print average ranks for conditions", FLAG_OPTION, &Doranks},
    {'s', "splitter", "condition separator value", REAL_OPTION, &Splitter},
    // Asking for a width asks for the plots, whatever the value.
    {'w', "width", "plot width", INT_OPTION, &Plotwidth, {10, 100}, 1, &Doplot},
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
};
const char *const Usage = "[-pry] [-w plotwidth] [-s splitter] [names]";
const char *const HelpUsage =
    "[-2eprxy] [-d decimals] [-w plotwidth] [-s splitter] [names]";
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
    "-d N prints the summary table with N decimals (0 to 9), columns aligned.\n";

int getoptions(int argc, char **argv)
{
    if (scan_options(Info, argc, argv))
        usage_exit(Usage);
    long_options(Info, HelpUsage, argv, HelpNotes);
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

// Reads the word stream: "NA" is counted as missing, the splitter ends a
// non-empty condition, any other number is stored in the current condition.
void read_data()
{
    char word[MAXWORD];
    int toolong = 0;
    int cur = 0;
    Condstart[0] = 0;
    char *end;
    while ((end = getword(word, MAXWORD, &Stdin, &toolong)) != nullptr) {
        // A cut number would be a different number: refuse it whole.
        if (toolong)
            fatal_bel("%s: Input word longer than %d characters: %.20s...\n", Argv0,
                      MAXWORD - 1, word);
        // A NUL byte inside a word would hide the rest of it from the tests.
        bool whole = end - word == static_cast<std::ptrdiff_t>(strlen(word));
        if (whole && strcmp(word, "NA") == 0) {
            NAcount[cur]++;
            continue;
        }
        if (!whole)
            fatal_bel("%s: '%s' (input data) is not a number.\n", Argv0, shown(word, end));
        if (!number(word))
            fatal_bel("%s: '%s' (input data) is not a number.\n", Argv0, word);
        double value = number_value(word);
        if (value == Splitter) {
            if (cur < MAXCOND && Count[cur] > 0) {
                cur++;
                if (cur < MAXCOND)
                    Condstart[cur] = Ndata;
            }
            continue;
        }
        if (Ndata >= MAXDATA)
            fatal_bel("%s: Too many data points; at most %d allowed.\n", Argv0, MAXDATA);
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
    for (int k = 0; k < Ncond; k++) {
        if (Condname[k] == nullptr || Condname[k][0] == '\0') {
            snprintf(Defaultname[k], sizeof Defaultname[k], "Cond-%d", k + 1);
            Condname[k] = Defaultname[k];
        }
    }
    // Names without a condition usually mean the data are not cut where
    // the user thinks (columns read as one condition, another splitter).
    if (Nnames > Ncond)
        fprintf(stderr,
                "%s: more condition names than conditions (names: %d, conditions: %d); "
                "the extra names are not used.\n",
                Argv0, Nnames, Ncond);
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

// Twice the smaller tail, at most 1: the two-tailed convention.
double two_tailed(double p)
{
    return p < 0.5 ? 2 * p : 1.0;
}

// The ranks doubled: average ranks are halves, so these are integers and
// the exact distributions compare sums exactly.
void doubled_ranks(int *twice)
{
    for (int i = 0; i < Ndata; i++)
        twice[i] = static_cast<int>(lround(2.0 * Ranks[i]));
}

// P(U <= the smaller U) given the ties, for the condition whose U is the
// smaller; both tails when the two U are equal, the larger printed.
void exact_mann_whitney()
{
    if (Ndata > RANKSUM_MAXN)
        return;
    int twice[RANKSUM_MAXN];
    doubled_ranks(twice);
    int n1 = Count[0];
    long long sum1 = 0;
    for (int i = 0; i < n1; i++)
        sum1 += twice[i];
    double lower, upper;
    if (ranksum_tails(twice, Ndata, n1, sum1, &lower, &upper) != 0)
        return;
    // Twice condition 1's U (its doubled rank sum less n1(n1 + 1)) against
    // n1 n2: the sign says which U is the smaller.
    long long lean = sum1 - static_cast<long long>(n1) * (n1 + 1) -
                     static_cast<long long>(n1) * Count[1];
    double one = lean < 0 ? lower : lean > 0 ? upper : (lower > upper ? lower : upper);
    prob_line("Exact one tailed p(U)", one, Expform);
    if (Twotail)
        prob_line("Exact two tailed p(U)", two_tailed(lower < upper ? lower : upper), Expform);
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
    if (Exact)
        exact_mann_whitney();
    else if (m <= 20)
        checktable("U", "n", m);
}

// P(H >= observed H) given the ties, for two or three conditions small
// enough to count.
void exact_kruskal_wallis(const double *ranksum)
{
    int limit = Ncond == 2 ? RANKSUM_MAXN : Ncond == 3 ? KRUSKAL_MAXN3 : 0;
    if (Ndata > limit)
        return;
    int twice[RANKSUM_MAXN];
    doubled_ranks(twice);
    long long sums[MAXCOND];
    for (int k = 0; k < Ncond; k++)
        sums[k] = llround(2.0 * ranksum[k]);
    double p = kruskal_tail(twice, Ndata, Count, Ncond, sums);
    if (p >= 0.0)
        prob_line("Exact upper tail p(H)", p, Expform);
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
    if (Exact)
        exact_kruskal_wallis(ranksum);
    else if (Ncond <= 3 && small)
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
