/*
 * Checks what run_command does for menu items and buttons. All tests but one go through
 * run_on_fresh_window, which starts a window on a fake driver, clock and ports, runs one command
 * and condenses its effects into an Outcome. Two commands can then be compared as plain values,
 * with the outcome of ReadyButton as the baseline for nothing happening. Each call builds its own
 * window and folder, so no state passes from one run to the next.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/window_lifecycle.h"
#include "base/version.h"
#include "state/main_window.h"
#include "state/settings.h"
#include "tests/support/fake_driver.h"
#include "tests/support/fake_window.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

// What one command did to a freshly started window.
struct Outcome {
    std::vector<std::string> driver_calls;
    std::vector<std::string> messages;
    int zoom_x, zoom_y;
    int sweep_running;
    std::string caption;
    int open_dialogs, save_dialogs;
    std::string status_bar;
    int close_requests;

    // Compares member by member, so a field added to the struct takes part in the comparisons by
    // itself.
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome run_on_fresh_window(Control source, bool saving = false)
{
    testing::TempDir dir;
    Settings settings{"kurvo", dir.path()};
    testing::FakeDriver driver;
    testing::FakeWindow ui;
    testing::ManualClock clock;
    // Declared last and so destroyed first, before the driver, settings, clock and fake window it
    // was built from.
    MainWindow window{driver, settings, clock, ui.ports()};
    startup(window);
    // Whatever startup asked of the driver is dropped, so the outcome holds the command's calls
    // alone.
    driver.calls.clear();
    // Set after startup, so that only the command meets the flag.
    window.saving = saving;

    run_command(window, source);

    std::vector<std::string> texts;
    for (const auto& m : ui.messages) texts.push_back(m.text + " | " + m.title);
    // The values must follow the order of the members of Outcome, since they are matched by
    // position. Dialogs are counted by the initial names the fake window noted, one for each
    // dialog opened.
    return {driver.calls,
            texts,
            window.state.view.zoom_x,
            window.state.view.zoom_y,
            window.state.sweep_running,
            ui.caption,
            static_cast<int>(ui.open_initial_names.size()),
            static_cast<int>(ui.save_initial_names.size()),
            ui.state(Control::Panel3DStatusBar).caption,
            ui.close_requests};
}

TEST(Commands, EachToolbarButtonRunsExactlyItsMenuItem)
{
    const std::pair<Control, Control> pairs[] = {
        {Control::IDM_CONTROLCONTINUE, Control::ContinueButton},
        {Control::IDM_CONTROLPAUSE, Control::PauseButton},
        {Control::IDM_FILENEW, Control::ClearButton},
        {Control::IDM_VIEWHORZEXPAND, Control::HorzExpandButton},
        {Control::IDM_VIEWHORZSHRINK, Control::HorzShrinkButton},
        {Control::IDM_VIEWVERTEXPAND, Control::VertExpandButton},
        {Control::IDM_VIEWVERTSHRINK, Control::VertShrinkButton},
        {Control::IDM_VIEWHOME, Control::HomeButton},
        {Control::IDM_VIEWFIT, Control::FitButton},
    };
    for (const auto& [item, button] : pairs) {
        SCOPED_TRACE(static_cast<int>(item));
        // The item and its button run on separate windows from the same start, so neither can
        // influence the other's zoom, sweep or messages.
        const Outcome from_menu = run_on_fresh_window(item);
        EXPECT_EQ(from_menu, run_on_fresh_window(button));
        // Every one of these does something visible.
        EXPECT_NE(from_menu, run_on_fresh_window(Control::ReadyButton));
    }
}

TEST(Commands, DriverWindowsAndAbout)
{
    EXPECT_EQ(run_on_fresh_window(Control::ID_ENV_ADDASETUP).driver_calls,
              std::vector<std::string>{"SetupAnalogue"});
    EXPECT_EQ(run_on_fresh_window(Control::ID_ENV_VERSION).driver_calls,
              std::vector<std::string>{"AboutAnalogue"});
    EXPECT_EQ(run_on_fresh_window(Control::ID_HELP_ANALOGUE).driver_calls,
              std::vector<std::string>{"AnalogueWinHelp"});
    EXPECT_EQ(run_on_fresh_window(Control::IDM_HELPABOUT).messages,
              std::vector<std::string>{std::string(kSoftwareName) + " | KURVO"});
    EXPECT_EQ(run_on_fresh_window(Control::OptionButton).driver_calls,
              std::vector<std::string>{"StartAnalogueSweep(0)"});
}

TEST(Commands, TriggerItems)
{
    // The fake window's companion is not running.
    EXPECT_EQ(run_on_fresh_window(Control::IDM_CONTROLTRIGGER).messages,
              std::vector<std::string>{
                  "DDE の初期化に失敗しました。\n"
                  "連携アプリケーション QSCOPE が起動していません（待ち受けているプログラムが"
                  "ありません）。QSCOPE を起動してから、もう一度トリガを送ってください。 | KURVO"});
    EXPECT_EQ(run_on_fresh_window(Control::IDM_TRIGGERFILE).save_dialogs, 1);
}

TEST(Commands, AboutIsAnOkBoxWithoutIconUnderTheProgramsTitle)
{
    testing::TempDir dir;
    Settings settings{"kurvo", dir.path()};
    testing::FakeDriver driver;
    testing::FakeWindow ui;
    ui.caption = "KURVO";
    testing::ManualClock clock;
    MainWindow window{driver, settings, clock, ui.ports()};
    startup(window);
    run_command(window, Control::IDM_HELPABOUT);
    // Stops the test when there is no message, as the checks below index the first one.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kSoftwareName);
    EXPECT_EQ(ui.messages[0].title, "KURVO");
    EXPECT_EQ(ui.messages[0].buttons, Buttons::Ok);
    EXPECT_EQ(ui.messages[0].icon, Icon::None);
}

TEST(Commands, SaveOfAnUntitledDocumentAsksForAName)
{
    // No choice is queued, so the dialog ends without a file; what counts is that it was opened
    // once.
    EXPECT_EQ(run_on_fresh_window(Control::IDM_FILESAVE).save_dialogs, 1);
    EXPECT_EQ(run_on_fresh_window(Control::IDM_FILESAVEAS).save_dialogs, 1);
}

TEST(Commands, NothingRunsWhileADataFileIsBeingWritten)
{
    // The baseline is run with the saving flag set as well, so the two sides differ in the command
    // alone.
    const Outcome idle = run_on_fresh_window(Control::ReadyButton, true);
    for (Control c : {Control::IDM_FILESAVEAS, Control::IDM_FILESAVE, Control::IDM_FILEOPEN,
                      Control::IDM_FILENEW, Control::ClearButton, Control::IDM_CONTROLCONTINUE,
                      Control::IDM_EDITCOPY, Control::IDM_EXIT, Control::HomeButton,
                      Control::IDM_CONTROLTRIGGER, Control::IDM_TRIGGERFILE})
        EXPECT_EQ(run_on_fresh_window(c, true), idle) << static_cast<int>(c);
}

}  // namespace
}  // namespace kurvo
