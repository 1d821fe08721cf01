/*
 * Checks easeInEaseOut: inputs below 0 or above 1 clamp to 0 and 1, the curve passes through 0.5
 * at 0.5, stays under 0.05 at 0.1 and over 0.95 at 0.9, and over 100 steps never falls and keeps
 * f(t) plus f(1 - t) equal to 1.
 */
#include "platform/ui/timing_curve.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

TEST(EaseInEaseOut, StartsAndEndsSlowlyAndIsSymmetric)
{
    EXPECT_EQ(easeInEaseOut(-1), 0);
    EXPECT_EQ(easeInEaseOut(0), 0);
    EXPECT_EQ(easeInEaseOut(1), 1);
    EXPECT_EQ(easeInEaseOut(2), 1);
    EXPECT_NEAR(easeInEaseOut(0.5), 0.5, 1e-9);
    EXPECT_LT(easeInEaseOut(0.1), 0.05);
    EXPECT_GT(easeInEaseOut(0.9), 0.95);

    double previous = 0;
    for (int i = 1; i <= 100; ++i) {
        const double t = i / 100.0;
        EXPECT_GE(easeInEaseOut(t), previous);
        EXPECT_NEAR(easeInEaseOut(t) + easeInEaseOut(1 - t), 1, 1e-9);
        previous = easeInEaseOut(t);
    }
}

} // namespace
} // namespace webshell
