// Fuzzes tailcalc's request parsing in-process: the probability grammar of
// parse_ratio, and whole request lines as line mode splits and answers them.
// The main module is compiled into this harness so that its private
// routines can be called directly.
#define main tailcalc_main
#include "../tailcalc/tailcalc.cpp"
#undef main

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

const long MAXSAMPLES = 64;   // keeps a run short; large samples are the same code

FILE *Quiet;     // where the program's own messages go during a run
FILE *Stderr;    // the real standard error, for the fuzzer and sanitizers

// A random-sample request for many samples only repeats the same work.
bool too_many_samples(char **words, int n)
{
    // Past MAXWORDS only the first MAXWORDS words are stored.
    return n >= 3 && n <= MAXWORDS && (words[0][0] == 'r' || words[0][0] == 'R') &&
           number(words[n - 1]) != NOT_NUMBER && atof(words[n - 1]) > MAXSAMPLES;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Quiet = fopen("/dev/null", "w");
    Stderr = stderr;
    if (!Quiet || !freopen("/dev/null", "w", stdout))
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    text.resize(strlen(text.c_str()));
    // The messages are the program's normal output here; reports of the
    // fuzzer and the sanitizers still reach the real standard error.
    stderr = Quiet;
    if (data[0] & 1) {
        int num = -7, den = -7;
        double p = parse_ratio(text.c_str(), &num, &den);
        if (p != -1.0 && !(p > 0.0 && p < 1.0))
            abort();
        if (p == -1.0 && (num != 0 || den != 0))
            abort();
    } else {
        static char line[MAXLINE];
        char *words[MAXWORDS + 1];
        if (text.size() >= sizeof line)
            text.resize(sizeof line - 1);
        memcpy(line, text.c_str(), text.size() + 1);
        int n = parselin(line, words, MAXWORDS);
        if (n > 0 && !too_many_samples(words, n))
            run_request(words, n);
    }
    fflush(stdout);
    stderr = Stderr;
    return 0;
}
