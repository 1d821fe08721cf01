#include "platform/ui/timing_curve.h"

namespace webshell {

namespace {

constexpr double kX1 = 0.42;
constexpr double kX2 = 0.58;

// One coordinate of the Bézier curve from 0 to 1 with control values a and b.
double bezier(double a, double b, double t)
{
    const double u = 1 - t;
    return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
}

} // namespace

double easeInEaseOut(double progress)
{
    if (progress <= 0)
        return 0;
    if (progress >= 1)
        return 1;
    // The curve's x grows monotonically with its parameter, so bisection
    // finds the parameter for x to within 2^-50.
    const double x = progress;
    double low = 0;
    double high = 1;
    for (int i = 0; i < 50; ++i) {
        const double mid = (low + high) / 2;
        if (bezier(kX1, kX2, mid) < x)
            low = mid;
        else
            high = mid;
    }
    // The y control values are 0 and 1.
    return bezier(0, 1, (low + high) / 2);
}

} // namespace webshell
