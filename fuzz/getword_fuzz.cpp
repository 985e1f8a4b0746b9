// Fuzzes the word reader on small buffers and small reader blocks: it never
// writes past the buffer, and the words it returns, in order, are the
// input's words, wherever the blocks end.
#include "bytes.h"
#include "suite.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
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
    size_t blocksize = data[0] / 16 + 1;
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
    if (text.empty())
        return 0;
    int fd = memory_file("words", text);
    std::vector<char> block(blocksize);
    suite::Input in;
    suite::input_open(&in, fd, block.data(), blocksize);
    std::vector<char> buf(bufsize);   // ASan guards the end of this block
    char *end;
    int toolong;
    size_t k = 0;
    while ((end = suite::getword(buf.data(), bufsize, &in, &toolong)) != nullptr) {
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
    if (k != expect.size() || in.error)
        abort();
    close(fd);
    return 0;
}
