// The field reader of the rank programs: lines of any length cut into
// fields at a separator, as spreadsheets and R write them (double quotes
// keep a separator and "" inside a field), the choice of columns by number,
// range or header name, and the hints that point a puzzled user to -t.
#include "suite.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace suite {

// The blanks around a field are trimmed, but a blank that is the separator
// (a tab) still cuts.
static bool trimmed(char c, int separator)
{
    return is_blank(c) && static_cast<unsigned char>(c) != separator;
}

int fields_split(char *line, int separator, char **fields, unsigned char *quoted, int maxfields)
{
    char *p = line;
    while (is_blank(*p))
        p++;
    if (*p == '\0')
        return 0;
    p = line;
    int n = 0;
    for (;;) {
        if (n == maxfields)
            return maxfields + 1;
        while (trimmed(*p, separator))
            p++;
        // Unquoting only shortens the text, so it is written in place.
        char *out = p;
        char *kept = p;   // the end of what trimming may not take back
        bool inquotes = *p == '"';
        fields[n] = out;
        quoted[n] = inquotes;
        if (inquotes) {
            p++;
            // A quote that never closes runs to the end of the line.
            while (*p != '\0') {
                if (*p == '"') {
                    if (p[1] != '"') {
                        p++;
                        break;
                    }
                    p++;
                }
                *out++ = *p++;
            }
            kept = out;
        }
        while (*p != '\0' && static_cast<unsigned char>(*p) != separator)
            *out++ = *p++;
        while (out > kept && is_blank(out[-1]))
            out--;
        bool more = *p != '\0';
        *out = '\0';
        n++;
        if (!more)
            return n;
        p++;
    }
}

// ---- rows: lines of any length, cut into fields ------------------------------

static bool make_field_room(FieldLine *row, size_t need)
{
    if (need <= row->fieldroom)
        return true;
    size_t grown = row->fieldroom * 2;
    if (grown < need)
        grown = need;
    char **fields = static_cast<char **>(realloc(row->field, grown * sizeof(char *)));
    if (fields == nullptr)
        return false;
    row->field = fields;
    unsigned char *quoted = static_cast<unsigned char *>(realloc(row->quoted, grown));
    if (quoted == nullptr)
        return false;
    row->quoted = quoted;
    row->fieldroom = grown;
    return true;
}

int fields_read(FieldLine *row, Input *in, int separator)
{
    ptrdiff_t len = input_line(in, &row->line, &row->room);
    if (len == -1)
        return 0;
    if (len < 0)
        return -1;
    row->lineno++;
    row->length = static_cast<size_t>(len);
    row->hasnul = memchr(row->line, '\0', row->length) != nullptr;
    // A line of n bytes holds at most n + 1 fields.
    size_t most = row->length + 1;
    if (most > INT_MAX - 1)
        return -1;
    if (!make_field_room(row, most))
        return -1;
    int room = static_cast<int>(most);
    if (separator) {
        row->count = fields_split(row->line, separator, row->field, row->quoted, room);
        return 1;
    }
    row->count = parselin(row->line, row->field, room);
    // parselin leaves a quoted word just after its opening quote.
    for (int i = 0; i < row->count; i++) {
        char *w = row->field[i];
        row->quoted[i] = w > row->line && (w[-1] == '"' || w[-1] == '\'');
    }
    return 1;
}

void fields_free(FieldLine *row)
{
    free(row->line);
    free(row->field);
    free(row->quoted);
    *row = FieldLine();
}

// ---- column lists: -f 2,3  -f 2-4  -f 5-  -f weight ------------------------

