#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/number_text.h"

namespace kurvo {
namespace {

struct LeadingCase {
    const char* text;
    double expected;
};

TEST(LeadingNumber, ReadsTheNumberAtTheStart)
{
    const LeadingCase cases[] = {
        {"12abc", 12},
        {"1e3", 1000},
        {"1E+3", 1000},
        {"2.441406E-04", 2.441406e-4},
        {" .5", 0.5},
        {"\t 13", 13},
        {"-1", -1},
        {"+7", 7},
        {"-.25", -0.25},
        {"1.250 V", 1.25},
        {"1.", 1},
        {"1e", 1},                    // an exponent needs a digit
        {"1e+", 1},
        {"1e-x", 1},
        {"3.5e2xyz", 350},
        {"1,5", 1},
        {"0x10", 0},
        {"007", 7},
        {"", 0},
        {"abc", 0},
        {".", 0},
        {"-", 0},
        {"- 5", 0},                   // no blank between sign and digits
        {".e5", 0},
        {"\n5", 0},                   // only blanks and tabs are skipped
        {"inf", 0},
        {"nan", 0},
    };
    for (const LeadingCase& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_DOUBLE_EQ(leading_number(c.text), c.expected);
    }
}

TEST(LeadingNumber, OutOfRangeTextsOverflowOrUnderflow)
{
    const double inf = std::numeric_limits<double>::infinity();
    const LeadingCase cases[] = {
        {"1e999", inf},
        {"-1e999", -inf},
        {"0.0001e99999999999999999999999", inf},
        {"1e-999", 0},
        {"-1e-999", 0},
        {"123e-99999999999999999999999", 0},
        {"0.000e999", 0},
    };
    for (const LeadingCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(leading_number(c.text), c.expected);
    }
    EXPECT_EQ(leading_number(std::string(400, '9')), inf);
    EXPECT_EQ(leading_number("." + std::string(400, '0') + "1"), 0.0);
}

// What an input method gives for digits, signs and points reads as the
// ASCII text would; a text without a number at its start is told apart
// from one that holds 0.
TEST(TypedNumber, ReadsFullWidthFormsAndTellsWhenThereIsNoNumber)
{
    const struct {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"０．２", 0.2},
        {"－０．３", -0.3},
        {"＋１２", 12},
        {"\u2212" "5 V", -5},                 // the minus sign
        {"\u3000" "７", 7},                   // an ideographic space before the number
        {"１．２５０ Ｖ", 1.25},
        {"１ｅ３", 1000},
        {"０.５", 0.5},                        // mixed widths
        {"1.250 V", 1.25},
        {" 0", 0},
        {"-0", 0},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"速い", std::nullopt},
        {"ー０．３", std::nullopt},            // the long vowel mark is not a sign
        {"．", std::nullopt},
        {"－", std::nullopt},
        {"V 1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> read = typed_number(c.text);
        ASSERT_EQ(read.has_value(), c.expected.has_value());
        if (read) {
            EXPECT_DOUBLE_EQ(*read, *c.expected);
        }
    }
}

}  // namespace
}  // namespace kurvo
