/*
 * Pins the curve's values between keys, its clamping outside them, and its answers for no keys and
 * for NaN, needing only the curve's own header and no world.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/ValueCurve.h"

using namespace platform;

namespace {

TEST(ValueCurve, EaseInOutIsSmoothstepAndHeldOutside) {
    ValueCurve c = ValueCurve::EaseInOut(0, 0, 1, 1);
    for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f})
        EXPECT_NEAR(c.Evaluate(t), 3 * t * t - 2 * t * t * t, 1e-6f);
    EXPECT_EQ(c.Evaluate(-1.0f), 0.0f);
    EXPECT_EQ(c.Evaluate(2.0f), 1.0f);
    // The slope is 4 / 2 = 2, so time 0.5 gives 1.
    EXPECT_NEAR(ValueCurve::Linear(0, 0, 2, 4).Evaluate(0.5f), 1.0f, 1e-6f);
    EXPECT_EQ(ValueCurve().Evaluate(0.3f), 0.0f);
    EXPECT_EQ(c.Evaluate(std::nanf("")), 0.0f);  // never reads past the keys
}

}  // namespace
