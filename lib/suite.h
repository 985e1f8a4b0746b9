// Shared declarations of the suite's library: the program frame, the input
// routines and the statistics modules. Every program and test includes this.
#ifndef SUITE_H
#define SUITE_H

#include <cstdio>

namespace suite {

// ---- frame: program identity, standard listings, usage, notices ----------

extern const char *Argv0;   // the running program's fixed name
extern int Lflag, Oflag, Vflag;

struct LimitRow {
    int value;
    const char *desc;
};

enum OptionKind { FLAG_OPTION, INT_OPTION, REAL_OPTION };

// One row of the -O listing; `value` points at the program's own setting
// (an int for flags and integer options, a double for real ones).
struct OptionRow {
    int letter;
    const char *valuename;
    const char *desc;
    OptionKind kind;
    const void *value;
};

struct OperandRow {
    const char *name;
    const char *desc;
    const char *deflt;
};

struct ProgramInfo {
    const char *argv0;
    const char *purpose;
    const char *version;
    const LimitRow *limits;
    int nlimits;
    const OptionRow *options;
    int noptions;
    const OperandRow *operands;
    int noperands;
};

// First step of every program: its fixed name heads every message from now
// on, whatever name it was started under.
void program_start(const ProgramInfo &info, char **argv);
// Prints the -V, -L and -O listings asked for, in that fixed order, and
// exits 0 if any was; otherwise returns.
void printinfo(const ProgramInfo &info);
// BEL, "Usage: NAME USAGE", exit 1.
[[noreturn]] void usage_exit(const char *usage);
// The notice written before data is read from a terminal.
void terminal_notice();
void checktable(const char *test, const char *statname, int value);
// Fatal error: optional BEL, the message (a printf format whose first
// conversion is usually the program name), exit 1.
[[noreturn]] void fatal(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void fatal_bel(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Normal end of a run: a result that could not be written is a failure.
[[noreturn]] void finish(int status);
// Checks standard output after a run; writes the error and returns 1 if
// anything written was lost, 0 otherwise.
int output_failed();

// ---- getopt: option scanner -----------------------------------------------

extern int optind;
extern char *optarg;
extern int optopt;
int getopt(int argc, char *const argv[], const char *optstring);
// Starts a new scan (tests and in-process callers run several).
void getopt_reset();

// ---- number: numeric text classification ---------------------------------

enum NumberKind { NOT_NUMBER = 0, INTEGER = 1, REAL = 2, EXPONENT = 3 };
int number(const char *word);
int wholenumber(const char *word);

// ---- setint, setreal: option values ---------------------------------------

int setint(const char *progname, int optchar, const char *word, int *var, int min, int max);
int setreal(const char *progname, int optchar, const char *word, double *var);
// atoi that saturates at INT_MIN/INT_MAX instead of wrapping; for words
// that `number` has already classified as integers.
int atoi_sat(const char *word);

// ---- parselin: split a line into words in place ----------------------------

int parselin(char *line, char **words, int maxwords);

// ---- getword: read one word from a stream ---------------------------------

// Reads the next word into buf (bufsize bytes with the NUL). Returns null at
// end of stream, otherwise a pointer to the NUL ending the word. A word that
// does not fit is consumed whole and reported through *toolong (the buffer
// then holds its first bufsize-1 characters).
char *getword(char *buf, int bufsize, FILE *fp, int *toolong);

// ---- specol, readlines: line-number ranges and the line store ---------------

int specol(char *spec, int *array, char **names, int count, int maxcount, int maxvalue);
const char *specerr(int code);
// Lines are stored whole, whatever their length; `lengths`, when given,
// receives each line's length so that lines holding NUL bytes survive.
int readlines(char ***store, int maxlines, FILE *fp, size_t **lengths = nullptr);

// ---- z: normal distribution ------------------------------------------------

// Lower (cumulative) tail P(Z < z); exactly 0 or 1 for |z| >= 6.
double normal_prob(double z);
// The z with normal_prob(z) = p, to 0.000001, in [-6, 6]; 0.0 unless 0 < p < 1.
double normal_crit(double p);

// ---- chisq: chi-square distribution ----------------------------------------

// Upper tail P(X >= x) with df degrees of freedom; 1.0 when x <= 0 or df < 1.
double chisq_prob(double x, int df);
// The x with chisq_prob(x, df) = p, to 0.000001; 99999.0 for p <= 0, 0.0 for
// p >= 1.
double chisq_crit(double p, int df);

// ---- f: F distribution ------------------------------------------------------

// Upper tail P(X >= F) with df1 and df2 degrees of freedom; 1.0 when
// F < 0.000001, df1 < 1 or df2 < 1. The two-tailed probability of t with df
// degrees of freedom is f_prob(t * t, 1, df).
double f_prob(double F, int df1, int df2);
// The F with f_prob(F, df1, df2) = p, to 0.000001, at most 9999; 0.0 unless
// 0 < p < 1.
double f_crit(double p, int df1, int df2);

// ---- primes, prodlist: exact products of factorials -------------------------


// ---- binomial: binomial probabilities ---------------------------------------


// ---- ranksort: ranking with ties --------------------------------------------

// Replaces values[0..n-1] by their ranks (1 for the smallest; equal values
// share the mean of their ranks). sort_work (n floats) and index_work (n ints)
// may be null, and are then allocated here; when supplied they hold, after
// the call, the values in ascending order and each sorted value's original
// position. Returns 0, or 1 (values untouched) when allocation fails.
int rank_values(float *values, float *sort_work, int *index_work, int n);


// ---- centile, ordstat: order statistics and percentiles ---------------------

// The percent-th percentile (0..100) of n >= 1 ascending values, interpolated
// linearly between the two order statistics around it.
double centile_value(int percent, const float *sorted, int n);
// qsort ordering of floats: -1, 0 or 1.
int compare_floats(const void *a, const void *b);
// Prints one row of the five-number table (the header first when row is 0)
// for n >= 1 values in any order (left unchanged), and returns minimum, 25%,
// median, 75% and maximum in a static array that the next call overwrites.
// Ends the program (BEL and message naming Argv0) if it cannot allocate.
const double *ordstat_summary(const float *values, int n, int row, const char *name, int na);


// ---- cor: correlation -------------------------------------------------------

// Pearson r of n pairs; x null means the positions 0, 1, ..., n-1. Returns 0
// when the product of the two scaled variances is below 1e-9 (no spread).
double pearson_r(const float *x, const float *y, int n);


// ---- fisher: Fisher exact test ----------------------------------------------


// ---- chitest: contingency-table chi-square test -----------------------------


// ---- fiveplot, numline: five-number plots and number lines ------------------

// Width of the longest plot line fiveplot_line can build.
const int FIVEPLOT_MAXWIDTH = 511;

// One-line box plot of a five-number summary scaled into `width` positions
// over low..high: "<" minimum, ">" maximum, "#" median, "-" the box from the
// 25th to the 75th percentile. The line (exactly width characters, width
// taken as 0..FIVEPLOT_MAXWIDTH) lives in a static buffer that the next call
// overwrites.
const char *fiveplot_line(double min, double q1, double median, double q3,
                          double max, int width, double low, double high);
// Prints the scale under a set of plot lines: low flush left, high flush
// right in `width` characters (side by side when they do not fit), newline.
void numline_print(double low, double high, int width);

}  // namespace suite

#endif
