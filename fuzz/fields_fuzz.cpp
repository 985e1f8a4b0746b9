// Fuzzes the field reader. The input's first byte picks the separator and
// the reader's block size; the rest is used three ways:
// - as fields (cut at byte 0x01) written the way a spreadsheet writes them,
//   quoted where they need it: reading the line back gives them exactly;
// - as raw lines: every field lies inside its line, and the rows read from
//   a descriptor through small blocks are what splitting each line gives;
// - as a column list: the columns chosen lie within the line's columns.
#include "bytes.h"
#include "suite.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

const int Separators[] = {',', ';', '\t', '|'};

bool needs_quotes(const std::string &field, int separator)
{
    if (field.empty())
        return true;   // an empty line would have no field at all
    if (suite::is_blank(field.front()) || suite::is_blank(field.back()) || field.front() == '"')
        return true;
    return field.find(static_cast<char>(separator)) != std::string::npos;
}

std::string written(const std::vector<std::string> &fields, int separator)
{
    std::string line;
    for (size_t i = 0; i < fields.size(); i++) {
        if (i > 0)
            line += static_cast<char>(separator);
        if (!needs_quotes(fields[i], separator)) {
            line += fields[i];
            continue;
        }
        line += '"';
        for (char c : fields[i]) {
            if (c == '"')
                line += '"';
            line += c;
        }
        line += '"';
    }
    return line;
}

void round_trip(const std::string &text, int separator)
{
    // Fields hold neither NUL nor newline: a line ends at either.
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == '\x01')
            fields.emplace_back();
        else if (c != '\0' && c != '\n')
            fields.back() += c;
    }
    std::string line = written(fields, separator);
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    std::vector<char *> got(fields.size() + 1);
    std::vector<unsigned char> quoted(fields.size() + 1);
    int n = suite::fields_split(buf.data(), separator, got.data(), quoted.data(),
                                static_cast<int>(fields.size()) + 1);
    if (n != static_cast<int>(fields.size()))
        abort();
    for (int i = 0; i < n; i++)
        if (fields[i] != got[i] || quoted[i] != needs_quotes(fields[i], separator))
            abort();
}

std::vector<std::string> split_line(std::string line, int separator)
{
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    size_t len = strlen(buf.data());
    std::vector<char *> fields(len + 2);
    std::vector<unsigned char> quoted(len + 2);
    int n = suite::fields_split(buf.data(), separator, fields.data(), quoted.data(),
                                static_cast<int>(len + 1));
    if (n < 0 || n > static_cast<int>(len) + 1)
        abort();
    std::vector<std::string> out;
    for (int i = 0; i < n; i++) {
        if (fields[i] < buf.data() || fields[i] > buf.data() + len)
            abort();
        out.push_back(fields[i]);
    }
    // A field never grows: together they hold at most the line's bytes.
    size_t total = 0;
    for (const std::string &f : out)
        total += f.size();
    if (total > len)
        abort();
    return out;
}

void rows(const std::string &text, int separator, size_t blocksize)
{
    int fd = memory_file("rows", text);
    std::vector<char> block(blocksize);
    suite::Input in;
    suite::input_open(&in, fd, block.data(), blocksize);
    suite::FieldLine row;
    size_t at = 0;
    long long lineno = 0;
    while (suite::fields_read(&row, &in, separator) == 1) {
        size_t nl = text.find('\n', at);
        std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        at = nl == std::string::npos ? text.size() : nl + 1;
        if (row.lineno != ++lineno || row.length != line.size())
            abort();
        if (row.hasnul != (line.find('\0') != std::string::npos))
            abort();
        if (row.hasnul)
            continue;   // the programs refuse such a line whole
        std::vector<std::string> want = split_line(line, separator);
        if (row.count != static_cast<int>(want.size()))
            abort();
        for (int i = 0; i < row.count; i++)
            if (want[i] != row.field[i])
                abort();
    }
    if (at != text.size() || in.error)
        abort();
    suite::fields_free(&row);
    close(fd);
}

void select(const std::string &text)
{
    std::string list = text.substr(0, text.find('\0'));
    char a[] = "a", b[] = "b", empty[] = "", digits[] = "2";
    char *names[] = {a, b, empty, digits};
    for (int ncolumns = 1; ncolumns <= 4; ncolumns++) {
        int columns[6];
        const char *bad;
        int badlen;
        int n = suite::fields_select(list.c_str(), ncolumns % 2 ? names : nullptr,
                                     ncolumns % 2 ? ncolumns : 0, ncolumns, columns, 5, &bad, &badlen);
        if (n < 0) {
            if (bad < list.c_str() || badlen < 0 || bad + badlen > list.c_str() + list.size())
                abort();
            if (suite::fields_error(n) == nullptr)
                abort();
            continue;
        }
        if (n == 0 || n > 6)
            abort();
        for (int i = 0; i < n && i < 5; i++)
            if (columns[i] < 0 || columns[i] >= ncolumns)
                abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    int separator = Separators[data[0] % 4];
    size_t blocksize = (data[0] >> 2) % 13 + 1;
    std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    round_trip(text, separator);
    rows(text, separator, blocksize);
    select(text);
    return 0;
}
