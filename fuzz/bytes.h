// The fuzzer's input read as a stream of small integers, zero past its end,
// for the harnesses that decode arguments from it.
#ifndef FUZZ_BYTES_H
#define FUZZ_BYTES_H

#include <cstddef>
#include <cstdint>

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

#endif
