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
const char *const Help =
    "Functions: p probability of a statistic, c (or q) critical value of a\n"
    "  probability, r random sample of a size.\n"
    "Distributions, their parameters, and the probability each reports:\n"
    "  u                uniform on [0, 1]       upper tail P(X > x) = 1 - x\n"
    "  z (or n)         standard normal         lower tail P(Z < z)\n"
    "  b N r/s          binomial, N trials      upper tail P(X >= k)\n"
    "                   with success ratio r/s\n"
    "  x (or c) df      chi-square              upper tail P(X >= x)\n"
    "  t df             Student's t             two tails P(|T| >= |t|)\n"
    "  f df1 df2        F                       upper tail P(X >= F)\n"
    "A probability is a decimal (0.05, .05), a ratio of positive integers\n"
    "(1/20) or a number with an exponent (5e-2, 2.5E-8), between 0 and 1.\n"
    "Examples: tailcalc p z -1.96; tailcalc c t 10 0.05; tailcalc -e p x 1 40\n";
const ProgramInfo Info = {
    "tailcalc", "Probability Distribution Functions",
    "Program: tailcalc  Version: 5.4  Date: 8/21/89",
    Limits, count_of(Limits), Options, count_of(Options), Operands, count_of(Operands),
};

typedef int (*Handler)(const char *func, char **params, int n);

int uniform_request(const char *func, char **params, int n);
int normal_request(const char *func, char **params, int n);
int binomial_request(const char *func, char **params, int n);
int chisq_request(const char *func, char **params, int n);
int t_request(const char *func, char **params, int n);
int f_request(const char *func, char **params, int n);

const char *const Functions = "rpcq";
const char *const Distributions = "unztcxfb";

