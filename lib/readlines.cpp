// Reads the first lines of a stream into memory, one heap string per line,
// whatever their length, and stops as soon as one line more than the store
// holds is known to exist. A caller that needs only some of the lines says
// which, and the others are read past without being stored: on a large
// input, storing every line costs more than reading it.
#include "suite.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>

namespace suite {

int readlines(char ***store, int maxlines, FILE *fp, size_t **lengths, const char *wanted)
{
    // Zeroed by calloc, so entries that are never stored stay null, and the
    // pages of a large store that are never written are never touched.
    size_t room = maxlines > 0 ? static_cast<size_t>(maxlines) : 1;
    char **lines = static_cast<char **>(calloc(room, sizeof(char *)));
    *store = lines;
    size_t *sizes = nullptr;
    if (lengths) {
        sizes = static_cast<size_t *>(calloc(room, sizeof(size_t)));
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
        if (wanted && !wanted[i])
            continue;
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
