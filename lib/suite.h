// Shared declarations of the suite's library: the program frame, the input
// routines and the statistics modules. Every program and test includes this;
// the library's numeric internals are in numeric.h, which no program needs.
#ifndef SUITE_H
#define SUITE_H

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace suite {

// ---- frame: program identity, standard listings, usage, notices ----------

extern const char *Argv0;   // the running program's fixed name
extern int Lflag, Oflag, Vflag;

struct LimitRow {
    int value;
    const char *desc;
};

enum OptionKind { FLAG_OPTION, INT_OPTION, REAL_OPTION, CHAR_OPTION, TEXT_OPTION };

// The values an integer option accepts, both ends included.
struct IntRange {
    int min = INT_MIN;
    int max = INT_MAX;
};

// One option letter: the -O listing, --help and the option scan all read
// it. `value` points at the program's own setting (an int for flags and
// integer options, a double for real ones, an int holding the character, or
// 0 for none, for character options, where "tab" and "\\t" stand for a
// tab; a const char * holding the word, null for none, for text options).
// The fields after it have defaults, so
// a row names only what differs: the range of an integer option; for a
// flag, the value it stores (0 for one that turns a setting off, which
// --help then shows as on unless the letter is given); and a flag that the
// letter turns on as well, even when the value given with it is refused;
// and the value's word in the usage line of --help where it is not
// `valuename`, "" for an option that line has never shown.
struct OptionRow {
    int letter;
    const char *valuename;
    const char *desc;
    OptionKind kind;
    void *value;
    IntRange range = {};
    int set = 1;
    int *also = nullptr;
    const char *usageword = nullptr;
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
    // The usage line of --help is built from the rows: the flags in one
    // bracket, then each value option, then these words for the operands.
    const char *operand_usage = "";
    // The value options' letters in the order that line names them, where
    // it is not the rows' order; letters left out follow in the rows' order.
    const char *usage_order = "";
};

// The number of rows of a listing table, so that no count is kept by hand.
template <typename Row, int N>
constexpr int count_of(const Row (&)[N])
{
    return N;
}

// First step of every program: its fixed name heads every message from now
// on, whatever name it was started under. From here on a failed allocation
// that nothing catches ends the run with "NAME: out of memory" and status 1.
void program_start(const ProgramInfo &info, char **argv);
// Prints the -V, -L and -O listings asked for, in that fixed order, and
// exits 0 if any was; otherwise returns.
void printinfo(const ProgramInfo &info);
// The usage line of --help after the program's name ("[-eqv] [-s seed]" and
// the operands' words) into buf, cut to fit its SIZE bytes as snprintf
// cuts; returns the length of the whole line.
int help_usage(const ProgramInfo &info, char *buf, size_t size);
// After the option scan: --version sets Vflag, as -V does; --help prints
// the usage line (help_usage), a line per option and operand,
// NOTES if given (whole lines, each ending in a newline) and a pointer to
// the manual page on standard output, and exits 0. Each is a whole argument
// where an option may stand; like any other argument beginning with two
// minus signs it ends the options.
void long_options(const ProgramInfo &info, char **argv, const char *notes = nullptr);
// Reads the options of ARGV by the rows of INFO and the letters L, O and V,
// each in turn: a flag stores its value, a value option its checked value,
// and each refusal (an unknown letter, a missing or unfit value) is reported
// on standard error as it is met, so the messages follow the arguments'
// order. Returns the number of refusals; optind is then the first operand.
int scan_options(const ProgramInfo &info, int argc, char **argv);
// Sets Lflag, Oflag or Vflag for the letters L, O and V, which every
// program's option string ends with; returns 0 for any other letter.
int standard_option(int c);
// BEL, "Usage: NAME USAGE", exit 1.
[[noreturn]] void usage_exit(const char *usage);
// The notice written before data is read from a terminal.
void terminal_notice();
void checktable(const char *test, const char *statname, int value);
// The warnings of the rank programs when more names than conditions were
// given, or fewer (unnamed: conditions past the names that took a default).
void warn_condition_names(int nnames, int ncond, int unnamed);
struct FieldLine;
// The next line of standard input cut into fields at separator, of any
// length; 0 at end of input (the row then holds no fields). A line that
// cannot be stored or holds a NUL ends the run.
int read_field_row(FieldLine *row, int separator);
// The columns an -f list names, into column[]; returns their count. An
// unknown or malformed item, or more than max columns, ends the run.
int select_columns(const char *list, char *const *names, int nfields, int *column, int max);
// The p-value lines of the rank tests: "\t%-35s %12.6f\n" with a label, and
// the chi-square line "\tchisq   %12.6f     df %3d      p %9.6f\n". With
// expform the p-value is "%.6e" in a field of 13, wide enough for a
// three-digit exponent: on a labelled line it ends where the statistics'
// field ends (a blank still follows a label that fills its 35 columns), on
// the chi-square line it takes the place of "%9.6f".
void prob_line(const char *label, double p, int expform);
void chisq_line(double chi, int df, double p, int expform);
// Twice the smaller tail, at most 1: the two-tailed p-value of a one-tailed
// p; a negative p (none could be computed) passes through.
double two_tailed(double p);
// Fatal error: optional BEL, the message (a printf format whose first
// conversion is usually the program name), exit 1.
[[noreturn]] void fatal(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void fatal_bel(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Normal end of a run: a result that could not be written is a failure.
[[noreturn]] void finish(int status);
// Checks standard output after a run; writes the error and returns 1 if
// anything written was lost, 0 otherwise.
int output_failed();
// For programs that write as they read: right after a write to standard
// output, ends the run with the same message and status 1 if it failed, so
// that endless input into a full disk or a gone reader stops.
void output_check();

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
// The value of a word that `number` accepted: the same double as atof, found
// without it when its digits, read as an integer, and its power of ten are
// both exact doubles (up to 2^53 and 10^22), which holds for most of the
// numbers the programs read: data values, statistics and probabilities.
double number_value(const char *word);
// The single-precision value of a double, for the programs that store their
// data that way. Returns 0 when the value rounds beyond the single range
// (it would become infinite), 1 otherwise.
int single_value(double value, float *out);

// ---- complement: 1 - x from the digits of x -------------------------------

// 1 - x for a word x that `number` accepted and that lies in [0, 1], rounded
// once from the decimal digits as typed.
double complement_of(const char *word);

// ---- fixed: numbers with six decimals --------------------------------------

// Room for the text of any double with six decimals, the NUL included.
constexpr int FIXED6_SIZE = 320;
// Writes x into buf (FIXED6_SIZE bytes) as printf("%.6f") writes it, the
// same bytes, rounding and sign of zero included, and returns its length.
// Cheap below 2^43 in magnitude; printf writes the rest.
int fixed6(double x, char *buf);

// ---- parselin: split a line into words in place ----------------------------

int parselin(char *line, char **words, int maxwords);

// ---- input: the reader of standard input and its words and lines -----------

// A reader over a descriptor. Every program reads standard input through
// `Stdin` and nothing else; a test may open one over any descriptor, with a
// block of any size. Each reading routine treats a failed read like the end
// of the input and sets `error`: the caller tells the two apart afterwards
// (input_check), before anything is computed from what was read. A caller
// may scan the bytes from `next` to `end` in place; it takes them with
// input_take, and changes no field itself.
struct Input {
    int fd;
    char *block;   // the caller's buffer; each read asks for all of it
    size_t size;
    char *next;    // first byte read but not yet handed out
    char *end;     // end of the bytes read
    int error;     // errno of the read that failed; 0 while none has
    bool done;     // the end was seen or a read failed: nothing more is read
    size_t total;  // bytes read so far
};

constexpr size_t INPUT_BLOCK = 1 << 20;        // the block of `Stdin`
constexpr size_t INPUT_FIRST_READ = 1 << 16;   // the first read asks for this much
extern Input Stdin;

void input_open(Input *in, int fd, char *block, size_t size);
// Reads a new block once every byte of the last one was handed out. Returns
// 1 when a byte is waiting, 0 at the end of the input or after a failed read.
int input_fill(Input *in);
// The next byte (0 ... 255) without taking it; -1 at the end or on failure.
int input_peek(Input *in);
// Hands out the first n bytes waiting from `next` on (n at most end - next)
// to a caller that has scanned them in place; the next reading routine
// starts after them. Defined here rather than in input.cpp: gridify's scan
// then compiles as it does with the step written out, where a call, even
// one inlined at link time, cost it up to 1.5% more instructions.
inline void input_take(Input *in, size_t n)
{
    in->next += n;
}
// Reads the next line without its newline into buf (bufsize >= 1 bytes, the
// NUL included) and returns its length, which counts any NUL bytes in it; -1
// at the end of the input or after a failed read. A line longer than
// bufsize - 1 sets *toolong and its rest stays unread: the caller skips it
// with input_skip_line or stops.
ptrdiff_t input_getline(Input *in, char *buf, size_t bufsize, int *toolong);
// The same for lines of any length, stored in a heap block *line of *room
// bytes that grows as needed (a null *line with *room 0 starts one). Returns
// the length; -1 at the end or after a failed read (a line cut short by a
// failed read is dropped); -2 when the block cannot grow (*line, still the
// caller's to free, then holds a part of the line).
ptrdiff_t input_line(Input *in, char **line, size_t *room);
// Reads past the next line and its newline, in pieces no larger than the
// block, keeping nothing. Returns 1 when there was a line, 0 at the end of
// the input or after a failed read.
int input_skip_line(Input *in);
// Steps past a UTF-8 byte-order mark (EF BB BF) at the very start of the
// input, which spreadsheets write and nobody sees. Returns 1 when there was
// one. Call it before anything else reads `in`; a block smaller than the
// mark never skips it.
int input_skip_bom(Input *in);
// Ends the program with "NAME: cannot read standard input: REASON" and
// status 1 if a read of `in` failed; returns otherwise.
void input_check(const Input *in);

// ---- fields: lines cut into fields, columns chosen by number or name -------

// Cuts LINE in place at every SEPARATOR into at most maxfields fields and
// returns their number, or maxfields + 1 when more follow. The blanks
// around a field are trimmed (a blank separator still cuts). A field that
// begins with a double quote runs to the closing quote, separators and all,
// with "" inside read as one "; quoted[i] says it was so written (an empty
// field in quotes is R's name for its row names' column). A quote that
// never closes runs to the end of the line; one inside a field is an
// ordinary character. An empty field is an empty string. A line of blanks
// has no field.
int fields_split(char *line, int separator, char **fields, unsigned char *quoted, int maxfields);

// One line of input of any length and its fields, in heap blocks that the
// row keeps and grows from line to line. Zero-initialise it to start.
struct FieldLine {
    char *line = nullptr;
    size_t room = 0;
    size_t length = 0;            // bytes in the line, NUL bytes included
    bool hasnul = false;          // a NUL byte would hide a field's rest
    char **field = nullptr;       // into `line`
    unsigned char *quoted = nullptr;
    size_t fieldroom = 0;
    int count = 0;                // fields in the line
    long long lineno = 0;         // of the line just read, from 1
};
// Reads the next line and cuts it at SEPARATOR with fields_split, or, when
// it is 0, into blank-separated words with parselin (quoted[i] marks a
// quoted word). Returns 1 for a line, 0 at the end of the input or after a
// failed read (input_check tells), -1 when storage ran out.
int fields_read(FieldLine *row, Input *in, int separator);
void fields_free(FieldLine *row);

// Errors of fields_select; fields_error gives their texts.
enum {
    FIELDS_BAD_LIST = -1,       // an item that is no number, range or name
    FIELDS_UNKNOWN_NAME = -2,   // a name that is not in the header
    FIELDS_BEYOND = -3,         // a number beyond the last column
    FIELDS_NEEDS_HEADER = -4,   // a name, but no header to find it in
};
// Reads a list such as "2,3", "2-4", "5-", "-3" or "weight,height" (as
// `cut -f` reads one, with names looked up in names[0 .. nnames-1], or null
// when there is no header) against a line of ncolumns columns, and stores
// the chosen columns, numbered from 0, in the order given, repeats kept.
// Returns their number, maxcolumns + 1 when there are more, or an error;
// *bad and *badlen then mark the item at fault.
int fields_select(const char *list, char *const *names, int nnames, int ncolumns,
                  int *columns, int maxcolumns, const char **bad, int *badlen);
const char *fields_error(int code);
// For a word that is not a number: a continuation line (tab, text,
// newline) suggesting -t and -H when the word holds a comma, semicolon or
// tab other than SEPARATOR; otherwise the empty string.
const char *separator_hint(const char *word, int separator);

// ---- getword: read one word ------------------------------------------------

// The blanks between words, by byte value: space, tab, newline, vertical
// tab, form feed and carriage return.
inline constexpr bool Blank[256] = {
    false, false, false, false, false, false, false, false,     // 0-7
    false, true, true, true, true, true, false, false,          // 8-15: \t \n \v \f \r
    false, false, false, false, false, false, false, false,
    false, false, false, false, false, false, false, false,
    true,                                                       // space
};
// Whether c is one of those blanks.
inline bool is_blank(char c)
{
    return Blank[static_cast<unsigned char>(c)];
}

// Reads the next word into buf (bufsize bytes with the NUL). Returns null at
// the end of the input or after a failed read (a word cut short by a failed
// read is dropped), otherwise a pointer to the NUL ending the word. A word
// that does not fit is consumed whole and reported through *toolong (the
// buffer then holds its first bufsize-1 characters).
char *getword(char *buf, int bufsize, Input *in, int *toolong);

// ---- display: names in the columns of a terminal ---------------------------

// The columns a terminal gives UTF-8 text: two for a wide or fullwidth East
// Asian character (and the emoji drawn that wide), none for a combining mark
// or an invisible joiner, one for every other character and for every byte
// that is not part of a well-formed UTF-8 sequence.
size_t display_width(const char *text);
// The length in bytes of the longest start of text that fits in `columns`
// columns, never ending inside a UTF-8 sequence, with the marks that follow
// its last character; its columns in *used.
size_t display_cut(const char *text, size_t columns, size_t *used);
enum NameAlign { NAME_LEFT, NAME_RIGHT };
const int NAME_WHOLE = -1;   // a cut that keeps the whole name
// Prints name on standard output cut to at most `cut` columns (NAME_WHOLE:
// never cut) and padded with blanks to `columns` columns, after the name
// (NAME_LEFT) or before it (NAME_RIGHT): what "%-9.9s" and "%8.8s" do for
// names in ASCII, done by columns for any name.
void print_name(const char *name, int columns, int cut, NameAlign align);

// ---- specol, readlines: line-number ranges and the line store ---------------

int specol(char *request, int *array, char **names, int count, int maxcount, int maxvalue);
const char *specerr(int code);
// The high end of an open range: every line to the last.
const int RANGE_TO_END = INT_MAX;
// One range word as the two ends of its run, without its lines: 7 gives 7
// and 7, 9-3 gives 9 and 3, and N- (as cut reads it) gives N and
// RANGE_TO_END. Returns 0, or specol's negative code for the same word (text
// before the range is an error); request is cut in place.
int specrun(char *request, int maxvalue, int *low, int *high);
// Lines are stored whole, whatever their length, each in a heap block of its
// own length plus one; `lengths`, when given, receives each line's length so
// that lines holding NUL bytes survive. `wanted`, when given, has maxlines
// flags: only the lines whose flag is set are stored (the others are read
// past without being held, counted, and left null with length 0). Returns
// the number of lines read, maxlines + 1 as soon as one line more is known
// to exist (it stays unread), or -1 when storage runs out; *store (and
// *lengths) are then still set, null or holding what was stored. A failed
// read ends the lines like the end of the input; in->error tells. With
// `probe` false nothing is read after line maxlines, not even the byte that
// would show another line, so a caller that needs no more returns at once
// whatever its writer does next; the result is then at most maxlines.
int readlines(char ***store, int maxlines, Input *in, size_t **lengths = nullptr,
              const char *wanted = nullptr, bool probe = true);

// ---- z: normal distribution ------------------------------------------------

// Lower (cumulative) tail P(Z < z); from erfc for |z| >= 3, so that small
// tails keep their relative accuracy.
double normal_prob(double z);
// The lower tail from erfc at every z, good to a few units in the last
// place: for answers printed to more digits than the polynomial holds.
double normal_prob_exact(double z);
// The z with normal_prob(z) = p, to 0.000001; 0.0 unless 0 < p < 1.
double normal_crit(double p);

// ---- chisq: chi-square distribution ----------------------------------------

// Upper tail P(X >= x) with df degrees of freedom; 1.0 when x <= 0 or df < 1.
double chisq_prob(double x, int df);
// The x with chisq_prob(x, df) = p, to 0.000001 (to a unit in the ninth
// significant digit above 1000); 99999.0 for p <= 0, 0.0 for p >= 1.
double chisq_crit(double p, int df);

// ---- f: F distribution ------------------------------------------------------

// Upper tail P(X >= F) with df1 and df2 degrees of freedom; 1.0 when
// F <= 0, df1 < 1 or df2 < 1. The two-tailed probability of t with df
// degrees of freedom is f_prob(t * t, 1, df).
double f_prob(double F, int df1, int df2);
// The F with f_prob(F, df1, df2) = p, to 0.000001 (to a unit in the ninth
// significant digit above 9999); 0.0 unless 0 < p < 1. The search starts on
// [0, 9999] and grows when the answer lies beyond; an answer beyond the
// largest double is given as the largest double.
double f_crit(double p, int df1, int df2);
// The positive t whose two-tailed probability with df degrees of freedom is
// p: the root of f_crit(p, 1, df), searched for directly where that root
// would lose the tolerance (t below 0.3) or overflow.
double t_crit(double p, int df);
// The upper tail by the incomplete beta function alone, within a relative
// 1e-8 of the exact one; 1.0 where f_prob is 1.0 by its arguments.
double f_tail_exact(double F, int df1, int df2);
// The two-tailed probability of t the same way, from ln t itself, so that a
// t whose square overflows still has its tail; 1.0 for t = 0 or df < 1.
double t_prob_exact(double t, int df);

// ---- prodlist: exact products of factorials ---------------------------------

// A product of integer powers held as exponents of the integers 2 ... size;
// exponent[0] and exponent[1] are never read. A caller may lower `size` to
// restrict later operations, never raise it above the value at creation.
struct Prodlist {
    short *exponent;   // entries 0 ... the size at creation
    short size;
};

constexpr int MAXFACTOR = 1000;                   // largest integer a product may hold
constexpr double PRODLIST_HUGE = 1.7014117331926443e38;  // value of an overflowing product

// Null when the record cannot be allocated or size is outside 0 ... 32767.
Prodlist *prodlist_new(int size);
void prodlist_free(Prodlist *list);
void prodlist_clear(Prodlist *list);
// Multiplies by n! (sign >= 0) or divides by it (sign < 0). Returns 0, or -1
// without changing anything when n exceeds the record's size.
int prodlist_factorial(Prodlist *list, int n, int sign);
// Moves every composite's exponent onto its prime factors; does nothing when
// size exceeds MAXFACTOR.
void prodlist_reduce(Prodlist *list);
// The product's value: 0.0 below the underflow limit, PRODLIST_HUGE above the
// overflow limit, -1.0 when size exceeds MAXFACTOR. Leaves the list reduced.
double prodlist_value(Prodlist *list);


// ---- binomial: binomial probabilities ---------------------------------------

// Success probability r/s with 1 <= r < s <= MAXFACTOR, 0 <= n <= MAXFACTOR;
// arguments outside these ranges give -1.0 (binomial_crit: -1 and *p = -1.0).
// P(X = k); 0.0 for k outside 0 ... n.
double binomial_point(int n, int r, int s, int k);
// P(X >= k), exact.
double binomial_tail(int n, int r, int s, int k);
// The smallest count c with P(X >= c) <= *p (0 ... n + 1); *p becomes that
// attained tail (0.0 when c is n + 1 because even P(X = n) exceeds *p; the
// sum of all terms when c is 0).
int binomial_crit(int n, int r, int s, double *p);
// Quick forms for answers printed with six decimals: binomial_tail's value
// and binomial_crit's count, the probability perhaps another double that
// prints the same with "%.6f"; they evaluate exactly wherever a bound on a
// quicker recurrence cannot prove that.
double binomial_tail_printed(int n, int r, int s, int k);
int binomial_crit_printed(int n, int r, int s, double *p);
// binomial_tail and binomial_crit from the logarithms of the terms: the
// exact forms' terms stop at about 5.9e-39 (1 / PRODLIST_HUGE), so their far
// tails, and counts for probabilities below about 1e-20, are short by the
// terms they drop. These are right to a relative 1e-11 down to the smallest
// double, for answers to seven significant digits and for those counts.
double binomial_tail_full(int n, int r, int s, int k);
int binomial_crit_full(int n, int r, int s, double *p);
// Where binomial_crit's dropped terms could reach the probability asked for.
const double BINOMIAL_FULL_BELOW = 1e-20;
// Normal approximation of P(X >= k) with a continuity correction of 0.5;
// n >= 1 (-1.0 otherwise, or when r/s is not in (0, 1)).
double binomial_normal_tail(int n, int r, int s, int k);
// The same approximation with the exact normal tail (normal_prob_exact) in
// place of the polynomial: its value to the last place, however small.
double binomial_normal_tail_exact(int n, int r, int s, int k);
// Normal-approximation critical count for an upper-tail probability x.
int binomial_normal_crit(int n, int r, int s, double x);


// ---- ranksort: ranking with ties --------------------------------------------

// Replaces values[0..n-1] by their ranks (1 for the smallest; equal values
// share the mean of their ranks). sort_work (n floats) and index_work (n ints)
// may be null, and are then allocated here; when supplied they hold, after
// the call, the values in ascending order and each sorted value's original
// position. Returns 0, or 1 (values untouched) when allocation fails.
int rank_values(float *values, float *sort_work, int *index_work, int n);
// Twice an average rank: an integer, since average ranks are multiples of
// 1/2, so that the exact rank distributions count and compare sums exactly.
int doubled_rank(float rank);
// The sums, over n cases, of each of k columns' ranks within its case (the
// case c being columns[0][c] .. columns[k-1][c], ranked as rank_values
// ranks it), into sums[0..k-1]: the same doubles as adding the ranks case
// by case, found without ranking a case.
void case_rank_sums(const float *const *columns, int k, int n, double *sums);
// Sorts n values ascending, stably (equal values, -0 and 0 among them, keep
// their order), carrying index[] along when it is not null. Returns 0, or 1
// (nothing moved) when its work space cannot be allocated.
int sort_floats(float *values, int *index, int n);
// sort_floats with the caller's work space: spare holds n keys and, when
// index is not null, spare_index n ints. Allocates only to keep the signs
// of zeros (as many bytes and ints as there are zeros); returns 1, nothing
// moved, when that fails.
int sort_floats_spare(float *values, int *index, int n, uint32_t *spare, int *spare_index);
// Writes the ranks of n values into ranks[], in input order, from the same
// values sorted by sort_floats and their original positions index[] (what
// rank_values leaves in its two work arrays). Allocates nothing.
void ranks_from_sorted(const float *sorted, const int *index, int n, float *ranks);
// The sum of x[i] * y[i] over n <= 32767 ranks as rank_values gives them
// (multiples of 1/2 from 1 to n; x == y gives the sum of squares): the
// exact sum, so the same double as any order of adding, pearson_r's among
// them.
double rank_product_sum(const float *x, const float *y, int n);
// pearson_r (x, y, n) of two such arrays of ranks, given
// rank_product_sum (x, x, n) and (y, y, n): the same double, in one pass.
double rank_correlation(const float *x, const float *y, int n, double xsquares,
                        double ysquares);


// ---- ranksum, kruskal: exact rank-sum distributions -------------------------

// The values are given by their doubled ranks twice[0..n-1] (average ranks
// doubled: integers, so that sums compare exactly).
// Most values ranksum counts over.
constexpr int RANKSUM_MAXN = 100;
// The largest doubled rank sum k of the n values can have; -1 beyond the
// limits (n outside 1 ... RANKSUM_MAXN, k outside 0 ... n, a doubled rank
// outside 0 ... 2 RANKSUM_MAXN).
long ranksum_span(const int *twice, int n, int k);
// count[s], s = 0 ... ranksum_span: the number of ways of choosing k of
// the n values whose doubled ranks add up to s. Returns 0, or -1 beyond
// the limits or when its table cannot be allocated.
int ranksum_counts(const int *twice, int n, int k, double *count);
// For k values drawn at random from the n: P(doubled rank sum <= sum), or
// P(>= sum) when upper is non-zero; -1.0 where ranksum_counts fails.
double ranksum_tail(const int *twice, int n, int k, long long sum, int upper);
// Both tails from one count: P(<= sum) into *lower, P(>= sum) into *upper.
// Returns 0, or -1 (both -1.0) where ranksum_counts fails.
int ranksum_tails(const int *twice, int n, int k, long long sum, double *lower, double *upper);

// Most values the exact Kruskal-Wallis distribution of three groups takes.
constexpr int KRUSKAL_MAXN3 = 18;
// The integer that orders assignments as H does: the sum over the k groups
// of twice_sums[i]^2 * (L / sizes[i]), L the product of the sizes.
long long kruskal_statistic(const long long *twice_sums, const int *sizes, int k);
// Over every assignment of the n values to k = 2 or 3 groups of the given
// sizes (summing to n), the number whose kruskal_statistic is at least
// that of the observed doubled rank sums, and in *total the number of all
// of them; -1.0 (and *total 0) beyond the limits (n at most RANKSUM_MAXN
// for two groups, KRUSKAL_MAXN3 for three; an observed sum between 0 and
// the sum of all doubled ranks) or when no table can be had.
double kruskal_count(const int *twice, int n, const int *sizes, int k,
                     const long long *observed, double *total);
// That number divided by the total: P(H >= observed H); -1.0 where
// kruskal_count fails.
double kruskal_tail(const int *twice, int n, const int *sizes, int k, const long long *observed);


// ---- centile, ordstat: order statistics and percentiles ---------------------

// The percent-th percentile (0..100) of n >= 1 ascending values, interpolated
// linearly between the two order statistics around it.
double centile_value(int percent, const float *sorted, int n);
// Where centile_value looks: at the order statistic *at (from 0) alone when
// *fraction is 0, else at it and the next, weighted 1 - *fraction and
// *fraction.
void centile_position(int percent, int n, int *at, double *fraction);
// qsort ordering of floats: -1, 0 or 1.
int compare_floats(const void *a, const void *b);
// Prints one row of the five-number table (the header first when row is 0)
// for n >= 1 values in any order (left unchanged), and returns minimum, 25%,
// median, 75% and maximum in a static array that the next call overwrites.
// Ends the program (BEL and message naming Argv0) if it cannot allocate.
const double *ordstat_summary(const float *values, int n, int row, const char *name, int na);
// The header line of the five-number table.
void ordstat_header();
// ordstat_summary's row, without the header, for n >= 1 values already in
// ascending order (as sort_floats leaves them). Allocates nothing.
const double *ordstat_sorted(const float *sorted, int n, const char *name, int na);
// The five numbers that ordstat_summary would give for the k arrays
// values[0..k-1] of n values each pooled in that order (k * n at most
// INT_MAX), zeros' signs included, found without a pooled copy or a sort.
// Allocates nothing and leaves the values unchanged.
void ordstat_pooled(const float *const *values, int k, int n, double five[5]);
// Prints ordstat_summary's row, without the header, for n values whose five
// numbers are given; returns them in the static array, as ordstat_summary.
const double *ordstat_row(const double five[5], int n, const char *name, int na);
// Most decimals a table may ask for.
constexpr int ORDSTAT_MAXDECIMALS = 9;
// From now on the header and rows are held, not printed, until
// ordstat_flush prints them with this many decimals (0 ... 9), each column
// as wide as its widest entry and never narrower than by default. The rows'
// names must live until then.
void ordstat_decimals(int decimals);
// Prints the held table and goes back to printing each row as it comes;
// does nothing when nothing is held.
void ordstat_flush();


// ---- cor: correlation -------------------------------------------------------

// Pearson r of n pairs; x null means the positions 0, 1, ..., n-1. Returns 0
// when the product of the two scaled variances is below 1e-9 (no spread).
double pearson_r(const float *x, const float *y, int n);
// pearson_r's result from its five sums over the n pairs (of x, y, x², y²
// and x·y).
double pearson_from_sums(int n, double sx, double sy, double sxx, double syy, double sxy);


// ---- signtail, signrank, friedman, spearman: exact rank distributions ------

// P(X >= x) for X the heads in n fair tosses, 0 <= n <= 32767: binomial_tail
// up to MAXFACTOR, the same sum in long double beyond; -1.0 for n < 0.
double sign_test_tail(int n, int x);

// Work (n times the sums kept) above which signrank_lower_tail refuses.
constexpr double SIGNRANK_MAXWORK = 1e8;
// P(T <= t) for T the sum of a random half (each rank in or out with
// probability 1/2) of n doubled average ranks, t doubled too: the exact
// lower tail of Wilcoxon's signed-rank sum given its ranks. -1.0 for a
// negative rank or beyond SIGNRANK_MAXWORK.
double signrank_lower_tail(const int *doubled, int n, long long t);

// Work (cases times states times orderings) above which friedman_upper_tail
// refuses.
constexpr double FRIEDMAN_MAXWORK = 5e7;
// P(S >= observed) for Friedman's statistic over the independent, equally
// likely orderings of each case's ranks, given the doubled ranks of n cases
// of k conditions (case c's at doubled[c * k .. c * k + k - 1]); the
// observed S is their own. -1.0 for k < 2, n < 1, or beyond the work limit.
double friedman_upper_tail(const int *doubled, int k, int n);

// Most cases for which Spearman's rho is exact (n! orderings), and most for
// which the Edgeworth series is used when nothing ties.
constexpr int SPEARMAN_EXACT_MAXN = 9;
constexpr int SPEARMAN_EDGEWORTH_MAXN = 1289;
enum { SPEARMAN_EXACT, SPEARMAN_EDGEWORTH, SPEARMAN_T };
// The exact P(rho >= r) when r >= 0, else P(rho <= r), for two arrays of n
// average ranks (as rank_values gives them), given their ties; -1.0 unless
// 1 <= n <= SPEARMAN_EXACT_MAXN.
double spearman_exact_tail(const float *x, const float *y, int n);
// AS 89's Edgeworth series for the sum D of squared rank differences of n
// untied pairs: P(D >= d) when upper, else P(D <= d); -1.0 for n < 2.
double spearman_edgeworth_tail(int n, long long d, int upper);
// The t approximation of the same one-tailed probability, from rho; -1.0
// for n < 3.
double spearman_t_tail(double r, int n);
// The one-tailed probability of rho = r for the ranks x and y: exact up to
// SPEARMAN_EXACT_MAXN cases, the Edgeworth series up to
// SPEARMAN_EDGEWORTH_MAXN when neither array ties and the series is above
// 0, the t approximation otherwise; *method says which (SPEARMAN_EXACT,
// _EDGEWORTH, _T).
double spearman_tail(const float *x, const float *y, int n, double r, int *method);


// ---- fisher: Fisher exact test ----------------------------------------------

// Exact probabilities of the 2-by-2 table a b / c d with its margins fixed.
// Prints the one-tailed, other-tail and two-tailed probability lines; nothing
// when the total is not in 1 ... MAXFACTOR or no product record can be had.
// With expform the probabilities are printed as prob_line prints them.
void fisher_test(int a, int b, int c, int d, int expform = 0);
// The sum from the table toward the one whose smallest cell is 0; -1.0 when
// the total is not in 1 ... MAXFACTOR or no product record can be had.
double fisher_tail(int a, int b, int c, int d);
// The probability of exactly this table; -1.0 when a cell is negative, N is
// not the table's total or exceeds MAXFACTOR, or no record can be had.
double fisher_prob(int a, int b, int c, int d, int N);
// 2E - a truncated toward zero, E = (a + b)(a + c) / N the expected count of
// cell a; a itself when N is not positive or the count would not fit an int.
int fisher_mirror(int a, int b, int c, int d);


// ---- chitest: contingency-table chi-square test -----------------------------

constexpr int MAXCHIDIM = 40;   // most rows, and most columns, of a table
// Prints the table of counts (table[i][j], row i, column j) with its totals
// and Pearson's chi-square test of independence; Yates' correction when
// yates is non-zero and the table has one degree of freedom. Either label
// array may be null. Prints nothing for more than MAXCHIDIM rows or columns,
// fewer than 2 of either, or a grand total of 0.
// With expform its p-value is printed as chisq_line prints it.
void chitest_table(const int *const *table, const char *const *rowlabels,
                   const char *const *collabels, int rows, int cols, int yates,
                   int expform = 0);
// One cell's contribution (o - E)^2 / E, with |o - E| less 0.5 (not below 0)
// under Yates; 0.0 when |E| is below 1e-9.
double chitest_cell(double observed, double expected, int yates);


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
