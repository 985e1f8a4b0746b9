// Turns a line-range word (7, 3-9, 9-3) into a run of line numbers appended
// to the caller's array, or (specrun) into the two ends of the run, the
// open range N- included, and names its failures.
#include "suite.h"

#include <cstring>

namespace suite {

enum { RANGE_TOO_HIGH = -3, TEXT_BEFORE_RANGE = -4, BAD_RANGE = -5 };

static bool is_letter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Reads "low-high" or a single value; both must be integers of at least 1.
static int getrange(char *range, int *low, int *high)
{
    char *minus = strchr(range, '-');
    if (minus) {
        *minus = '\0';
        if (!wholenumber(range) || !wholenumber(minus + 1))
            return 1;
        *low = atoi_sat(range);
        *high = atoi_sat(minus + 1);
    } else {
        if (!wholenumber(range))
            return 1;
        *low = *high = atoi_sat(range);
    }
    return (*low < 1 || *high < 1) ? 1 : 0;
}

// Where the range begins: after the first run of letters, if any.
static char *range_start(char *request)
{
    for (char *s = request; *s; s++) {
        if (is_letter(static_cast<unsigned char>(*s))) {
            while (is_letter(static_cast<unsigned char>(*s)))
                s++;
            return s;
        }
    }
    return request;
}

static bool blanks_only(const char *s)
{
    while (is_blank(*s))
        s++;
    return *s == '\0';
}

int specol(char *request, int *array, char **names, int count, int maxcount, int maxvalue)
{
    char *range = range_start(request);
    int low, high;
    if (getrange(range, &low, &high))
        return BAD_RANGE;
    // Saturated conversion makes a value beyond int land here too.
    if (low > maxvalue || high > maxvalue)
        return RANGE_TOO_HIGH;
    *range = '\0';
    int step = low <= high ? 1 : -1;
    for (int value = low;; value += step) {
        if (count < 0)
            return count;
        if (count == maxcount)
            return maxcount + 1;
        array[count] = value;
        if (names)
            names[count] = request;
        else if (*request)
            return TEXT_BEFORE_RANGE;
        count++;
        if (value == high)
            break;
    }
    return count;
}

int specrun(char *request, int maxvalue, int *low, int *high)
{
    char *range = range_start(request);
    // A minus sign with nothing after it leaves the range open, as cut's
    // "2-" does; what stands before it is read as a single value.
    char *minus = strchr(range, '-');
    bool open = minus && blanks_only(minus + 1);
    if (open)
        *minus = '\0';
    if (getrange(range, low, high))
        return BAD_RANGE;
    if (*low > maxvalue || *high > maxvalue)
        return RANGE_TOO_HIGH;
    if (range != request)
        return TEXT_BEFORE_RANGE;
    if (open)
        *high = RANGE_TO_END;
    return 0;
}

const char *specerr(int code)
{
    switch (code) {
    case RANGE_TOO_HIGH:
        return "range value exceeds maximum";
    case TEXT_BEFORE_RANGE:
        return "extra information before range specification";
    default:
        return "illegal range specification";
    }
}

}  // namespace suite
