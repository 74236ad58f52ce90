/*
 * Checks starting, stopping and toggling a sweep and re-reading its settings, with a fake driver,
 * window and clock, mostly for the order of the steps. Starting and stopping both show a message
 * halfway through; ui.while_message_open runs at that moment, so a test can tell what happens
 * before the user answers from what happens after. driver.calls and ui.messages keep growing
 * through a test, so one that looks at a later step clears them first.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/run_control.h"
#include "tests/support/main_window_fixture.h"

namespace kurvo {
namespace {

using Strings = std::vector<std::string>;

// Both texts are compared whole with the message shown, so the half-width katakana here and the
// full-width katakana in kSwitchOff are part of what is expected.
const char* const kSwitchOn =
    "ﾁｬﾝﾈﾙ#0に待機電位を出力しました。測定機器のｽｲｯﾁを入れてください!";
const char* const kSwitchOff = "測定機器のスイッチを切ってください!";

// Whether a control is enabled while no run is on and while one is.
struct Availability {
    Control control;
    bool idle;
    bool running;
};

// A run locks everything listed except the two pause controls, which do the opposite. A menu entry
// and the button for the same action change together.
const Availability kAvailability[] = {
    {Control::IDM_FILE, true, false},
    {Control::IDM_EDIT, true, false},
    {Control::IDM_SETUP, true, false},
    {Control::IDM_CONTROLCONTINUE, true, false},
    {Control::IDM_CONTROLPAUSE, false, true},
    {Control::ReadyButton, true, false},
    {Control::ContinueButton, true, false},
    {Control::PauseButton, false, true},
    {Control::ClearButton, true, false},
};

// Controls a run never touches.
const Control kAlwaysAvailable[] = {
    Control::IDM_VIEW,   Control::IDM_CONTROL,      Control::IDM_CONTROLTRIGGER,
    Control::ID_ENV,     Control::IDM_HLEP,         Control::OptionButton,
    Control::HomeButton, Control::HorzExpandButton, Control::VertShrinkButton,
};

class RunControl : public testing::MainWindowFixture {
protected:
    // Checks both tables and the sweep pad, which is visible only during a run. The controls are
    // printed as numbers to tell which row failed.
    void expect_availability(bool running)
    {
        for (const Availability& a : kAvailability)
            EXPECT_EQ(control(a.control).enabled, running ? a.running : a.idle)
                << static_cast<int>(a.control) << (running ? " running" : " idle");
        for (Control c : kAlwaysAvailable) EXPECT_TRUE(control(c).enabled) << static_cast<int>(c);
        EXPECT_EQ(control(Control::PanelSweepPad).visible, running);
    }
};

TEST_F(RunControl, AvailabilityFollowsTheRunState)
{
    start_run(window);
    expect_availability(true);
    stop_run(window);
    expect_availability(false);
    // The second start shows that a stop leaves nothing behind that would keep the controls from
    // switching again.
    start_run(window);
    expect_availability(true);
}

TEST_F(RunControl, StartHoldsAndStartsTheSweepThenAsksForTheInstrument)
{
    // The stored samples give the status text a percentage to show, and later prove that a start
    // does not empty the store.
    fill_store(2048);
    // The checks in the callback run only if a message opens; without this flag a start that
    // showed none would skip them silently.
    bool checked = false;
    ui.while_message_open = [&] {
        checked = true;
        // The hold comes before the start, so the sweep cannot move off while the user is still
        // switching the instrument on.
        EXPECT_EQ(driver.calls, (Strings{"PauseAnalogueSweep(0,1)", "StartAnalogueSweep(0)"}));
        EXPECT_EQ(window.state.release_pending, 1);
        // The controls are already locked here, but the run flag, the start text and the sweep pad
        // wait until the message is answered.
        EXPECT_EQ(window.state.sweep_running, kFalse);
        EXPECT_FALSE(control(Control::IDM_FILE).enabled);
        EXPECT_TRUE(control(Control::PauseButton).enabled);
        EXPECT_EQ(control(Control::StatusText).caption, "75.0%");
        EXPECT_TRUE(window.state.run_start_text.empty());
        EXPECT_FALSE(control(Control::PanelSweepPad).visible);
    };
    start_run(window);
    EXPECT_TRUE(checked);

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kSwitchOn);
    EXPECT_EQ(ui.messages[0].title, "掃引開始待機中");
    EXPECT_EQ(ui.messages[0].buttons, Buttons::Ok);
    EXPECT_EQ(ui.messages[0].icon, Icon::None);
    // No driver call follows the message: start_run does not release the hold itself but leaves
    // release_pending at 1.
    EXPECT_EQ(driver.calls.size(), 2u);

    const MeasurementState& s = window.state;
    EXPECT_EQ(s.sweep_running, kTrue);
    EXPECT_EQ(s.release_pending, 1);
    EXPECT_EQ(s.run_start_text, "12-20-2026 09:30:05～");
    EXPECT_EQ(s.channel_text, "AD #0,#1- DA #0");
    // The first two fields are empty here, yet their separators stay in the caption.
    EXPECT_EQ(control(Control::Panel3DStatusBar).caption,
              " , , 12-20-2026 09:30:05～, AD #0,#1- DA #0");
    ASSERT_TRUE(s.run_start_time.has_value());
    // The exact comparison works because the fake clock stands still until a test sets it.
    EXPECT_EQ(*s.run_start_time, clock.local_now());
    EXPECT_EQ(s.sample_count, 2048);  // a new run appends
    // The layout during the start came before the run flag: markers stay.
    EXPECT_TRUE(control(Control::ImageHigh).visible);
    EXPECT_TRUE(control(Control::ImageRest).visible);
}

TEST_F(RunControl, RunStartTextIsMonthDayYearAnd24HourTime)
{
    struct Case {
        DateTime at;
        const char* text;
    };
    // The single digits show the zero padding and the four-digit year, 23:59:59 the 24-hour clock.
    const Case cases[] = {
        {{2027, 1, 2, 3, 4, 5}, "01-02-2027 03:04:05～"},
        {{1999, 12, 31, 23, 59, 59}, "12-31-1999 23:59:59～"},
    };
    for (const Case& c : cases) {
        // The clock is set first because start_run takes the time from it.
        clock.set_local(c.at);
        start_run(window);
        EXPECT_EQ(window.state.run_start_text, c.text);
        stop_run(window);
    }
}

TEST_F(RunControl, ChannelTextNamesTheExtraChannelsOnlyWhenTheyAreRecorded)
{
    struct Case {
        int16_t with_ext;
        int16_t channels[4];
        const char* text;
    };
    // Only the value 1 adds the last two channels; 2 leaves them out just as 0 does. The row 12,
    // 7, 15, 4 shows that the numbers keep their order and are not sorted.
    const Case cases[] = {
        {0, {0, 1, 2, 3}, "AD #0,#1- DA #0"},
        {1, {0, 1, 2, 3}, "AD #0,#1,#2,#3- DA #0"},
        {1, {12, 7, 15, 4}, "AD #12,#7,#15,#4- DA #0"},
        {2, {4, 5, 6, 7}, "AD #4,#5- DA #0"},
    };
    for (const Case& c : cases) {
        MeasurementState& s = window.state;
        s.WithExtChannel = c.with_ext;
        s.nInputChannel0 = c.channels[0];
        s.nInputChannel1 = c.channels[1];
        s.nInputChannel2 = c.channels[2];
        s.nInputChannel3 = c.channels[3];
        start_run(window);
        EXPECT_EQ(s.channel_text, c.text);
        stop_run(window);
    }
}

TEST_F(RunControl, StopHoldsTheOutputAsksForTheInstrumentThenStopsTheSweep)
{
    start_run(window);
    // Drops what the start recorded, so the lists below hold only the stop's own calls and
    // message.
    driver.calls.clear();
    ui.messages.clear();
    // A time other than the start's, so a stop time copied from the start would show.
    clock.set_local({2026, 12, 20, 10, 0, 0});
    // Reset so that the kTrue found at the end can only come from the stop.
    window.document.document_modified = kFalse;
    bool checked = false;
    ui.while_message_open = [&] {
        checked = true;
        // Until the user answers, the output is only held; the sweep itself is stopped after the
        // instrument has been switched off.
        EXPECT_EQ(driver.calls, Strings{"PauseAnalogueSweep(0,1)"});
        // The run flag and the pad go before the message, while the menus stay locked and the
        // document unmodified until it is answered.
        EXPECT_EQ(window.state.sweep_running, kFalse);
        EXPECT_FALSE(control(Control::PanelSweepPad).visible);
        EXPECT_EQ(window.document.document_modified, kFalse);
        EXPECT_FALSE(control(Control::IDM_FILE).enabled);
    };
    stop_run(window);
    EXPECT_TRUE(checked);

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kSwitchOff);
    EXPECT_EQ(ui.messages[0].title, "掃引終了待機中");
    EXPECT_EQ(ui.messages[0].buttons, Buttons::Ok);
    EXPECT_EQ(ui.messages[0].icon, Icon::None);
    EXPECT_EQ(driver.calls, (Strings{"PauseAnalogueSweep(0,1)", "StopAnalogueSweep(0)"}));
    EXPECT_EQ(window.document.document_modified, kTrue);
    ASSERT_TRUE(window.state.run_stop_time.has_value());
    EXPECT_EQ(*window.state.run_stop_time, (DateTime{2026, 12, 20, 10, 0, 0}));
    EXPECT_EQ(window.state.release_pending, 1);  // untouched by the stop
    for (Control m : {Control::ImageBegin, Control::ImageRest, Control::ImageLow,
                      Control::ImageHigh})
        EXPECT_TRUE(control(m).visible) << static_cast<int>(m);
}

TEST_F(RunControl, StopBeforeAnyRunGoesThroughTheWholeSequence)
{
    // stop_run does not ask whether a run is on: message, driver calls and modified mark are the
    // same as after a real run.
    stop_run(window);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kSwitchOff);
    EXPECT_EQ(driver.calls, (Strings{"PauseAnalogueSweep(0,1)", "StopAnalogueSweep(0)"}));
    EXPECT_EQ(window.document.document_modified, kTrue);
    expect_availability(false);
}

TEST_F(RunControl, OptionButtonAlternatesStartAndStopAndTouchesNothingElse)
{
    toggle_driver_sweep(window);
    // The toggle holds 1 after a start and 0 after a stop, and its value decides which call comes
    // next.
    EXPECT_EQ(window.start_stop_toggle, 1);
    toggle_driver_sweep(window);
    EXPECT_EQ(window.start_stop_toggle, 0);
    toggle_driver_sweep(window);
    EXPECT_EQ(driver.calls,
              (Strings{"StartAnalogueSweep(0)", "StopAnalogueSweep(0)", "StartAnalogueSweep(0)"}));
    EXPECT_TRUE(ui.messages.empty());
    // The button talks straight to the driver: the sweep has been started, yet there is no run, no
    // pending release and no change to the document.
    EXPECT_EQ(window.state.sweep_running, kFalse);
    EXPECT_EQ(window.state.release_pending, 0);
    EXPECT_EQ(window.document.document_modified, kFalse);
}

TEST_F(RunControl, SweepSettingsReReadTheFourPotentialsAndMoveTheMarkers)
{
    relayout_view(window);
    // The starting place from the fixture's high code: (2253 - 2048) / 8 + 312 = 337.6, rounded to
    // 338.
    ASSERT_EQ(control(Control::ImageHigh).place.left, 338);
    driver.high = 2448;  // 400 codes above 0 V: 50 px right of the origin
    driver.low = 1648;
    driver.begin = 2000;
    driver.rest = 2100;
    const int requests = ui.repaint_requests;
    // The driver's new values reach the state only through this call, which copies all four and
    // lays the view out again, with a single repaint.
    open_sweep_settings(window);
    const MeasurementState& s = window.state;
    EXPECT_EQ(s.high_code, 2448);
    EXPECT_EQ(s.low_code, 1648);
    EXPECT_EQ(s.begin_code, 2000);
    EXPECT_EQ(s.rest_code, 2100);
    EXPECT_EQ(control(Control::ImageHigh).place.left, 312 + 50);
    EXPECT_EQ(ui.repaint_requests, requests + 1);
    // Changing the settings neither holds, starts nor stops the sweep.
    EXPECT_TRUE(driver.calls.empty());
}

}  // namespace
}  // namespace kurvo
