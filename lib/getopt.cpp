// The option scanner: one option letter per call, with its own optind,
// optarg and optopt so that it never mixes with the C library's.
#include "suite.h"

#include <cstring>

namespace suite {

int optind = 1;
char *optarg = nullptr;
int optopt = 0;

static char Empty[] = "";
static char *place = Empty;   // next option letter inside the current argument

void getopt_reset()
{
    optind = 1;
    optarg = nullptr;
    optopt = 0;
    place = Empty;
}

static int complain(char *const argv[], const char *what, int c)
{
    fprintf(stderr, "%s: %s -- %c\n", argv[0], what, c);
    return '?';
}

int getopt(int argc, char *const argv[], const char *optstring)
{
    if (*place == '\0') {
        if (optind >= argc)
            return -1;
        place = argv[optind];
        if (*place != '-') {
            place = Empty;
            return -1;
        }
        place++;
        if (*place == '\0')
            return -1;          // a lone minus sign is an operand
        if (*place == '-') {
            place = Empty;
            optind++;
            return -1;          // "--" (and anything after it) ends the options
        }
    }
    int c = static_cast<unsigned char>(*place++);
    optopt = c;
    const char *letter = (c == ':') ? nullptr : strchr(optstring, c);
    if (letter == nullptr) {
        if (*place == '\0')
            optind++;
        return complain(argv, "illegal option", c);
    }
    if (letter[1] != ':') {
        optarg = nullptr;
        if (*place == '\0')
            optind++;
        return c;
    }
    if (*place != '\0') {
        optarg = place;
    } else if (++optind >= argc) {
        place = Empty;
        return complain(argv, "option requires an argument", c);
    } else {
        optarg = argv[optind];
    }
    place = Empty;
    optind++;
    return c;
}

}  // namespace suite
