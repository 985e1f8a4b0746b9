// The block reader's lines on blocks of 1 to 19 bytes, so that a block ends
// anywhere in a line, on its newline or just after it: bounded lines
// (input_getline, the rest of a long line skipped with input_skip_line, as
// the programs do), whole lines (input_line) and skipped lines must be the
// input's lines, NUL bytes included, in order, and nothing more.
//
// Input: byte 0 gives the block size (1 to 19) and the line buffer (1 to
// 13 bytes, NUL included); byte 1 says, line by line in turn, how each line
// is read (a bounded line when its bit is 0, else whole or skipped by
// the next byte's bit); the rest is the text.
#include "bytes.h"
#include "suite.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    size_t blocksize = data[0] % 19 + 1;
    size_t bufsize = data[0] / 19 % 13 + 1;
    unsigned how = data[1], whole = data[2];
    std::string text(reinterpret_cast<const char *>(data + 3), size - 3);
    std::vector<std::string> lines;
    for (size_t i = 0; i < text.size();) {
        size_t nl = text.find('\n', i);
        if (nl == std::string::npos) {
            lines.push_back(text.substr(i));
            break;
        }
        lines.push_back(text.substr(i, nl - i));
        i = nl + 1;
    }
    int fd = memory_file("lines", text);
    std::vector<char> block(blocksize);   // ASan guards the ends of both
    std::vector<char> buf(bufsize);
    suite::Input in;
    suite::input_open(&in, fd, block.data(), blocksize);
    char *line = nullptr;
    size_t room = 0;
    for (size_t i = 0;; i++) {
        bool bounded = !(how >> i % 8 & 1);
        bool skip = whole >> i % 8 & 1;
        if (bounded) {
            int toolong;
            ptrdiff_t len = suite::input_getline(&in, buf.data(), bufsize, &toolong);
            if (i == lines.size()) {
                if (len != -1)
                    abort();
                break;
            }
            size_t fits = bufsize - 1;
            const std::string &want = lines[i];
            if (toolong != (want.size() > fits))
                abort();
            size_t kept = toolong ? fits : want.size();
            if (len != static_cast<ptrdiff_t>(kept) || std::memcmp(buf.data(), want.data(), kept) != 0 ||
                buf[kept] != '\0')
                abort();
            if (toolong && suite::input_skip_line(&in) != 1)
                abort();
        } else if (skip) {
            int got = suite::input_skip_line(&in);
            if (got != (i < lines.size()))
                abort();
            if (!got)
                break;
        } else {
            ptrdiff_t len = suite::input_line(&in, &line, &room);
            if (i == lines.size()) {
                if (len != -1)
                    abort();
                break;
            }
            if (len != static_cast<ptrdiff_t>(lines[i].size()) ||
                std::memcmp(line, lines[i].data(), lines[i].size()) != 0 || line[len] != '\0')
                abort();
        }
    }
    if (in.error || suite::input_peek(&in) != -1)
        abort();
    free(line);
    close(fd);
    return 0;
}