Handler handler_of(int letter)
{
    switch (letter) {
    case 'u': return uniform_request;
    case 'n': case 'z': return normal_request;
    case 'b': return binomial_request;
    case 'c': case 'x': return chisq_request;
    case 't': return t_request;
    case 'f': return f_request;
    }
    return nullptr;
}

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
    long_options(Info, HelpUsage, argv, Help);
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
    int func = words[0][0], dist = words[1][0];
    if (in_set(func, Functions) && in_set(dist, Distributions)) {
        if (func == 'r' && !Seeded) {
            random_init(Seed);
            Seeded = true;
        }
        return handler_of(dist)(words[0], words + 2, n - 2);
    }
    if (!in_set(func, Functions)) {
        fprintf(stderr, "%s: '%s' is not a legal function\n", Argv0, words[0]);
        fprintf(stderr, "\tSupported functions are: %s %s %s\n",
                "probability", "critical-value", "random-sample");
    }
    if (!in_set(dist, Distributions)) {
        fprintf(stderr, "%s: '%s' is not a legal distribution\n", Argv0, words[1]);
        fprintf(stderr, "\tSupported distributions are: %s %s %s %s %s %s\n",
                "uniform", "normal-z", "binomial", "chi-square", "t", "F");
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
// not), at least `min` when the distribution has a lower bound.
int get_stat(const char *word, const char *dist, bool bounded, double min, double max,
             double *out)
{
    double v = 0.0;
    bool ok = number(word) != NOT_NUMBER;
    if (ok) {
        v = number_value(word);
        ok = std::isfinite(v) && (!bounded || (v >= min && v <= max));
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

// Every sample goes through these, so a long run of samples into a full disk
// or a gone reader stops at the block that failed. With -e the probability
// column is in exponent form, wide enough for a three-digit exponent so that
// the columns stay aligned.

void print_plain(const char *name, double stat, double prob)
{
    if (Verbose)
        printf(Exponent ? "%s %12.4f %13.6e\n" : "%s %12.4f %10.6f\n", name, stat, prob);
    else
        print_fixed(stat);
    output_check();
}

void print_df(const char *name, int df, double stat, double prob)
{
    if (Verbose)
        printf(Exponent ? "%s %3d %12.4f %13.6e\n" : "%s %3d %12.4f %10.6f\n", name, df, stat,
               prob);
    else
        print_fixed(stat);
    output_check();
}

void print_df2(const char *name, int df1, int df2, double stat, double prob)
{
    if (Verbose)
        printf(Exponent ? "%s %3d %3d %12.4f %13.6e\n" : "%s %3d %3d %12.4f %10.6f\n", name,
               df1, df2, stat, prob);
    else
        print_fixed(stat);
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

void answer_plain(const char *name, double stat, double prob)
{
    if (Verbose)
        print_plain(name, stat, prob);
    else
        print_prob(prob);
}

void answer_df(const char *name, int df, double stat, double prob)
{
    if (Verbose)
        print_df(name, df, stat, prob);
    else
        print_prob(prob);
}

void answer_df2(const char *name, int df1, int df2, double stat, double prob)
{
    if (Verbose)
        print_df2(name, df1, df2, stat, prob);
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
    std::vector<double> crit;  // by generator result; NaN: not searched yet
};

// Without the memory for a memo every draw is searched, to the same answers.
void memo_start(Memo *m, int count)
{
    if (count < MEMO_FROM)
        return;
    try {
        m->crit.assign(static_cast<size_t>(Maxrand), NAN);
    } catch (const std::bad_alloc &) {
        m->crit.clear();
    }
}

// The critical value of draw u, from the memo where it has been searched.
template <class Crit>
double memo_crit(Memo *m, double u, Crit crit)
{
    // u is r / Maxrand (0.5 / Maxrand for r = 0), so this is exactly r.
    size_t k = static_cast<size_t>(u * Maxrand);
    if (k >= m->crit.size())
        return crit(u);
    if (std::isnan(m->crit[k]))
        m->crit[k] = crit(u);
    return m->crit[k];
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
int uniform_request(const char *func, char **params, int n)
{
    const char *name = "uniform";
    if (check_params(name, n, 0, "no parameters"))
        return 1;
    const char *value = params[n - 1];
    double x, p;
    int count;
    switch (func[0]) {
    case 'p':
        if (get_stat(value, name, true, 0.0, 1.0, &x))
            return 1;
        answer_plain(name, x, Exponent ? complement_of(value) : 1.0 - x);
        break;
    case 'c': case 'q':
        if (get_prob(value, &p))
            return 1;
        print_plain(name, 1.0 - p, p);
        break;
    case 'r':
        if (get_sample_size(value, &count))
            return 1;
        for (int i = 0; i < count; i++) {
            double u = random_uniform();
            print_plain(name, 1.0 - u, u);
        }
        break;
    }
    return 0;
}

// ---- normal z ----------------------------------------------------------------

// The sum of 12 uniform draws less 6: roughly normal, in [-6, 6), and
// cheaper than inverting the distribution.
double quick_normal()
{
    double z = -6.0;
    for (int i = 0; i < 12; i++)
        z += random_uniform();
    return z;
}

// Standard normal; the probability reported is the lower tail P(Z < z).
int normal_request(const char *func, char **params, int n)
{
    const char *name = "normal-z";
    if (check_params(name, n, 0, "no parameters"))
        return 1;
    const char *value = params[n - 1];
    double z, p;
    int count;
    switch (func[0]) {
    case 'p':
        if (get_stat(value, name, false, 0.0, 0.0, &z))
            return 1;
        // Seven digits need the exact tail: the polynomial of the centre
        // holds about nine decimals.
        answer_plain(name, z, Exponent ? normal_prob_exact(z) : normal_prob(z));
        break;
    case 'c': case 'q':
        if (get_prob(value, &p))
            return 1;
        print_plain(name, normal_crit(p), p);
        break;
    case 'r':
        if (get_sample_size(value, &count))
            return 1;
        Memo memo;
        if (!Quick)
            memo_start(&memo, count);
        for (int i = 0; i < count; i++) {
            if (Quick) {
                z = quick_normal();
                double tail = !Verbose ? 0.0 : Exponent ? normal_prob_exact(z) : normal_prob(z);
                print_plain(name, z, tail);
            } else {
                double u = random_inner_uniform();
                print_plain(name, memo_crit(&memo, u, normal_crit), u);
            }
        }
        break;
    }
    return 0;
}

// ---- chi-square ------------------------------------------------------------------

// The probability reported is the upper tail P(X >= x).
int chisq_request(const char *func, char **params, int n)
{
    const char *name = "chi-square";
    if (check_params(name, n, 1, "degrees of freedom"))
        return 1;
    const char *value = params[n - 1];
    int df, count;
    if (get_count(params[0], "degrees of freedom", &df))
        return 1;
    double x, p;
    switch (func[0]) {
    case 'p':
        if (get_stat(value, name, true, 0.0, HUGE_VAL, &x))
            return 1;
        answer_df(name, df, x, chisq_prob(x, df));
        break;
    case 'c': case 'q':
        if (get_prob(value, &p))
            return 1;
        print_df(name, df, chisq_crit(p, df), p);
        break;
    case 'r':
        if (get_sample_size(value, &count))
            return 1;
        Memo memo;
        memo_start(&memo, count);
        for (int i = 0; i < count; i++) {
            double u = random_inner_uniform();
            print_df(name, df, memo_crit(&memo, u, [df](double q) { return chisq_crit(q, df); }), u);
        }
        break;
    }
    return 0;
}

// ---- t ---------------------------------------------------------------------------

// The probability reported is two-tailed, P(|T| >= |t|): t squared is F with
// 1 and df degrees of freedom. Critical values and samples are never negative.
int t_request(const char *func, char **params, int n)
{
    const char *name = "t";
    if (check_params(name, n, 1, "degrees of freedom"))
        return 1;
    const char *value = params[n - 1];
    int df, count;
    if (get_count(params[0], "degrees of freedom", &df))
        return 1;
    double t, p;
    switch (func[0]) {
    case 'p':
        if (get_stat(value, name, false, 0.0, 0.0, &t))
            return 1;
        // Seven digits need the incomplete beta function: the series holds
        // about ten decimals, and t * t may overflow where the tail does not.
        answer_df(name, df, t, Exponent ? t_prob_exact(t, df) : f_prob(t * t, 1, df));
        break;
    case 'c': case 'q':
        if (get_prob(value, &p))
            return 1;
        print_df(name, df, t_crit(p, df), p);
        break;
    case 'r':
        if (get_sample_size(value, &count))
            return 1;
        Memo memo;
        memo_start(&memo, count);
        for (int i = 0; i < count; i++) {
            double u = random_inner_uniform();
            print_df(name, df, memo_crit(&memo, u, [df](double q) { return t_crit(q, df); }), u);
        }
        break;
    }
    return 0;
}

// ---- F ---------------------------------------------------------------------------

// The probability reported is the upper tail P(X >= F).
int f_request(const char *func, char **params, int n)
{
    const char *name = "F";
    if (check_params(name, n, 2, "two degrees of freedom"))
        return 1;
    const char *value = params[n - 1];
    int df1, df2, count;
    if (get_count(params[0], "degrees of freedom numerator", &df1) ||
        get_count(params[1], "degrees of freedom denominator", &df2))
        return 1;
    double F, p;
    switch (func[0]) {
    case 'p':
        if (get_stat(value, name, true, 0.0, HUGE_VAL, &F))
            return 1;
        answer_df2(name, df1, df2, F, Exponent ? f_tail_exact(F, df1, df2) : f_prob(F, df1, df2));
        break;
    case 'c': case 'q':
        if (get_prob(value, &p))
            return 1;
        print_df2(name, df1, df2, f_crit(p, df1, df2), p);
        break;
    case 'r':
        if (get_sample_size(value, &count))
            return 1;
        Memo memo;
        memo_start(&memo, count);
        for (int i = 0; i < count; i++) {
            double u = random_inner_uniform();
            print_df2(name, df1, df2,
                      memo_crit(&memo, u, [df1, df2](double q) { return f_crit(q, df1, df2); }), u);
        }
        break;
    }
    return 0;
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

void print_binomial(int N, int r, int s, int k, double prob)
{
    if (Verbose)
        printf(Exponent ? "%s %3d\t%d/%d\t%3d %13.6e\n" : "%s %3d\t%d/%d\t%3d %10.6f\n",
               "binomial", N, r, s, k, prob);
    else
        printf("%d\n", k);
    output_check();
}

// N trials with success probability r/s, a ratio as typed (not reduced).
// The probability reported is the exact upper tail P(X >= k).
int binomial_request(const char *func, char **params, int n)
{
    const char *name = "binomial";
    if (check_params(name, n, 2, "N and probability ratio"))
        return 1;
    const char *value = params[n - 1];
    int N, r, s, count;
    if (get_count(params[0], "number of trials", &N))
        return 1;
    if (N > MAXTRIALS) {
        fprintf(stderr, "%s: maximum binomial trials: %d\n", Argv0, MAXTRIALS);
        return 1;
    }
    double ratio = parse_ratio(params[1], &r, &s);
    if (ratio == -1.0)
        return 1;
    if (r == 0 || s == 0) {
        fprintf(stderr, "%s: invalid ratio supplied (%s)\n", Argv0, params[1]);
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
            fprintf(stderr, "%s: '%s' is not a legal %s distribution value\n", Argv0, value, name);
            return 1;
        }
        int k = static_cast<int>(v);
        // The quick tail is proven to six decimals only, and the exact one
        // drops terms below about 5.9e-39: -e sums every term.
        double tail = Exponent ? binomial_tail_full(N, r, s, k) : binomial_tail_printed(N, r, s, k);
        if (Verbose)
            print_binomial(N, r, s, k, tail);
        else
            print_prob(tail);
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
        print_binomial(N, r, s, k, p);
        break;
    }
    case 'r':
        if (get_sample_size(value, &count))
            return 1;
        for (int i = 0; i < count; i++)
            print_binomial(N, r, s, binomial_sample(N, r, s), ratio);
        break;
    }
    return 0;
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
