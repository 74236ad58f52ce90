/*
 * Checks how numbers turn into text: each table pairs a value with its expected bare text, and the
 * tests compare plain_number with it exactly. The text of number_text follows from the same entry,
 * with a blank in front unless the value is below zero. Further tests cover ties, whole numbers,
 * NaN and infinity, and the last one sends texts back through leading_number to see that they
 * still stand for the value they came from.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "base/number_text.h"

namespace kurvo {
namespace {

// The expected text is the bare form, without the leading blank. The blank is added in the test
// loop, so a new row needs one text for both functions.
struct FloatCase {
    float value;
    const char* plain;
};

TEST(NumberText, SingleValuesKeepSevenSignificantDigits)
{
    const FloatCase cases[] = {
        {-0.2f, "-.2"},
        {0.0125f, ".0125"},
        {1.5f, "1.5"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {13.0f, "13"},
        {-1.0f, "-1"},
        {0.1f, ".1"},                     // 0.100000001... rounded to 7 digits
        {0.01f, ".01"},
        {-0.25f, "-.25"},
        {100.0f, "100"},
        {1.0f / 3, ".3333333"},
        {2.0f / 3, ".6666667"},            // rounded, not cut
        {123.456789f, "123.4568"},
        {0.244140625f, ".2441406"},
        {10.0f / 4096, ".002441406"},
        {1.0f / 4096, "2.441406E-04"},
        {-1.0f / 4096, "-2.441406E-04"},
        {1e9f, "1E+09"},
        {-1.5e20f, "-1.5E+20"},
        {3.4028235e38f, "3.402823E+38"},
        {1e-40f, "9.999946E-41"},          // subnormal: the float nearest 1e-40
        // Around the upper switch: below 1e7 fixed, from 1e7 on exponent.
        {9999999.0f, "9999999"},
        {10000000.0f, "1E+07"},
        {12345678.0f, "1.234568E+07"},
        // Around the lower switch: from 1e-3 on fixed, below it exponent.
        {0.001f, ".001"},
        {0.0012345678f, ".001234568"},
        {0.00099999f, "9.9999E-04"},
        {0.00099999993f, "9.999999E-04"},  // the float just below .001
        {-0.001f, "-.001"},
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(plain_number(c.value), c.plain);
        // The blank takes the place of the minus sign. Negative zero is not below zero, so -0.0f
        // expects " 0" just as 0.0f does.
        const std::string expected = c.value < 0 ? c.plain : std::string(" ") + c.plain;
        EXPECT_EQ(number_text(c.value), expected);
    }
}

struct DoubleCase {
    double value;
    const char* plain;
};

TEST(NumberText, DoubleValuesKeepFifteenSignificantDigits)
{
    const DoubleCase cases[] = {
        {0.244140625, ".244140625"},
        {0.48828125, ".48828125"},
        {-0.2, "-.2"},
        {0.1, ".1"},
        {0.0, "0"},
        {-0.0, "0"},
        {13.0, "13"},
        {1.0 / 3, ".333333333333333"},
        {2.0 / 3, ".666666666666667"},
        {10.0 / 4096 * 3, ".00732421875"},
        {1.0 / 4096, "2.44140625E-04"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E+15"},
        {999999999999999.9, "1E+15"},              // rounds up to 1E+15 first
        {1234567890123456.0, "1.23456789012346E+15"},
        {0.001, ".001"},
        {0.00099999999999999, "9.9999999999999E-04"},
        {0.0009999999999999998, ".001"},           // rounds up to .001 first
        {1e300, "1E+300"},
        {-5e-324, "-4.94065645841247E-324"},
    };
    for (const DoubleCase& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(plain_number(c.value), c.plain);
        // Same rule as for floats: 13.0 expects " 13" and -0.2 expects "-.2".
        const std::string expected = c.value < 0 ? c.plain : std::string(" ") + c.plain;
        EXPECT_EQ(number_text(c.value), expected);
    }
}

TEST(NumberText, ExactTiesGoToTheEvenDigit)
{
    const FloatCase floats[] = {
        {-4.8828125f, "-4.882812"},       // code 48 of the 12-bit board
        {1.0078125f, "1.007812"},
        {1.0234375f, "1.023438"},
        {0.48828125f, ".4882812"},
        {-0.0048828125f, "-.004882812"},
        {1.0234374f, "1.023437"},         // just below the tie: no tie
    };
    for (const FloatCase& c : floats) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(plain_number(c.value), c.plain);
    }
    // Near 1.2e14 neighbouring doubles are 1/64 apart, so the .5 is held exactly and the fifteen
    // digits end right at the decimal point.
    const DoubleCase doubles[] = {
        {123456789012344.5, "123456789012344"},
        {123456789012345.5, "123456789012346"},
        {-123456789012344.5, "-123456789012344"},
    };
    for (const DoubleCase& c : doubles) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(plain_number(c.value), c.plain);
    }
}

// The largest value has 19 digits, more than the fifteen kept for doubles, so a way through double
// would lose the last ones. The smallest has no positive counterpart in the type, so its text
// cannot come from simply negating it. The expected texts need a 64-bit long.
TEST(NumberText, IntegersHaveNoPointAndAWholeRange)
{
    EXPECT_EQ(number_text(13L), " 13");
    EXPECT_EQ(number_text(0L), " 0");
    EXPECT_EQ(number_text(-1L), "-1");
    EXPECT_EQ(number_text(std::numeric_limits<long>::max()), " 9223372036854775807");
    EXPECT_EQ(number_text(std::numeric_limits<long>::min()), "-9223372036854775808");
}

TEST(NumberText, NotANumberAndInfinityHaveTexts)
{
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(plain_number(std::numeric_limits<float>::quiet_NaN()), "NaN");
    EXPECT_EQ(plain_number(inf), "Inf");
    EXPECT_EQ(plain_number(-inf), "-Inf");
    // NaN compares false with zero, so it takes the blank of the non-negative numbers, while minus
    // infinity brings its own sign.
    EXPECT_EQ(number_text(std::numeric_limits<double>::quiet_NaN()), " NaN");
    EXPECT_EQ(number_text(-std::numeric_limits<double>::infinity()), "-Inf");
}

TEST(NumberText, EveryTextReadsBackAsTheRoundedValue)
{
    // The settings file and the dialogs read back what they wrote.
    for (float v : {0.1f, -0.2f, 1.0f / 4096, 12345678.0f, 0.0125f, 3.4028235e38f, 1e-40f}) {
        SCOPED_TRACE(v);
        // Seven digits do not pin down each float, so the comparison allows a few units in the
        // last place: 1/4096 is 2.44140625E-04 but is written as 2.441406E-04. The reader also has
        // to get past the leading blank.
        EXPECT_FLOAT_EQ(static_cast<float>(leading_number(number_text(v))), v);
    }
    for (double v : {0.244140625, 1.0 / 3, 1e300, -2.5e-10}) {
        SCOPED_TRACE(v);
        // Rounding to fifteen digits shifts a value by at most 5e-15 of its size. The tolerance
        // scales with the value, so 1e300 and -2.5e-10 are judged equally strictly.
        EXPECT_NEAR(leading_number(number_text(v)), v, std::fabs(v) * 1e-14);
    }
}

}  // namespace
}  // namespace kurvo
