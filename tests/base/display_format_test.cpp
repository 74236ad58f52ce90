/*
 * Checks format_number, which writes a double through a pattern of digit places and literal text.
 * A 0 place always shows a digit, a # place only when the number needs it, and a percent sign
 * multiplies the value by 100 first. The tables cover ordinary patterns, ties, signs of values
 * that round to zero, and values too large or not finite.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "base/number_text.h"

namespace kurvo {
namespace {

struct FormatCase {
    double value;
    const char* pattern;
    const char* expected;
};

TEST(DisplayFormat, PatternsOfTheProgram)
{
    const FormatCase cases[] = {
        {-0.2, "#0.000 V", "-0.200 V"},
        {1.0, "#0.000 V", "1.000 V"},
        {-0.2f, "#0.000 V", "-0.200 V"},          // single value widened
        {12.3456, "#0.000 V", "12.346 V"},
        {0.02684, "#0.000 V/s", "0.027 V/s"},
        {3.0, "#0 回", "3 回"},
        {-0.2, " #0.000", " -0.200"},               // the sign sits at the digits
        {1.25, " #0.000", " 1.250"},
        {1.0, "#0.0%", "100.0%"},
        {0.0, "#0.0%", "0.0%"},
        {0.5, "#0.0%", "50.0%"},
        {0.5, "##0%", "50%"},
        {0.0, "##0%", "0%"},
        {0.999, "##0%", "100%"},
        {0.0, "####", ""},
        {12.0, "####", "12"},
        {0.4, "####", ""},
        {-12.0, "####", "-12"},
        {123456.0, "####", "123456"},              // more digits than places
        {0.0, "#0", "0"},
        {-7.0, "#0", "-7"},
        {123456.0, "#0", "123456"},
    };
    // The trace names pattern and value, since many rows share a pattern.
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " of " + std::to_string(c.value));
        EXPECT_EQ(format_number(c.value, c.pattern), c.expected);
    }
}

// Ties are decided on the magnitude, so 2.5 and -2.5 give 3 and -3. The tie rows use values a
// double holds exactly, such as 0.0625 = 1/16; rounding to even would make that 0.062. A carry may
// add a digit, as in 99.5 to 100.
TEST(DisplayFormat, RoundsHalfAwayFromZero)
{
    const FormatCase cases[] = {
        {2.5, "#0", "3"},
        {-2.5, "#0", "-3"},
        {0.5, "#0", "1"},
        {-0.5, "#0", "-1"},
        {9.5, "#0", "10"},
        {99.5, "##0", "100"},
        {0.0625, "#0.000", "0.063"},                // an exact tie: not to even
        {-0.0625, "#0.000", "-0.063"},
        {0.125, "##0%", "13%"},                     // 12.5 %
        {0.0005, "##0%", "0%"},                     // 0.05 %
        {0.995, "#0.0%", "99.5%"},
        {1125899906842624.5, "#0", "1125899906842625"},  // 2^50 + 1/2
        {0.4999999999999999, "#0", "0"},
        {2.4999, "#0", "2"},
    };
    for (const FormatCase& c : cases) {
        // std::to_string prints six decimals, so 0.4999999999999999 appears in the trace as
        // 0.500000.
        SCOPED_TRACE(std::string(c.pattern) + " of " + std::to_string(c.value));
        EXPECT_EQ(format_number(c.value, c.pattern), c.expected);
    }
}

// The sign comes from the value before rounding: -0.0004 is below zero and keeps its minus
// although only zeros are left.
TEST(DisplayFormat, NegativeValuesRoundingToZeroKeepTheirMinus)
{
    const FormatCase cases[] = {
        {-0.0004, "#0.000 V", "-0.000 V"},
        {-0.0, "#0.000 V", "0.000 V"},             // negative zero is not negative
        {0.0004, "#0.000 V", "0.000 V"},
        {-0.4, "#0", "-0"},
        {-0.4, "####", ""},                        // no digit shown, no sign
        {-0.0004, "##0%", "-0%"},
        {-0.00004, " #0.000", " -0.000"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " of " + std::to_string(c.value));
        EXPECT_EQ(format_number(c.value, c.pattern), c.expected);
    }
}

TEST(DisplayFormat, OptionalDecimalsAndPointFirstPatterns)
{
    EXPECT_EQ(format_number(1.5, "#0.0#"), "1.5");
    EXPECT_EQ(format_number(1.25, "#0.0#"), "1.25");
    // With no decimals left to show, the point goes too.
    EXPECT_EQ(format_number(2.0, "#.##"), "2");
    // Without a place before the point no leading zero is written, and the minus stands directly
    // at the point.
    EXPECT_EQ(format_number(-0.5, ".00"), "-.50");
    // A pattern without digit places yields its literal text alone.
    EXPECT_EQ(format_number(5.0, "V"), "V");
}

TEST(DisplayFormat, HugeAndNonFiniteValuesDoNotBreak)
{
    const std::string huge = format_number(1e300, "#0.000 V");
    // 1e300 has 301 digits, followed by four characters for .000 and two for the blank and the V.
    EXPECT_EQ(huge.size(), 301u + 4u + 2u);
    EXPECT_EQ(huge.substr(0, 2), "10");
    EXPECT_EQ(huge.substr(huge.size() - 6), ".000 V");
    // The largest double, about 1.8e308, has 309 digits, and the minus makes 310.
    EXPECT_EQ(format_number(-std::numeric_limits<double>::max(), "####").size(), 310u);
    // NaN or Inf takes the place of the digits, while the literal text around them stays.
    EXPECT_EQ(format_number(std::numeric_limits<double>::quiet_NaN(), "#0.000 V"), "NaN V");
    EXPECT_EQ(format_number(std::numeric_limits<double>::infinity(), "##0%"), "Inf%");
    EXPECT_EQ(format_number(1e307, "#0.0%"), "Inf%");  // times 100 overflows
    EXPECT_EQ(format_number(-std::numeric_limits<double>::infinity(), " #0.000"), " -Inf");
}

}  // namespace
}  // namespace kurvo
