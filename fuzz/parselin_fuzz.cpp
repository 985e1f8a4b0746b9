// Fuzzes the line splitter: every word it returns lies inside the line,
// and the count never passes the most words asked for plus one.
#include "suite.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    int maxwords = data[0] % 60 + 1;
    std::vector<char> line(data + 1, data + size);
    line.push_back('\0');
    size_t len = strlen(line.data());
    std::vector<char *> words(maxwords, nullptr);
    int n = suite::parselin(line.data(), words.data(), maxwords);
    if (n < 0 || n > maxwords + 1)
        abort();
    int stored = n > maxwords ? maxwords : n;
    for (int i = 0; i < stored; i++) {
        if (words[i] < line.data() || words[i] > line.data() + len)
            abort();
        if (strlen(words[i]) > len)
            abort();
    }
    return 0;
}
