// Fuzzes the line store: the stored lines are exactly the input's lines,
// whatever their length or content, and wherever the reader's blocks end.
#include "bytes.h"
#include "suite.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

// Checks suite::readlines against a plain split of every input byte after the first at newlines,
// where a final line without a newline still counts but a trailing newline adds no empty line.
// Byte 0 gives the line limit, 1 to 8, and its top bit passes a mask that skips every odd-numbered
// line. The block size, text length modulo 13 plus 1, moves where the reader's blocks end. The
// count must equal the split's, or the limit plus one when there are more lines, with no input
// error. Skipped slots must be null with length 0, and each kept line must match exactly before it
// is freed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    int maxlines = data[0] % 8 + 1;
    // The top bit asks for every other line only.
    bool some = data[0] & 0x80;
    std::vector<char> wanted(maxlines);
    for (int i = 0; i < maxlines; i++)
        wanted[i] = !some || i % 2 == 0;
    std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    std::vector<std::string> expect;
    for (size_t i = 0; i < text.size();) {
        size_t nl = text.find('\n', i);
        if (nl == std::string::npos) {
            expect.push_back(text.substr(i));
            break;
        }
        expect.push_back(text.substr(i, nl - i));
        i = nl + 1;
    }
    if (text.empty())
        return 0;
    int fd = memory_file("lines", text);
    size_t blocksize = text.size() % 13 + 1;
    std::vector<char> block(blocksize);
    suite::Input in;
    suite::input_open(&in, fd, block.data(), blocksize);
    char **lines;
    size_t *lengths;
    int n = suite::readlines(&lines, maxlines, &in, &lengths, some ? wanted.data() : nullptr);
    int want = static_cast<int>(expect.size()) > maxlines ? maxlines + 1 : static_cast<int>(expect.size());
    if (n != want || in.error)
        abort();
    int stored = n > maxlines ? maxlines : n;
    for (int i = 0; i < stored; i++) {
        if (!wanted[i]) {
            if (lines[i] != nullptr || lengths[i] != 0)
                abort();
            continue;
        }
        if (std::string(lines[i], lengths[i]) != expect[i])
            abort();
        free(lines[i]);
    }
    free(lines);
    free(lengths);
    close(fd);
    return 0;
}