// Reads the digits from s to end as a column number (1 upwards); 0 when
// they are not all digits, and INT_MAX for a number too large to be one.
static int column_number(const char *s, const char *end)
{
    if (s == end)
        return 0;
    long long value = 0;
    for (const char *p = s; p < end; p++) {
        if (*p < '0' || *p > '9')
            return 0;
        if (value < INT_MAX)
            value = value * 10 + (*p - '0');
    }
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

static bool all_digits(const char *s, const char *end)
{
    for (const char *p = s; p < end; p++)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

// One item of a list: a number, a range of numbers (either end may be left
// open), or a name. Sets *low and *high (1-based); returns 0 or an error.
static int column_item(const char *s, const char *end, char *const *names, int nnames,
                       int ncolumns, int *low, int *high)
{
    if (s == end)
        return FIELDS_BAD_LIST;
    const char *dash = static_cast<const char *>(memchr(s, '-', static_cast<size_t>(end - s)));
    bool numeric = true;   // digits and minus signs only: meant as numbers
    for (const char *p = s; p < end; p++)
        if (*p != '-' && (*p < '0' || *p > '9'))
            numeric = false;
    // A lone minus sign, or a second one, makes no range.
    if (numeric && dash && (end - s == 1 || !all_digits(dash + 1, end)))
        return FIELDS_BAD_LIST;
    if (!numeric) {
        if (names == nullptr)
            return FIELDS_NEEDS_HEADER;
        size_t len = static_cast<size_t>(end - s);
        for (int i = 0; i < nnames; i++) {
            if (strlen(names[i]) == len && memcmp(names[i], s, len) == 0) {
                *low = *high = i + 1;
                return 0;
            }
        }
        return FIELDS_UNKNOWN_NAME;
    }
    if (dash) {
        *low = dash == s ? 1 : column_number(s, dash);
        *high = dash + 1 == end ? ncolumns : column_number(dash + 1, end);
        if (*low == 0 || (dash + 1 != end && *high == 0))
            return FIELDS_BAD_LIST;
        // An open range that starts past the last column is beyond it, not
        // backwards.
        if (dash + 1 == end && *low > ncolumns)
            return FIELDS_BEYOND;
        if (*high < *low)
            return FIELDS_BAD_LIST;
    } else {
        *low = *high = column_number(s, end);
        if (*low == 0)
            return FIELDS_BAD_LIST;
    }
    return *high > ncolumns ? FIELDS_BEYOND : 0;
}

int fields_select(const char *list, char *const *names, int nnames, int ncolumns,
                  int *columns, int maxcolumns, const char **bad, int *badlen)
{
    int count = 0;
    const char *s = list;
    for (;;) {
        const char *end = strchr(s, ',');
        if (end == nullptr)
            end = s + strlen(s);
        *bad = s;
        *badlen = static_cast<int>(end - s);
        int low, high;
        int error = column_item(s, end, names, nnames, ncolumns, &low, &high);
        if (error)
            return error;
        for (int c = low; c <= high; c++) {
            if (count == maxcolumns)
                return maxcolumns + 1;
            columns[count++] = c - 1;
        }
        if (*end == '\0')
            return count;
        s = end + 1;
    }
}

const char *fields_error(int code)
{
    switch (code) {
    case FIELDS_UNKNOWN_NAME:
        return "is no column name of the header line";
    case FIELDS_BEYOND:
        return "is beyond the last column";
    case FIELDS_NEEDS_HEADER:
        return "names a column: -H reads the names from the header line";
    default:
        return "is not a column number, range or name";
    }
}

// ---- hints -------------------------------------------------------------------

const char *separator_hint(const char *word, int separator)
{
    static const struct {
        char c;
        const char *plural;
        const char *option;
    } seps[] = {
        {',', "commas", "-t ,"},
        {';', "semicolons", "-t ';'"},
        {'\t', "tabs", "-t tab"},
    };
    static char text[160];
    for (const auto &s : seps) {
        if (s.c == separator || strchr(word, s.c) == nullptr)
            continue;
        snprintf(text, sizeof text,
                 "\tIf the fields are separated by %s, %s cuts them there, and -H reads a "
                 "header line.\n",
                 s.plural, s.option);
        return text;
    }
    return "";
}

}  // namespace suite
