/*
 * Checks the bounds of Random::Range for floats and ints, and that equal seeds give equal
 * sequences.
 */
#include <gtest/gtest.h>

#include "platform/core/Random.h"

using namespace platform;

namespace {

TEST(Random, FloatRangeIncludesBothEndsAndIntRangeExcludesTheTop) {
    Random r(7);
    bool sawLowInt = false, sawTopMinusOne = false;
    // With three possible ints, 20000 draws make missing 0 or 2 practically impossible.
    for (int i = 0; i < 20000; ++i) {
        float f = r.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        int k = r.Range(0, 3);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 3);
        sawLowInt |= k == 0;
        sawTopMinusOne |= k == 2;
    }
    EXPECT_TRUE(sawLowInt && sawTopMinusOne);
    // An empty int range returns its lower bound, although the top is otherwise excluded.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(2.0f, 2.0f), 2.0f);
}

TEST(Random, SameSeedSameDraws) {
    Random a(42), b(42);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Range(0.0f, 1.0f), b.Range(0.0f, 1.0f));
}

}  // namespace
