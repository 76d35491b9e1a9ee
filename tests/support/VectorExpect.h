#pragma once
// Component-wise comparison of positions and velocities within a tolerance (metres, or metres
// per second).

#include <gtest/gtest.h>

#include "platform/core/Math.h"

namespace testing_support {

inline void ExpectNear(platform::Vector3 actual, platform::Vector3 expected,
                       float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace testing_support
