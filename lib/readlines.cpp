// Reads the first lines of a stream into memory, one heap string per line,
// whatever their length, and stops as soon as one line more than the store
// holds is known to exist.
#include "suite.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>

namespace suite {

int readlines(char ***store, int maxlines, FILE *fp, size_t **lengths)
{
    size_t room = maxlines > 0 ? static_cast<size_t>(maxlines) : 1;
    char **lines = static_cast<char **>(malloc(sizeof(char *) * room));
    *store = lines;
    size_t *sizes = nullptr;
    if (lengths) {
        sizes = static_cast<size_t *>(malloc(sizeof(size_t) * room));
        *lengths = sizes;
        if (sizes == nullptr)
            return -1;
    }
    if (lines == nullptr)
        return -1;
    char *buf = nullptr;
    size_t bufsize = 0;
    int i;
    for (i = 0;; i++) {
        if (i == maxlines) {
            // One byte proves that another line exists; the rest stays unread.
            int c = getc(fp);
            if (c == EOF)
                break;
            ungetc(c, fp);
            free(buf);
            return maxlines + 1;
        }
        // getline leaves errno alone at the end of the stream, so a stale
        // ENOMEM must not be mistaken for a failed allocation.
        errno = 0;
        ssize_t len = getline(&buf, &bufsize, fp);
        if (len < 0) {
            if (errno == ENOMEM) {
                free(buf);
                return -1;
            }
            break;
        }
        if (len > 0 && buf[len - 1] == '\n')
            buf[--len] = '\0';
        lines[i] = static_cast<char *>(malloc(len + 1));
        if (lines[i] == nullptr) {
            free(buf);
            return -1;
        }
        memcpy(lines[i], buf, len + 1);
        if (sizes)
            sizes[i] = static_cast<size_t>(len);
    }
    free(buf);
    return i;
}

}  // namespace suite
