/*
 * Checks the text Format produces for default values, fixed decimals and placeholders, by
 * comparing whole strings.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"

using namespace platform;

namespace {

struct FormatCase {
    std::string text;
    std::string expected;
};

TEST(Format, DefaultTextForms) {
    // A whole float prints without a decimal point.
    EXPECT_EQ(Format("{0}", 2.0f), "2");
    EXPECT_EQ(Format("{0}", 0.1f), "0.1");  // shortest form that reads back, not 0.100000001
    EXPECT_EQ(Format("{0}", 1.0f / 3.0f), "0.33333334");
    EXPECT_EQ(Format("{0}", -0.5), "-0.5");
    EXPECT_EQ(Format("{0}", 1e20f), "1E+20");
    EXPECT_EQ(Format("{0} {1}", true, false), "True False");
    EXPECT_EQ(Format("{0}", -12), "-12");
    EXPECT_EQ(Format("{0}", std::string("壁")), "壁");
}

TEST(Format, FixedDecimalsRoundHalfAwayFromZeroOnTheExactValue) {
    // Rounding looks at the stored binary value: 0.25 and 1.0625 are exact ties and move away from
    // zero, while 2.675f is stored just below the tie and goes down.
    const FormatCase cases[] = {
        {Format("{0:F1}", 0.25f), "0.3"},  // exactly half
        {Format("{0:F1}", -0.25f), "-0.3"},
        {Format("{0:F2}", 2.675f), "2.67"},  // 2.67499995... in binary
        {Format("{0:F3}", -1.0625), "-1.063"},
        {Format("{0:F1}", 9.96f), "10.0"},  // carry into a new digit
        {Format("{0:F2}", 3), "3.00"},
        {Format("{0:F0}", 2.5), "3"},
        {Format("{0:F1}", 0.016666668f), "0.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(Format, PlaceholdersBracesAndMissingArguments) {
    // Arguments are picked by index, so they may appear out of order and more than once.
    EXPECT_EQ(Format("a{1}b{0}c{1}", 1, "x"), "axb1cx");
    // A placeholder with no matching argument stays in the text as written.
    EXPECT_EQ(Format("{2} and {x}", 1), "{2} and {x}");
    // Doubled braces give literal ones, so the 0 inside them is not replaced.
    EXPECT_EQ(Format("{{0}} {0}", 5), "{0} 5");
    EXPECT_EQ(Format("  壁[{0}]: size=({1:F2} x {2:F2}), ", 0, 3.0f, 2.5f),
              "  壁[0]: size=(3.00 x 2.50), ");
}

}  // namespace
