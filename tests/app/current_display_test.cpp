/*
 * Checks how an input code becomes the current shown in the Y read-out, and where the range for it
 * comes from. A range is kept in amperes per volt; the driver reports it in µA per volt, and a
 * usable answer from it comes before the operator's CurrentRange. The tests go from the formatting
 * alone, through the choice of range, to runs in which startup or a command asks the driver.
 */
#include "app/current_display.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/acquisition.h"
#include "app/commands.h"
#include "app/window_lifecycle.h"
#include "state/current_range.h"
#include "tests/support/main_window_fixture.h"

namespace kurvo {
namespace {

class CurrentDisplay : public testing::MainWindowFixture {};

// 10/4096 V per code: one code is 2.44 mV of the current channel.
TEST_F(CurrentDisplay, TheYReadOutShowsTheCurrentInTheRangesUnitToOneCode)
{
    struct Case {
        double range;
        int16_t code;
        const char* text;
    };
    // Code 2048 is zero volts. For 2048 + 41 the channel holds 41 * 10 / 4096 = 0.1001 V, which at
    // 1e-4 A per volt is 10.01 µA. A code is 0.244 µA there and one decimal is shown; at 2e-6 it
    // is 0.00488 µA and three are.
    const Case cases[] = {
        {0, 2048 + 41, " 0.100"},           // no range: the volts, as ever
        {0, 2048 - 409, " -0.999"},
        {1e-4, 2048 + 41, " 10.0 µA"},      // 0.244 µA a code
        {1e-4, 2048 - 409, " -99.9 µA"},
        {1e-4, 2048 + 2047, " 499.8 µA"},
        {2e-6, 2048 + 41, " 0.200 µA"},     // 0.00488 µA a code
        {1e-3, 2048 + 41, " 0.100 mA"},
        {5e-2, 2048 + 41, " 5.0 mA"},
        {1e-9, 2048 - 41, " -0.100 nA"},
        {1.0, 2048 + 410, " 1.001 A"},
        {1e-12, 2048 + 4, " 0.010 pA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        window.state.CurrentRange = c.range;
        // The read-out depends on the range, so it is derived again after the change and before
        // the text is made.
        derive_y_readout(window.state);
        EXPECT_EQ(y_readout_text(window.state, c.code), c.text);
    }
}

TEST_F(CurrentDisplay, TheDriversRangeComesBeforeTheOperatorsAndAnAbsurdOneCountsAsNone)
{
    struct Case {
        const char* name;
        std::optional<float> driver;  // µA/V; nothing: a board without the operation
        double operator_range;
        std::optional<double> in_use;
    };
    // 0.3f is not exactly 0.3 as a double, yet the comparison below is exact, so the answer has to
    // be taken as the decimal 0.3 to become 3e-7. A refused answer falls back on the operator's
    // range, and with that at 0 no range is left.
    const Case cases[] = {
        {"neither", std::nullopt, 0, std::nullopt},
        {"the operator's", std::nullopt, 2e-5, 2e-5},
        {"the driver's", 100.0f, 2e-5, 1e-4},
        {"the driver's, as its decimal", 0.3f, 0, 3e-7},
        {"an absurd answer", 1e15f, 2e-5, 2e-5},
        {"a vanishing answer", 1e-12f, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver.current_range = c.driver;
        window.state.CurrentRange = c.operator_range;
        read_driver_current_range(window.state, driver);
        EXPECT_EQ(current_range(window.state), c.in_use);
    }
}

TEST_F(CurrentDisplay, ARunOnABoardThatTellsItsRangeShowsMicroamperesAndOneThatCannotVolts)
{
    for (const bool tells : {true, false}) {
        SCOPED_TRACE(tells);
        driver.current_range = tells ? std::optional<float>(100.0f) : std::nullopt;
        startup(window);
        driver.inputs[1] = 2048 + 205;  // 0.5 V
        window.state.TriggerEvent = kFalse;
        window.state.record_tick_count = 1;
        acquisition_tick(window);
        EXPECT_EQ(ui.state(Control::YText).caption, tells ? " 50.0 µA" : " 0.500");
    }
}

TEST_F(CurrentDisplay, TheBoardsRangeIsAskedAgainAfterAMethodFile)
{
    driver.current_range = 100.0f;
    startup(window);
    ASSERT_EQ(current_range(window.state), 1e-4);
    driver.current_range = 2000.0f;  // as a method file's range would set it
    // The range is asked again even though the dialog is cancelled: 2000 µA per volt is 2e-3 A,
    // shown in mA, where a code is 0.00488 mA and three decimals are kept.
    run_command(window, Control::IDM_SETUPMETHODOPEN);  // no file chosen
    EXPECT_EQ(current_range(window.state), 2e-3);
    EXPECT_EQ(window.state.y_readout_pattern, " #0.000 mA");
}

}  // namespace
}  // namespace kurvo
