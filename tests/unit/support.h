// Small helpers shared by the unit tests.
#ifndef TESTS_SUPPORT_H
#define TESTS_SUPPORT_H

#include <cstdio>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "suite.h"

// A value as the programs print it, with six decimals.
inline std::string six(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

// A stream holding exactly these bytes, NULs included.
inline FILE *stream_of(const std::string &bytes)
{
    FILE *fp = std::tmpfile();
    if (fp == nullptr)
        return nullptr;
    std::fwrite(bytes.data(), 1, bytes.size(), fp);
    std::rewind(fp);
    return fp;
}

// A descriptor that delivers these bytes and then fails the next read with
// ECONNRESET, once (a later read reports the end): the far end of a socket
// pair closed with data of its own still unread. -1 if none can be made.
inline int failing_descriptor(const std::string &bytes)
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) < 0)
        return -1;
    bool ok = write(pair[1], "x", 1) == 1;   // left unread at the far end
    if (!bytes.empty())
        ok = ok && write(pair[0], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(pair[0]);
    if (!ok) {
        close(pair[1]);
        return -1;
    }
    return pair[1];
}

// An input reader over exactly these bytes, read in blocks of `blocksize`
// bytes, so that a test can put a block's end anywhere.
struct InputOf {
    FILE *file = nullptr;
    std::vector<char> block;
    suite::Input in;

    InputOf(const std::string &bytes, size_t blocksize) : file(stream_of(bytes)), block(blocksize)
    {
        suite::input_open(&in, file ? fileno(file) : -1, block.data(), blocksize);
    }
    ~InputOf()
    {
        if (file)
            std::fclose(file);
    }
    InputOf(const InputOf &) = delete;
    InputOf &operator=(const InputOf &) = delete;
};

#endif
