/*
 * Checks how a current range, held as amperes per volt, is shown and typed. One part picks the
 * unit and the number of decimals for display; the other turns ranges into text and operators'
 * text back into ranges, refusing what is malformed or out of bounds. Tables include ranges that
 * went through a float, so comparisons allow a small relative error.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/current_unit.h"

namespace kurvo {
namespace {

TEST(CurrentUnit, TheRangesSpanOfOneVoltIsAtLeastOneAndBelowAThousandUnits)
{
    struct Case {
        double range;
        const char* unit;
    };
    const Case cases[] = {
        {1e-15, "fA"},     {9.99e-13, "fA"}, {1e-12, "pA"},   {5e-11, "pA"},
        {1e-9, "nA"},      {1e-7, "nA"},     {9.99e-7, "nA"}, {1e-6, "µA"},
        {1e-4, "µA"},      {2.5e-4, "µA"},   {9.99e-4, "µA"}, {1e-3, "mA"},
        {0.01, "mA"},      {0.5, "mA"},      {1.0, "A"},      {999.0, "A"},
        // What a float leaves of 1 µA/V and 1 mA/V.
        {static_cast<float>(1e-6), "µA"}, {static_cast<float>(1e-3), "mA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        const CurrentUnit unit = current_unit_for_range(c.range);
        EXPECT_EQ(unit.name, c.unit);
        const double span = c.range / unit.amperes;
        // The float nearest to 1e-6 lies slightly below it, so its span in µA is just under 1. It
        // still has to read as 1 µA, not as 1000 nA.
        EXPECT_GE(span, 1 - 1e-6);
        EXPECT_LT(span, 1000);
    }
}

TEST(CurrentUnit, DecimalsShowOneStepOfTheConverter)
{
    struct Case {
        double step;
        int decimals;
    };
    // 100 µA/V on 12 bits over ±5 V: 0.244 µA per code; on 16 bits 0.0153.
    const Case cases[] = {{0.244, 1}, {0.0153, 2}, {1.0, 0}, {2.44, 0}, {0.1, 1},
                          {0.099, 2}, {1e-9, 6},   {0, 0},   {-1, 0},   {std::nan(""), 0}};
    // The last decimal shown is no coarser than the step: 0.1 fits into 0.244, but 0.099 needs
    // 0.01. The count stops at 6, and a step that is zero, negative or NaN gets no decimals.
    for (const Case& c : cases) EXPECT_EQ(decimals_for_step(c.step), c.decimals) << c.step;
}

TEST(CurrentUnit, RangesReadAsOperatorsTypeThem)
{
    struct Case {
        const char* text;
        std::optional<double> range;
    };
    // A bare number counts as amperes per volt. The prefix may stand without the A, but /V needs
    // the A before it, and both Unicode characters for micro are accepted.
    const Case cases[] = {
        {"1e-4", 1e-4},       {"0.0001", 1e-4},     {"100uA", 1e-4},      {"100uA/V", 1e-4},
        {"100 µA/V", 1e-4},   {"100μA", 1e-4},      {" 100 u ", 1e-4},    {"0.1mA", 1e-4},
        {"+100n", 1e-7},      {"2.5 mA/V", 2.5e-3}, {"1 A/V", 1.0},       {"10pA", 1e-11},
        {"3fA", 3e-15},       {"1A", 1.0},
        // Not a range.
        {"", std::nullopt},    {"uA", std::nullopt},   {"100 V", std::nullopt},
        {"100 /V", std::nullopt}, {"100 uA/", std::nullopt}, {"100kA", std::nullopt},
        {"100 uA x", std::nullopt}, {"0", std::nullopt},    {"-1e-4", std::nullopt},
        {"nan", std::nullopt},  {"inf", std::nullopt},  {"1e-16", std::nullopt},
        {"2000", std::nullopt}, {"1e999", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = parse_current_range(c.text);
        // After this check a value read implies an expected one, so both can be dereferenced
        // below.
        ASSERT_EQ(read.has_value(), c.range.has_value());
        if (read) {
            // The tolerance scales with the range, since the values run from 3e-15 to 1.
            EXPECT_NEAR(*read, *c.range, *c.range * 1e-12);
        }
    }
}

TEST(CurrentUnit, TheRangeTextReadsBackAsTheSameRange)
{
    struct Case {
        double range;
        const char* text;
    };
    const Case cases[] = {{1e-4, "100 µA/V"}, {2.5e-3, "2.5 mA/V"}, {1e-9, "1 nA/V"},
                          {1.0, "1 A/V"},     {static_cast<float>(1e-6), "1 µA/V"}};
    for (const Case& c : cases) {
        EXPECT_EQ(current_range_text(c.range), c.text);
        const auto back = parse_current_range(current_range_text(c.range));
        ASSERT_TRUE(back);
        EXPECT_NEAR(*back, c.range, c.range * 1e-6);
    }
}

TEST(CurrentUnit, OnlyRangesWithinTheBoundsAreUsable)
{
    EXPECT_EQ(usable_current_range(1e-4), 1e-4);
    // NaN compares false with every bound, so a test for too small or too large alone would let it
    // through.
    for (double bad : {0.0, -1e-4, 1e-16, 1e4, std::numeric_limits<double>::infinity(),
                       std::nan("")})
        EXPECT_FALSE(usable_current_range(bad)) << bad;
}

}  // namespace
}  // namespace kurvo
