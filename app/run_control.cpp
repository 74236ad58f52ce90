#include "app/run_control.h"

#include <cstdio>
#include <string>

#include "app/document.h"
#include "app/plot_view.h"
#include "app/run_hold.h"
#include "app/run_journal.h"
#include "app/sample_store.h"
#include "base/number_text.h"
#include "dialogs/sweep.h"
#include "state/annotation_summary.h"
#include "state/main_window.h"

namespace kurvo {
namespace {

// "mm-dd-yyyy hh:mm:ss～": when the run began, as the annotation shows it.
std::string run_start_text_for(const DateTime& t)
{
    char text[64];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d %02d:%02d:%02d", t.month, t.day, t.year,
                  t.hour, t.minute, t.second);
    return std::string(text) + "～";
}

std::string channel_text_for(const MeasurementState& s)
{
    std::string text = "AD #" + format_number(s.nInputChannel0, "#0") + ",#" +
                       format_number(s.nInputChannel1, "#0");
    if (s.WithExtChannel == 1)
        text += ",#" + format_number(s.nInputChannel2, "#0") + ",#" +
                format_number(s.nInputChannel3, "#0");
    return text + "- DA #0";
}

}  // namespace

void start_run(MainWindow& window, SwitchPrompt prompt)
{
    MeasurementState& s = window.state;
    Controls& controls = window.ui.controls;
    AnalogDriver& driver = window.driver;

    controls.set_enabled(Control::IDM_EDIT, false);
    controls.set_enabled(Control::IDM_FILE, false);
    controls.set_enabled(Control::IDM_SETUP, false);
    controls.set_enabled(Control::IDM_CONTROLCONTINUE, false);
    controls.set_enabled(Control::IDM_CONTROLSERIES, false);
    controls.set_enabled(Control::IDM_CONTROLPAUSE, true);
    controls.set_enabled(Control::ReadyButton, false);
    controls.set_enabled(Control::ContinueButton, false);
    controls.set_enabled(Control::ClearButton, false);
    controls.set_enabled(Control::PauseButton, true);
    enable_hold_command(window, true);
    show_free_share(window);

    driver.PauseAnalogueSweep(0, 1);
    s.release_pending = 1;
    driver.StartAnalogueSweep(0);
    // Ticks keep coming while this is open; sweep_running is still false, so
    // they leave the hold in place until the operator has confirmed.
    if (prompt == SwitchPrompt::ask)
        window.ui.messages.message_box(
            "ﾁｬﾝﾈﾙ#0に待機電位を出力しました。測定機器のｽｲｯﾁを入れてください!",
            "掃引開始待機中", Buttons::Ok, Icon::None);

    s.run_start_text = run_start_text_for(window.clock.local_now());
    s.channel_text = channel_text_for(s);
    controls.set_caption(Control::Panel3DStatusBar, annotation_summary(window));
    relayout_view(window);
    controls.set_visible(Control::PanelSweepPad, true);
    s.run_start_time = window.clock.local_now();
    // A file that was opened is no longer the whole measurement: the header
    // describes this run, and the file's samples keep their values.
    s.opened.header.reset();
    s.sweep_running = kTrue;
    // Where they stand, light, so that the trace passing below shows.
    for (Control marker :
         {Control::ImageBegin, Control::ImageRest, Control::ImageLow, Control::ImageHigh})
        controls.set_value(marker, 1);
    journal_run_started(window);
}

void stop_run(MainWindow& window, SwitchPrompt prompt)
{
    MeasurementState& s = window.state;
    Controls& controls = window.ui.controls;
    AnalogDriver& driver = window.driver;

    // Cleared first, so that ticks during the message below neither record
    // nor end the run a second time.
    s.sweep_running = kFalse;
    end_hold(window);
    controls.set_visible(Control::PanelSweepPad, false);
    driver.PauseAnalogueSweep(0, 1);
    s.run_stop_time = window.clock.local_now();
    journal_run_stopped(window);
    if (prompt == SwitchPrompt::ask)
        window.ui.messages.message_box("測定機器のスイッチを切ってください!", "掃引終了待機中",
                                       Buttons::Ok, Icon::None);
    driver.StopAnalogueSweep(0);
    set_modified(window);

    controls.set_enabled(Control::IDM_FILE, true);
    controls.set_enabled(Control::IDM_EDIT, true);
    controls.set_enabled(Control::IDM_SETUP, true);
    controls.set_enabled(Control::IDM_CONTROLCONTINUE, true);
    controls.set_enabled(Control::IDM_CONTROLSERIES, true);
    controls.set_enabled(Control::IDM_CONTROLPAUSE, false);
    controls.set_enabled(Control::ReadyButton, true);
    controls.set_enabled(Control::ContinueButton, true);
    controls.set_enabled(Control::ClearButton, true);
    controls.set_enabled(Control::PauseButton, false);
    relayout_view(window);
}

void toggle_driver_sweep(MainWindow& window)
{
    if (window.start_stop_toggle == 0)
        window.driver.StartAnalogueSweep(0);
    else
        window.driver.StopAnalogueSweep(0);
    window.start_stop_toggle = static_cast<int16_t>(1 - window.start_stop_toggle);
}

void open_sweep_settings(MainWindow& window)
{
    Sweep dialog;
    dialog.open(window);
    window.ui.dialogs.show_modal(dialog);

    // However the dialog closed, the markers show what the driver now holds.
    MeasurementState& s = window.state;
    AnalogDriver& driver = window.driver;
    s.high_code = driver.GetAnalogueSweepHigh(0);
    s.low_code = driver.GetAnalogueSweepLow(0);
    s.begin_code = driver.GetAnalogueSweepBegin(0);
    s.rest_code = driver.GetAnalogueSweepRest(0);
    relayout_view(window);
}

}  // namespace kurvo
