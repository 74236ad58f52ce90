#include "app/window_lifecycle.h"

#include "app/current_display.h"
#include "app/document.h"
#include "app/file_dialog.h"
#include "app/plot_view.h"
#include "app/run_control.h"
#include "app/run_hold.h"
#include "app/run_journal.h"
#include "app/sample_store.h"
#include "app/series_run.h"
#include "app/trigger.h"
#include "app/view_fit.h"
#include "state/current_range.h"
#include "state/derived_settings.h"
#include "state/main_window.h"
#include "state/quiet_time.h"
#include "state/settings.h"
#include "state/settings_keys.h"

namespace kurvo {

void startup(MainWindow& window)
{
    MeasurementState& s = window.state;
    AnalogDriver& driver = window.driver;
    Controls& controls = window.ui.controls;

    if (driver.GetAnalogueDeviceType(0) == 0) driver.SetupAnalogue(window.handle);
    // The window's controls and file dialog are reached through window.ui,
    // so there are no references to set up.
    init_document(window);
    init_file_dialog(window);
    s = MeasurementState{};
    read_sample_capacity(s, window.settings);
    create_sample_store(s);
    s.trigger_file_counter = 0;
    driver.OpenAnalogue(0);
    s.zero_code = driver.GetAnalogueZero(0);
    s.volts_per_output_code =
        static_cast<double>(driver.GetAnalogueMaximum(0)) / 1000.0 / driver.GetAnalogueExtent(0);
    s.base_scale = 1.0 / kScaleDivisor;
    s.begin_code = driver.GetAnalogueSweepBegin(0);
    s.low_code = driver.GetAnalogueSweepLow(0);
    s.high_code = driver.GetAnalogueSweepHigh(0);
    s.rest_code = driver.GetAnalogueSweepRest(0);

    read_sample_number_and_channels(s, window.settings);
    read_trigger_event(s, window.settings);
    read_time_interval(s, window.settings);
    compute_record_tick_count(s);
    read_deltas_and_ext_channel(s, window.settings);
    compute_delta_codes(s, driver);
    if (!board_keeps_quiet_time(window)) read_quiet_time(s, window.settings);
    read_step_recording(s, window.settings);
    compute_step_units(s);
    // Asking for no channels tells whether the board times its readings
    // and leaves it taking none until the tick asks.
    s.board_times_readings =
        driver.GetAnalogueTimedReadings(nullptr, 0, nullptr, 0) != kNoTimedReadings;
    window.timed_readings.resize(kTimedReadingsPerCall);
    window.tick.timed_readings_on = false;

    read_driver_ini_path(s, driver);
    read_current_range_key(s, window.settings);
    read_driver_current_range(s, driver);
    derive_y_readout(s);
    // The scroll bars' range follows the zoom, so the view comes once the
    // board's scale is known.
    restore_view(window, read_view_keys(window.settings));
    clear_measurement(window);
    enable_hold_command(window, false);
    controls.set_enabled(Control::IntTimer, true);
}

bool close_query(MainWindow& window)
{
    // Closing in the middle of a save would cut the file short; the save
    // finishes first and the operator closes again.
    if (window.saving) return false;
    if (refuse_while_trigger_waits(window, "終了して")) return false;

    if (window.state.sweep_running != 0) {
        const Answer answer = window.ui.messages.message_box(
            "掃引は継続中です。プログラムを停止しますか？", "掃引中", Buttons::YesNo,
            Icon::Exclamation);
        if (answer != Answer::Yes) return false;
        // The sweep may have ended by itself while the question was open.
        if (window.state.sweep_running != 0) {
            if (series_running(window))
                stop_series(window);
            else
                stop_run(window);
        }
    }
    const bool may_close = query_save_changes(window) == 0;
    // The measurement is saved now, or the operator chose to drop it.
    if (may_close) journal_discard(window);
    return may_close;
}

void shutdown(MainWindow& window)
{
    const bool program_keeps_quiet_time = !board_keeps_quiet_time(window);
    window.driver.CloseAnalogue(0);
    write_settings_keys(window.state, window.settings);
    if (program_keeps_quiet_time) write_quiet_time(window.state, window.settings);
    write_view_keys(view_to_store(window), window.settings);
    // A window destroyed without the close query (the application told to
    // quit) may still hold an unsaved measurement: its journal stays, to be
    // offered at the next start.
    if (window.document.document_modified == kFalse) journal_discard(window);
}

void close_without_asking(MainWindow& window)
{
    MeasurementState& s = window.state;
    AnalogDriver& driver = window.driver;
    // The run ends as the pause command ends it, without the message.
    if (s.sweep_running != 0) {
        s.sweep_running = kFalse;
        s.run_stop_time = window.clock.local_now();
        journal_run_stopped(window);
        set_modified(window);
    }
    // The board may be sweeping for a run still behind its switch-on or
    // switch-off message, or by the toolbar's start/stop button.
    if (s.release_pending != 0 || window.start_stop_toggle != 0 ||
        driver.IsActiveAnalogueSweep(0) != 0) {
        driver.PauseAnalogueSweep(0, 1);
        driver.StopAnalogueSweep(0);
    }
    // The journal holds what was recorded since the last save; a run that
    // ended behind its switch-off message is not marked unsaved yet.
    if (window.journal.is_open()) {
        set_modified(window);
        window.journal.sync();
    }
    shutdown(window);
}

}  // namespace kurvo
