// Splits a line in memory into words, in place, honouring simple quotes, so
// that a line can be handled like a list of command-line arguments.
#include "suite.h"

namespace suite {

int parselin(char *line, char **words, int maxwords)
{
    char *s = line;
    while (is_blank(*s))
        s++;
    int count = 0;
    while (*s != '\0') {
        char closing = '\0';
        if (*s == '"' || *s == '\'')
            closing = *s++;
        words[count] = s;
        if (closing)
            while (*s != '\0' && *s != closing)
                s++;
        else
            while (*s != '\0' && !is_blank(*s))
                s++;
        if (*s != '\0')
            *s++ = '\0';
        while (is_blank(*s))
            s++;
        if (++count == maxwords)
            return *s == '\0' ? maxwords : maxwords + 1;
    }
    return count;
}

}  // namespace suite
