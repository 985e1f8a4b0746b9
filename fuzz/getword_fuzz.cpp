// Fuzzes the word reader on small buffers: it never writes past the
// buffer, and the words it returns, in order, are the input's words.
#include "suite.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    int bufsize = data[0] % 16 + 2;
    std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    std::vector<std::string> expect;
    for (size_t i = 0; i < text.size();) {
        while (i < text.size() && blank(text[i]))
            i++;
        size_t start = i;
        while (i < text.size() && !blank(text[i]))
            i++;
        if (i > start)
            expect.push_back(text.substr(start, i - start));
    }
    FILE *fp = fmemopen(const_cast<char *>(text.data()), text.size() ? text.size() : 1, "r");
    if (text.empty()) {
        fclose(fp);
        return 0;
    }
    std::vector<char> buf(bufsize);   // ASan guards the end of this block
    char *end;
    int toolong;
    size_t k = 0;
    while ((end = suite::getword(buf.data(), bufsize, fp, &toolong)) != nullptr) {
        if (k >= expect.size())
            abort();
        std::string got(buf.data(), end - buf.data());
        bool fits = expect[k].size() <= static_cast<size_t>(bufsize - 1);
        if (toolong == fits)
            abort();
        if (got != expect[k].substr(0, bufsize - 1))
            abort();
        k++;
    }
    if (k != expect.size())
        abort();
    fclose(fp);
    return 0;
}
