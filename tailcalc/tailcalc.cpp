// tailcalc: answers requests about six distributions (uniform, normal z,
// binomial, chi-square, t and F): the probability of a statistic, the
// critical value of a probability, and seeded random samples. One request
// from the command line, or one per line from standard input.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "random.h"
#include "suite.h"

using namespace suite;

namespace {

const int MAXLINE = 512;      // request-line buffer, terminator included
const int MAXWORDS = 50;      // most words kept from one request line
const int MAXTRIALS = 1000;   // most binomial trials, largest denominator
const int MAXSHORT = 32767;   // request integers are 16-bit

int Seed = 0;       // 0: seed from the clock
int Exponent = 0;   // probabilities in exponent form, to seven digits
int Quick = 0;
int Verbose = 0;
bool Seeded = false;

const LimitRow Limits[] = {
    {MAXLINE, "maximum number of characters in lines"},
    {MAXTRIALS, "maximum number of binomial trials"},
    {1, "minimum sample size for random number generation"},
    {0, "minimum probability"},
    {1, "maximum probability"},
};
const OptionRow Options[] = {
    {'e', "", "print probabilities in exponent form", FLAG_OPTION, &Exponent},
    {'q', "", "use quick computational forms", FLAG_OPTION, &Quick},
    {'s', "seed", "integer random number generator seed", INT_OPTION, &Seed, {1, MAXSHORT}},
    {'v', "", "verbose output format", FLAG_OPTION, &Verbose},
};
const OperandRow Operands[] = {
    {"[function", "prob, critval, or rand", ""},
    {"distrib'n", "f, t, u, x, z, or b distribution", ""},
    {"[params]", "parameters for distribution", ""},
    {"value]", "stat, prob, or count to match function", ""},
};
// --help: the functions, then a line for each distribution from its row
// (help_lines), then what a probability may be.
const char *const HelpFunctions =
    "Functions: p probability of a statistic, c (or q) critical value of a\n"
    "  probability, r random sample of a size.\n"
    "Distributions, their parameters, and the probability each reports:\n";
const char *const HelpValues =
    "A probability is a decimal (0.05, .05), a ratio of positive integers\n"
    "(1/20) or a number with an exponent (5e-2, 2.5E-8), between 0 and 1.\n"
    "Examples: tailcalc p z -1.96; tailcalc c t 10 0.05; tailcalc -e p x 1 40\n";
const ProgramInfo Info = {
    "tailcalc", "Probability Distribution Functions",
    "Program: tailcalc  Version: 5.4  Date: 8/21/89",
    Limits, count_of(Limits), Options, count_of(Options), Operands, count_of(Operands),
};

const char *const Functions = "rpcq";

// The distributions are rows of one table, below their functions.
struct Distribution;
const Distribution *distribution_of(int letter);
std::string distribution_names();
std::string distribution_help();
int distribution_request(const Distribution &d, const char *func, char **params, int n);

#define REQUEST_USAGE "function distribution [parameters] value"
const char *const Usage = "[-qv] [-s seed] " REQUEST_USAGE;
// --help shows every option; the usage line after an error stays as it was.
const char *const HelpUsage = "[-eqv] [-s seed] " REQUEST_USAGE;

// The usage line carries no BEL in this program; line mode gives the short
// form, the request alone, after each failed line.
void print_usage(bool full)
{
    if (full)
        fprintf(stderr, "Usage: %s %s\n", Argv0, Usage);
    else
        fputs("Usage: " REQUEST_USAGE "\n", stderr);
}

int getoptions(int argc, char **argv)
{
    if (scan_options(Info, argc, argv)) {
        print_usage(true);
        exit(1);
    }
    std::string help = HelpFunctions + distribution_help() + HelpValues;
    long_options(Info, HelpUsage, argv, help.c_str());
    printinfo(Info);
    return optind;
}

// A letter of a selector word counts only when the word has one: an empty
// word is never a legal function or distribution.
bool in_set(int letter, const char *set)
{
    return letter != '\0' && strchr(set, letter) != nullptr;
}

void lower_first(char *word)
{
    if (word[0] >= 'A' && word[0] <= 'Z')
        word[0] = static_cast<char>(word[0] - 'A' + 'a');
}

int run_request(char **words, int n)
{
    if (n < 3)
        return 1;
    lower_first(words[0]);
    lower_first(words[1]);
    int func = words[0][0];
    const Distribution *d = distribution_of(words[1][0]);
    if (in_set(func, Functions) && d) {
        if (func == 'r' && !Seeded) {
            random_init(Seed);
            Seeded = true;
        }
        return distribution_request(*d, words[0], words + 2, n - 2);
    }
    if (!in_set(func, Functions)) {
        fprintf(stderr, "%s: '%s' is not a legal function\n", Argv0, words[0]);
        fprintf(stderr, "\tSupported functions are: %s %s %s\n",
                "probability", "critical-value", "random-sample");
    }
    if (!d) {
        fprintf(stderr, "%s: '%s' is not a legal distribution\n", Argv0, words[1]);
        fprintf(stderr, "\tSupported distributions are:%s\n", distribution_names().c_str());
    }
    return 1;
}

// One request from the operands; standard input is not read.
[[noreturn]] void command_mode(char **words, int n)
{
    int status = run_request(words, n);
    if (status)
        print_usage(true);
    finish(status);
}

// Reads one line into buf (MAXLINE bytes). Returns false at end of input,
// and after a failed read, which stops the run before a line cut short by it
// could be taken for a request. A line too long for the buffer is consumed
// whole, so its tail is never taken for a request of its own, and reported
// through *toolong; a NUL byte would silently cut the request short, so it is
// reported through *hasnul.
bool read_line(char *buf, bool *toolong, bool *hasnul)
{
    int cut;
    ptrdiff_t len = input_getline(&Stdin, buf, MAXLINE, &cut);
    if (len < 0) {
        input_check(&Stdin);
        return false;
    }
    *toolong = cut != 0;
    *hasnul = !cut && memchr(buf, '\0', len) != nullptr;
    if (cut)
        input_skip_line(&Stdin);
    return true;
}

// One request per line until end of input; a failed line is reported with
// its number and the run goes on.
[[noreturn]] void line_mode()
{
    static char line[MAXLINE];
    char *words[MAXWORDS + 1];
    int lineno = 0, status = 0;
    bool toolong, hasnul;
    terminal_notice();
    while (read_line(line, &toolong, &hasnul)) {
        lineno++;
        int failed;
        if (toolong) {
            fprintf(stderr, "%s: request line longer than %d characters\n", Argv0, MAXLINE - 1);
            failed = 1;
        } else if (hasnul) {
            fprintf(stderr, "%s: request line holds a NUL byte\n", Argv0);
            failed = 1;
        } else {
            int n = parselin(line, words, MAXWORDS);
            if (n == 0)
                continue;
            failed = run_request(words, n);
        }
        if (failed) {
            fprintf(stderr, "\tError(s) found on input line %d\n", lineno);
            print_usage(false);
            status = 1;
        }
        // Endless requests into a full disk or a gone reader stop here.
        output_check();
    }
    finish(status);
}

// ---- checks shared by the handlers ----------------------------------------

int check_params(const char *dist, int n, int nparams, const char *desc)
{
    if (n == nparams + 1)
        return 0;
    fprintf(stderr, "%s: %s distribution requires %s with value\n", Argv0, dist, desc);
    return 1;
}

// A positive integer. Request integers are 16-bit: a word beyond that range
// cannot be held and is refused with the range, so nothing ever wraps.
int get_count(const char *word, const char *desc, int *out)
{
    if (number(word) != INTEGER) {
        fprintf(stderr, "%s: '%s' (%s) is not an integer\n", Argv0, word, desc);
        return 1;
    }
    int value = atoi_sat(word);
    if (value < -MAXSHORT - 1 || value > MAXSHORT) {
        fprintf(stderr, "%s: '%s' (%s) is out of range 1 to %d\n", Argv0, word, desc, MAXSHORT);
        return 1;
    }
    *out = value;
    if (value <= 0) {
        fprintf(stderr, "%s: '%d' (%s) should have been a positive integer\n", Argv0, value, desc);
        return 1;
    }
    return 0;
}

// Digits from *s on, as a double (so that no count of digits can wrap);
// *s is left at the first non-digit.
double read_digits(const char **s)
{
    double v = 0.0;
    for (; **s >= '0' && **s <= '9'; (*s)++)
        v = v * 10.0 + (**s - '0');
    return v;
}

int clamp_int(double v)
{
    return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

// A probability: a decimal beginning with "." or "0", a number with an
// exponent beginning with another digit (2.5e-6, as awk prints it), or a
// ratio of two positive integers such as 1/20. Returns it, or -1.0 after
// the messages.
double parse_ratio(const char *word, int *num, int *den)
{
    double result = 0.0;
    *num = *den = 0;
    int n = 0, d = 0;
    if (word[0] >= '1' && word[0] <= '9' && number(word) == EXPONENT) {
        result = number_value(word);
    } else if (word[0] == '.' || word[0] == '0') {
        if (number(word) != NOT_NUMBER) {
            result = number_value(word);
        } else {
            fprintf(stderr, "%s: probability '%s' not a number\n", Argv0, word);
            result = -1.0;
        }
    } else {
        const char *s = word;
        double numerator = read_digits(&s);
        if (*s != '/') {
            result = -1.0;
        } else {
            s++;
            double denominator = read_digits(&s);
            if (*s != '\0')
                result = -1.0;  // 1/2x is no ratio
            else if (numerator > 0 && denominator > 0) {
                result = numerator / denominator;
                n = clamp_int(numerator);
                d = clamp_int(denominator);
            }
        }
    }
    if (result == -1.0) {
        fprintf(stderr, "%s: ratio '%s' is malformed\n", Argv0, word);
        return -1.0;
    }
    if (!(result > 0.0 && result < 1.0)) {
        fprintf(stderr, "%s: probability '%g' from '%s' not in (0,1)\n", Argv0, result, word);
        return -1.0;
    }
    *num = n;
    *den = d;
    return result;
}

int get_prob(const char *word, double *out)
{
    int num, den;
    *out = parse_ratio(word, &num, &den);
    return *out == -1.0 ? 1 : 0;
}

// A statistic: any number that converts to a finite double (1e999 does
// not), within the distribution's range [low, high].
int get_stat(const char *word, const char *dist, double low, double high, double *out)
{
    double v = 0.0;
    bool ok = number(word) != NOT_NUMBER;
    if (ok) {
        v = number_value(word);
        ok = std::isfinite(v) && v >= low && v <= high;
    }
    if (!ok) {
        fprintf(stderr, "%s: '%s' is not a legal %s distribution value\n", Argv0, word, dist);
        return 1;
    }
    *out = v;
    return 0;
}

int get_sample_size(const char *word, int *out)
{
    return get_count(word, "random sample size", out);
}

// ---- what a distribution's row holds -----------------------------------------

// The parameters of one request.
struct Params {
    int df[2];       // degrees of freedom, or the binomial's number of trials
    int num, den;    // the binomial's success ratio, as typed (not reduced)
    char head[64];   // with -v, what each answer line starts with; formed at the first
};

struct Memo;

// How a verbose line shows the answer: a statistic on a real scale after the
// degrees of freedom, or the binomial's success ratio and count of successes.
enum Shape { REAL_STAT, SUCCESS_COUNT };

// Everything a request needs to know of one distribution. A request names
// it by a letter, then gives `nparams` words, of which the first `ndf` are
// positive integers, then its value: a statistic, a probability or a
// sample size.
struct Distribution {
    const char *letters;  // each of them selects it
    const char *name;     // in verbose lines and messages
    int nparams;
    const char *params;   // the words' description when their number is wrong
    int ndf;
    const char *df_names[2];
    double low, high;     // the range of a statistic
    // The probability reported for a statistic, typed as `word`.
    double (*tail)(double stat, const Params &a, const char *word);
    // The statistic whose reported probability is p.
    double (*critical)(double p, const Params &a);
    // One random statistic; *prob receives the probability its line shows.
    double (*draw)(const Distribution &d, const Params &a, Memo *memo, double *prob);
    Shape shape;
    // Answers once the integer parameters have been read into *a.
    int (*request)(const Distribution &d, const char *func, Params *a, char **params);
    // Its line of --help: how a request names it and its parameters, what
    // it is, the probability it reports, and a second line where needed.
    const char *help_words, *help_name, *help_reports, *help_more;
};

// ---- output lines -----------------------------------------------------------

// A number with six decimals and a newline: printf's "%.6f\n", byte for
// byte, at a fraction of its cost.
void print_fixed(double v)
{
    char text[FIXED6_SIZE];
    int n = fixed6(v, text);
    for (int i = 0; i < n; i++)
        putc_unlocked(text[i], stdout);
    putc_unlocked('\n', stdout);
}

// A verbose line's start, the same on every line of a request: the name
// and the parameters.
void form_head(const Distribution &d, Params *a)
{
    size_t size = sizeof a->head;
    int n = snprintf(a->head, size, "%s", d.name);
    for (int i = 0; i < d.ndf; i++)
        n += snprintf(a->head + n, size - n, " %3d", a->df[i]);
    if (d.shape == SUCCESS_COUNT)
        snprintf(a->head + n, size - n, "\t%d/%d", a->num, a->den);
}

// One answer line: the statistic alone, or with -v the request's parameters,
// the statistic and its probability. Every sample goes through here, so a
// long run of samples into a full disk or a gone reader stops at the block
// that failed. With -e the probability column is in exponent form, wide
// enough for a three-digit exponent so that the columns stay aligned.
void print_line(const Distribution &d, Params *a, double stat, double prob)
{
    if (Verbose) {
        if (a->head[0] == '\0')
            form_head(d, a);
        if (d.shape == SUCCESS_COUNT)
            printf(Exponent ? "%s\t%3d %13.6e\n" : "%s\t%3d %10.6f\n", a->head,
                   static_cast<int>(stat), prob);
        else
            printf(Exponent ? "%s %12.4f %13.6e\n" : "%s %12.4f %10.6f\n", a->head, stat, prob);
    } else if (d.shape == SUCCESS_COUNT) {
        printf("%d\n", static_cast<int>(stat));
    } else {
        print_fixed(stat);
    }
    output_check();
}

// A probability answer prints the probability alone in the terse form.
void print_prob(double prob)
{
    if (Exponent)
        printf("%.6e\n", prob);
    else
        print_fixed(prob);
}

void print_answer(const Distribution &d, Params *a, double stat, double prob)
{
    if (Verbose)
        print_line(d, a, stat, prob);
    else
        print_prob(prob);
}

// ---- samples ------------------------------------------------------------------

// A sample's draw is one of 32,768 values and its critical value depends on
// nothing else in the request, so a long request searches each draw's value
// once and repeats the same double for the same draw. Short requests, which
// meet few draws twice, search every time.
const int MEMO_FROM = 16;

struct Memo {
    int count;                 // draws the request asks for
    bool started;              // memory has been asked for
    std::vector<double> crit;  // by generator result; NaN: not searched yet
};

// The memo's slot of draw u: u is r / Maxrand (0.5 / Maxrand for r = 0),
// so this is exactly r.
size_t memo_key(double u)
{
    return static_cast<size_t>(u * Maxrand);
}

// Every draw of the request searched at once, in rising order (u the
// first, the generator just past it, and each draw one result of it):
// neighbouring searches then start from the points of the incomplete
// gamma or beta function their neighbours kept, at about a tenth less
// time for a long sample. Each answer is the one its search gives alone.
// A slot holds its draw until the draw is searched.
void memo_fill(Memo *m, double u, const Distribution &d, const Params &a)
{
    uint32_t state = random_state();
    m->crit[memo_key(u)] = u;
    for (int i = 1; i < m->count; i++) {
        double v = random_inner_uniform();
        m->crit[memo_key(v)] = v;
    }
    random_restore(state);
    for (double &slot : m->crit)
        if (!std::isnan(slot))
            slot = d.critical(slot, a);
}

// Taken at the first search (of draw u), so that samples which never
// search take no memory. Without it every draw is searched, to the same
// answers.
void memo_start(Memo *m, double u, const Distribution &d, const Params &a)
{
    m->started = true;
    if (m->count < MEMO_FROM)
        return;
    try {
        m->crit.assign(static_cast<size_t>(Maxrand), NAN);
    } catch (const std::bad_alloc &) {
        m->crit.clear();
        return;
    }
    memo_fill(m, u, d, a);
}

// The critical value of draw u, from the memo where it has been searched.
double memo_crit(Memo *m, double u, const Distribution &d, const Params &a)
{
    if (!m->started)
        memo_start(m, u, d, a);
    size_t k = memo_key(u);
    if (k >= m->crit.size())
        return d.critical(u, a);
    if (std::isnan(m->crit[k]))
        m->crit[k] = d.critical(u, a);
    return m->crit[k];
}

// A draw by inversion: the critical value of a uniform probability, which
// is also the probability its line shows.
double inverse_draw(const Distribution &d, const Params &a, Memo *memo, double *prob)
{
    double u = random_inner_uniform();
    *prob = u;
    return memo_crit(memo, u, d, a);
}

// ---- requests of the continuous distributions -----------------------------------

int continuous_request(const Distribution &d, const char *func, Params *a, char **params)
{
    const char *value = params[d.nparams];
    double stat, p;
    int count;
    switch (func[0]) {
    case 'p':
        if (get_stat(value, d.name, d.low, d.high, &stat))
            return 1;
        print_answer(d, a, stat, d.tail(stat, *a, value));
        break;
    case 'c': case 'q':
        if (get_prob(value, &p))
            return 1;
        print_line(d, a, d.critical(p, *a), p);
        break;
    case 'r':
        if (get_sample_size(value, &count))
            return 1;
        Memo memo = {count, false, {}};
        for (int i = 0; i < count; i++) {
            stat = d.draw(d, *a, &memo, &p);
            print_line(d, a, stat, p);
        }
        break;
    }
    return 0;
}

// ---- uniform ----------------------------------------------------------------

// 1 - x for a statistic word x (a number in [0, 1]), rounded once from the
// decimal digits as typed: 1.0 - atof(word) carries the rounding of x
// itself, which near x = 1 is a large part of the answer (0.999999999999999
// would give 9.992007e-16 for 1e-15).
double complement_of(const char *word)
{
    const char *s = word;
    while (*s == ' ' || *s == '+' || *s == '-')
        s++;
    std::vector<char> digits;  // every digit as typed; `point` of them before the point
    long point = 0;
    for (bool seen_point = false; (*s >= '0' && *s <= '9') || *s == '.'; s++) {
        if (*s == '.')
            seen_point = true;
        else {
            digits.push_back(*s);
            point += !seen_point;
        }
    }
    if (*s == 'e' || *s == 'E') {
        long shift = std::strtol(s + 1, nullptr, 10);  // saturates at LONG_MIN/MAX
        point += std::max(-100000L, std::min(100000L, shift));
    }
    // x < 1e-400 leaves 1 - x equal to 1 in doubles.
    if (point < -400)
        return 1.0;
    // The digits of x after the point, then 10^n minus them: 1 - 0.f = 0.(10^n - f).
    std::string frac;
    for (long i = point; i < static_cast<long>(digits.size()); i++)
        frac += i < 0 ? '0' : digits[static_cast<size_t>(i)];
    for (long i = 0; i < point && i < static_cast<long>(digits.size()); i++)
        if (digits[static_cast<size_t>(i)] != '0')
            return 0.0;  // x is 1: its fraction is all zeros
    size_t last = frac.find_last_not_of('0');
    if (last == std::string::npos)
        return 1.0;  // x is 0
    frac.resize(last + 1);
    for (size_t i = 0; i < last; i++)
        frac[i] = static_cast<char>('9' - (frac[i] - '0'));
    frac[last] = static_cast<char>('0' + 10 - (frac[last] - '0'));
    return std::strtod(("0." + frac).c_str(), nullptr);
}

// Uniform on [0, 1]; the probability reported is the upper tail 1 - x.
double uniform_tail(double x, const Params &, const char *word)
{
    return Exponent ? complement_of(word) : 1.0 - x;
}

double uniform_critical(double p, const Params &)
{
    return 1.0 - p;
}

// A draw u shows itself as the probability of 1 - u; there is nothing to
// search, so no memo.
double uniform_draw(const Distribution &d, const Params &a, Memo *, double *prob)
{
    double u = random_uniform();
    *prob = u;
    return d.critical(u, a);
}

// ---- normal z ----------------------------------------------------------------

// Standard normal; the probability reported is the lower tail P(Z < z).
double normal_tail(double z, const Params &, const char *)
{
    // Seven digits need the exact tail: the polynomial of the centre holds
    // about nine decimals.
    return Exponent ? normal_prob_exact(z) : normal_prob(z);
}

double normal_critical(double p, const Params &)
{
    return normal_crit(p);
}

// The sum of 12 uniform draws less 6: roughly normal, in [-6, 6), and
// cheaper than inverting the distribution.
double quick_normal()
{
    double z = -6.0;
    for (int i = 0; i < 12; i++)
        z += random_uniform();
    return z;
}

// With -q the quick sum, whose probability is worked out only to be shown.
double normal_draw(const Distribution &d, const Params &a, Memo *memo, double *prob)
{
    if (!Quick)
        return inverse_draw(d, a, memo, prob);
    double z = quick_normal();
    *prob = Verbose ? d.tail(z, a, nullptr) : 0.0;
    return z;
}

// ---- chi-square ------------------------------------------------------------------

// The probability reported is the upper tail P(X >= x).
double chisq_tail(double x, const Params &a, const char *)
{
    return chisq_prob(x, a.df[0]);
}

double chisq_critical(double p, const Params &a)
{
    return chisq_crit(p, a.df[0]);
}

// ---- t ---------------------------------------------------------------------------

// The probability reported is two-tailed, P(|T| >= |t|): t squared is F with
// 1 and df degrees of freedom. Critical values and samples are never negative.
double t_tails(double t, const Params &a, const char *)
{
    // Seven digits need the incomplete beta function: the series holds
    // about ten decimals, and t * t may overflow where the tail does not.
    return Exponent ? t_prob_exact(t, a.df[0]) : f_prob(t * t, 1, a.df[0]);
}

double t_critical(double p, const Params &a)
{
    return t_crit(p, a.df[0]);
}

// ---- F ---------------------------------------------------------------------------

// The probability reported is the upper tail P(X >= F).
double f_tail(double F, const Params &a, const char *)
{
    return Exponent ? f_tail_exact(F, a.df[0], a.df[1]) : f_prob(F, a.df[0], a.df[1]);
}

double f_critical(double p, const Params &a)
{
    return f_crit(p, a.df[0], a.df[1]);
}

// ---- binomial ----------------------------------------------------------------------

// One random count of successes in N trials with success probability r/s:
// N draws, each a success when below r/s.
int binomial_sample(int N, int r, int s)
{
    double p = static_cast<double>(r) / s;
    int count = 0;
    for (int i = 0; i < N; i++)
        if (random_uniform() < p)
            count++;
    return count;
}

// N trials with success probability r/s, a ratio as typed (not reduced).
// The probability reported is the exact upper tail P(X >= k).
int binomial_request(const Distribution &d, const char *func, Params *a, char **params)
{
    const char *value = params[d.nparams];
    int N = a->df[0];
    if (N > MAXTRIALS) {
        fprintf(stderr, "%s: maximum binomial trials: %d\n", Argv0, MAXTRIALS);
        return 1;
    }
    double ratio = parse_ratio(params[1], &a->num, &a->den);
    if (ratio == -1.0)
        return 1;
    int r = a->num, s = a->den, count;
    if (r == 0 || s == 0) {
        fprintf(stderr,
                "%s: invalid ratio supplied (%s)\n"
                "\tA binomial probability is written as a ratio r/s, for example 1/2\n",
                Argv0, params[1]);
        return 1;
    }
    if (s > MAXTRIALS) {
        fprintf(stderr, "%s: maximum ratio denominator: %d\n", Argv0, MAXTRIALS);
        return 1;
    }
    double p;
    switch (func[0]) {
    case 'p': {
        // The count is the value truncated toward zero (2.7 counts 2), and
        // 1e1 is ten: the range is judged before any conversion to int.
        double v = 0.0;
        bool ok = number(value) != NOT_NUMBER;
        if (ok) {
            v = std::trunc(number_value(value));
            ok = v >= 0.0 && v <= N;
        }
        if (!ok) {
            fprintf(stderr, "%s: '%s' is not a legal %s distribution value\n", Argv0, value, d.name);
            return 1;
        }
        int k = static_cast<int>(v);
        // The quick tail is proven to six decimals only, and the exact one
        // drops terms below about 5.9e-39: -e sums every term.
        print_answer(d, a, k,
                     Exponent ? binomial_tail_full(N, r, s, k) : binomial_tail_printed(N, r, s, k));
        break;
    }
    case 'c': case 'q': {
        if (get_prob(value, &p))
            return 1;
        // The terms that the exact count drops matter only for the smallest
        // probabilities; -e prints the tail that the count attains, in full.
        int k = p < BINOMIAL_FULL_BELOW ? binomial_crit_full(N, r, s, &p)
                                        : binomial_crit_printed(N, r, s, &p);
        if (Exponent)
            p = binomial_tail_full(N, r, s, k);
        print_line(d, a, k, p);
        break;
    }
    case 'r':
        if (get_sample_size(value, &count))
            return 1;
        for (int i = 0; i < count; i++)
            print_line(d, a, binomial_sample(N, r, s), ratio);
        break;
    }
    return 0;
}

// ---- the table of distributions ---------------------------------------------------

// In the order the message of an unknown distribution names them. The
// binomial's statistic is a count whose tails need its ratio too: its own
// request answers, and the row's range and functions are unused.
constexpr Distribution Distributions[] = {
    {"u", "uniform", 0, "no parameters", 0, {}, 0.0, 1.0,
     uniform_tail, uniform_critical, uniform_draw, REAL_STAT, continuous_request,
     "u", "uniform on [0, 1]", "upper tail P(X > x) = 1 - x", nullptr},
    {"zn", "normal-z", 0, "no parameters", 0, {}, -HUGE_VAL, HUGE_VAL,
     normal_tail, normal_critical, normal_draw, REAL_STAT, continuous_request,
     "z (or n)", "standard normal", "lower tail P(Z < z)", nullptr},
    {"b", "binomial", 2, "N and probability ratio", 1, {"number of trials"}, 0.0, 0.0,
     nullptr, nullptr, nullptr, SUCCESS_COUNT, binomial_request,
     "b N r/s", "binomial, N trials", "upper tail P(X >= k)", "with success ratio r/s"},
    {"xc", "chi-square", 1, "degrees of freedom", 1, {"degrees of freedom"}, 0.0, HUGE_VAL,
     chisq_tail, chisq_critical, inverse_draw, REAL_STAT, continuous_request,
     "x (or c) df", "chi-square", "upper tail P(X >= x)", nullptr},
    {"t", "t", 1, "degrees of freedom", 1, {"degrees of freedom"}, -HUGE_VAL, HUGE_VAL,
     t_tails, t_critical, inverse_draw, REAL_STAT, continuous_request,
     "t df", "Student's t", "two tails P(|T| >= |t|)", nullptr},
    {"f", "F", 2, "two degrees of freedom", 2,
     {"degrees of freedom numerator", "degrees of freedom denominator"}, 0.0, HUGE_VAL,
     f_tail, f_critical, inverse_draw, REAL_STAT, continuous_request,
     "f df1 df2", "F", "upper tail P(X >= F)", nullptr},
};

// Each letter's row in Distributions, or -1: indexed when the program is
// compiled, since every request looks its letter up.
struct LetterIndex {
    signed char row[CHAR_MAX + 1];
};

constexpr LetterIndex index_letters()
{
    LetterIndex index = {};
    for (int c = 0; c <= CHAR_MAX; c++)
        index.row[c] = -1;
    for (int i = 0; i < count_of(Distributions); i++)
        for (const char *l = Distributions[i].letters; *l != '\0'; l++)
            index.row[static_cast<unsigned char>(*l)] = static_cast<signed char>(i);
    return index;
}

constexpr LetterIndex Letters = index_letters();

// The row that a selector letter names, or null (an empty word names none).
const Distribution *distribution_of(int letter)
{
    if (letter < 0 || letter > CHAR_MAX || Letters.row[letter] < 0)
        return nullptr;
    return &Distributions[Letters.row[letter]];
}

// Every distribution's name, each after a blank.
std::string distribution_names()
{
    std::string names;
    for (const Distribution &d : Distributions)
        names += std::string(" ") + d.name;
    return names;
}

std::string distribution_help()
{
    std::string help;
    char line[160];
    for (const Distribution &d : Distributions) {
        snprintf(line, sizeof line, "  %-17s%-24s%s\n", d.help_words, d.help_name, d.help_reports);
        help += line;
        if (d.help_more != nullptr) {
            snprintf(line, sizeof line, "  %-17s%s\n", "", d.help_more);
            help += line;
        }
    }
    return help;
}

// Checks the number of parameters and reads the integer ones, then answers.
int distribution_request(const Distribution &d, const char *func, char **params, int n)
{
    if (check_params(d.name, n, d.nparams, d.params))
        return 1;
    Params a = {{0, 0}, 0, 0, ""};
    for (int i = 0; i < d.ndf; i++)
        if (get_count(params[i], d.df_names[i], &a.df[i]))
            return 1;
    return d.request(d, func, &a, params);
}

}  // namespace

int main(int argc, char **argv)
{
    program_start(Info, argv);
    int first = getoptions(argc, argv);
    if (first < argc)
        command_mode(argv + first, argc - first);
    line_mode();
}
