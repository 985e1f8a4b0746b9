// fiveplot: one-line box plots of five-number summaries on a common scale.
#include "suite.h"

namespace suite {

static char Plotline[FIVEPLOT_MAXWIDTH + 1];

// Position of x among `width` places over low..high. The 1e-9 term keeps a
// zero-length range from dividing by zero and, for modest ranges, keeps the
// top of the range in the last place; beyond about 1.7e7 it is lost to
// rounding, so every position is also clamped into the line. A value that
// is not a number (an infinite range) goes to the first place.
static int plotpos(double x, int width, double low, double high)
{
    double pos = width * (x - low) / (high - low + 1e-9);
    if (!(pos >= 0.0))
        return 0;
    if (pos >= width)
        return width - 1;
    return static_cast<int>(pos);
}

const char *fiveplot_line(double min, double q1, double median, double q3,
                          double max, int width, double low, double high)
{
    if (width < 0)
        width = 0;
    if (width > FIVEPLOT_MAXWIDTH)
        width = FIVEPLOT_MAXWIDTH;
    for (int i = 0; i < width; i++)
        Plotline[i] = ' ';
    Plotline[width] = '\0';
    if (width == 0)
        return Plotline;

    int pmin = plotpos(min, width, low, high);
    int pq1 = plotpos(q1, width, low, high);
    int pmed = plotpos(median, width, low, high);
    int pq3 = plotpos(q3, width, low, high);
    int pmax = plotpos(max, width, low, high);

    int from = pq1 > pmin ? pq1 : pmin;
    int to = pq3 < pmax ? pq3 : pmax;
    for (int i = from; i <= to; i++)
        Plotline[i] = '-';
    // Later marks win a shared position: the median shows over everything.
    Plotline[pmin] = '<';
    Plotline[pmax] = '>';
    Plotline[pmed] = '#';
    return Plotline;
}

}  // namespace suite
