// Small helpers shared by the unit tests.
#ifndef TESTS_SUPPORT_H
#define TESTS_SUPPORT_H

#include <cstdio>
#include <string>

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

#endif
