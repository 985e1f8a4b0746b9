// Module cor: Pearson product-moment correlation of paired values, or of
// values against their positions (a trend over order).
#include "suite.h"

#include <cmath>

namespace suite {

double pearson_r(const float *x, const float *y, int n) {
    double sx = 0.0, sy = 0.0, sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (int i = 0; i < n; i++) {
        double xv = x ? static_cast<double>(x[i]) : static_cast<double>(i);
        double yv = y[i];
        sx += xv;
        sy += yv;
        sxx += xv * xv;
        syy += yv * yv;
        sxy += xv * yv;
    }
    return pearson_from_sums(n, sx, sy, sxx, syy, sxy);
}

double pearson_from_sums(int n, double sx, double sy, double sxx, double syy, double sxy) {
    double product = (n * sxx - sx * sx) * (n * syy - sy * sy);
    if (product < 1e-9) return 0.0;
    return (n * sxy - sx * sy) / std::sqrt(product);
}

}  // namespace suite
