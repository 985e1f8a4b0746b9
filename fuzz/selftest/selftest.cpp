// A stand-in program for checking the whole-program harness itself. Each
// line it prints depends on state a run can leave behind in the ways a real
// program may (globals, heap blocks never freed, a static object built on
// first use, exit handlers, open descriptors, the standard streams), so
// a run that does not start from a clean state prints something other than
// the same run in a fresh process. With SUITE_SELFTEST_LEAK set in the
// environment a run also counts in a thread-local variable, which the
// harness cannot put back: the harness must report that run as differing.
// An environment switch, not an argument, so that a fuzzer mutating the
// clean corpus can never build the trigger itself.
#include "suite.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int Runs = 0;
std::vector<int> Kept;
char *Copy = nullptr;
thread_local int Leaky = 0;

void goodbye()
{
    printf("exit handler: runs %d\n", Runs);
}

const std::string &first_argument(int argc, char **argv)
{
    static const std::string first = argc > 1 ? argv[1] : "(none)";
    return first;
}

}  // namespace

int main(int argc, char **argv)
{
    static char outbuf[256];
    setvbuf(stdout, outbuf, _IOFBF, sizeof outbuf);
    Runs++;
    Kept.push_back(Runs);
    if (Copy == nullptr)
        Copy = strdup(argc > 1 ? argv[1] : "");
    int *block = new int[4]();
    std::vector<int> *vec = new std::vector<int>(8, Runs);
    atexit(goodbye);
    // Left open: runs that kept their descriptors would run out of them.
    int fd = open("/dev/null", O_RDONLY);
    int c = getchar();
    int c2 = getchar();
    printf("runs %d kept %zu copy \"%s\" first \"%s\" block %d vec %d descriptor %s input %d %d\n",
           Runs, Kept.size(), Copy, first_argument(argc, argv).c_str(), block[0],
           (*vec)[0], fd >= 0 ? "opened" : "refused", c, c2);
    if (getenv("SUITE_SELFTEST_LEAK") != nullptr)
        printf("thread-local %d\n", ++Leaky);
    if (c == 'x')
        suite::fatal("selftest: asked to fail at byte %d\n", c2);
    return c == 'e';
}
