// Fuzzes the display columns of names: a cut never takes more columns than
// asked, takes the whole text when it fits, grows with the columns, and
// never parts a UTF-8 sequence (the two parts then take the columns of the
// whole, which a parted sequence would not: its bytes count one each).
#include "suite.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    const char *s = text.c_str();   // up to the first NUL, as a name is
    size_t length = strlen(s);
    size_t width = suite::display_width(s);
    if (width > length)
        abort();
    size_t before = 0;
    for (size_t columns = 0; columns <= width + 1; columns++) {
        size_t used;
        size_t bytes = suite::display_cut(s, columns, &used);
        if (used > columns || bytes > length || bytes < before)
            abort();
        if (columns >= width && (bytes != length || used != width))
            abort();
        std::string kept(s, bytes);
        if (suite::display_width(kept.c_str()) != used)
            abort();
        if (used + suite::display_width(s + bytes) != width)
            abort();
        before = bytes;
    }
    return 0;
}
