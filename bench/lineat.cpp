// A static program that reads standard input up to line N (the only
// argument) and writes that line: what picking one line costs at least,
// the reference for pickrow's line job.
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    long want = std::atol(argv[1]), line = 1;
    static char buf[1 << 16];
    std::string found;
    ssize_t got;
    while ((got = read(0, buf, sizeof buf)) > 0) {
        char *p = buf, *end = buf + got;
        while (p < end) {
            char *nl = static_cast<char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            if (line == want)
                found.append(p, nl ? static_cast<size_t>(nl - p + 1) : static_cast<size_t>(end - p));
            if (!nl)
                break;
            if (line == want)
                return write(1, found.data(), found.size()) == static_cast<ssize_t>(found.size()) ? 0 : 1;
            line++;
            p = nl + 1;
        }
    }
    return found.empty() || write(1, found.data(), found.size()) == static_cast<ssize_t>(found.size()) ? 0 : 1;
}
