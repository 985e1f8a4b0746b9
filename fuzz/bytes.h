// The fuzzer's input read as a stream of small integers, zero past its end,
// for the harnesses that decode arguments from it; and a file in memory for
// the harnesses of the readers.
#ifndef FUZZ_BYTES_H
#define FUZZ_BYTES_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

struct Bytes {
    const uint8_t *data;
    size_t size, at;
    unsigned next()
    {
        return at < size ? data[at++] : 0;
    }
    unsigned next16()
    {
        unsigned lo = next();
        return lo | next() << 8;
    }
};

// A file in memory holding text, read from its start: the readers under
// test take a descriptor, as they do standard input.
inline int memory_file(const char *name, const std::string &text)
{
    int fd = memfd_create(name, 0);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        abort();
    lseek(fd, 0, SEEK_SET);
    return fd;
}

#endif
