// Reads the first lines of the input into memory, one heap string per line,
// whatever their length, and stops as soon as one line more than the store
// holds is known to exist. A caller that needs only some of the lines says
// which, and the others are read past in pieces, never held: on a large
// input, storing every line costs more than reading it, and one huge line
// nobody asked for must not exhaust the memory.
#include "suite.h"

#include <cstdlib>

namespace suite {

int readlines(char ***store, int maxlines, Input *in, size_t **lengths, const char *wanted,
              bool probe)
{
    // Zeroed by calloc, so entries that are never stored stay null, and the
    // pages of a large store that are never written are never touched.
    size_t room = maxlines > 0 ? static_cast<size_t>(maxlines) : 1;
    char **lines = static_cast<char **>(calloc(room, sizeof(char *)));
    *store = lines;
    size_t *sizes = nullptr;
    if (lengths) {
        *lengths = nullptr;
        if (lines == nullptr)
            return -1;
        sizes = static_cast<size_t *>(calloc(room, sizeof(size_t)));
        *lengths = sizes;
        if (sizes == nullptr)
            return -1;
    }
    if (lines == nullptr)
        return -1;
    int i;
    for (i = 0;; i++) {
        if (i == maxlines) {
            if (!probe)
                break;
            // One byte proves that another line exists; it stays unread.
            if (input_peek(in) < 0)
                break;
            return maxlines + 1;
        }
        if (wanted && !wanted[i]) {
            if (!input_skip_line(in))
                break;
            continue;
        }
        // A line that lies whole in the reader's block gets a heap block of
        // exactly its size; a longer one grows in place and is trimmed.
        char *line = nullptr;
        size_t lineroom = 0;
        ptrdiff_t len = input_line(in, &line, &lineroom);
        if (len < 0) {
            free(line);
            if (len == -2)
                return -1;
            break;
        }
        if (lineroom > static_cast<size_t>(len) + 1) {
            char *trimmed = static_cast<char *>(realloc(line, len + 1));
            if (trimmed)
                line = trimmed;
        }
        lines[i] = line;
        if (sizes)
            sizes[i] = static_cast<size_t>(len);
    }
    return i;
}

}  // namespace suite
