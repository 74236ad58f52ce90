#include "app/acquisition.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/current_display.h"
#include "app/plot_view.h"
#include "app/run_control.h"
#include "app/run_hold.h"
#include "app/run_journal.h"
#include "app/sample_store.h"
#include "app/series_run.h"
#include "app/trigger.h"
#include "base/number_text.h"
#include "state/main_window.h"

namespace kurvo {
namespace {

bool changed_enough(const MeasurementState& s, const TickMemory& tick, int16_t x, int16_t y)
{
    // A jump across the whole code range does not fit 16 bits.
    const int32_t dx = std::abs(int32_t{x} - int32_t{tick.last_x_code});
    const int32_t dy = std::abs(int32_t{y} - int32_t{tick.last_y_code});
    // The thresholds are derived as at least 1; held there so that a
    // threshold set otherwise cannot divide by zero.
    const double d = static_cast<double>(dx) / std::max<int>(1, s.x_delta_codes) +
                     static_cast<double>(dy) / std::max<int>(1, s.y_delta_codes);
    return d >= 2.0;
}

bool time_is_up(MeasurementState& s)
{
    const bool now = s.time_tick_counter == 0;
    // A tick count of 1 or less records on every tick; the counter then
    // stays 0 instead of taking a modulo by zero or by a negative count.
    const int32_t period = s.record_tick_count;
    s.time_tick_counter =
        period <= 1 ? int16_t{0}
                    : static_cast<int16_t>((int32_t{s.time_tick_counter} + 1) % period);
    return now;
}

double volts(const MeasurementState& s, int16_t code)
{
    return (static_cast<double>(code) - s.zero_code) * s.volts_per_output_code;
}

// Each run starts its direction and cycle bookkeeping afresh. Carried over
// from the run before, a run whose first cycle number equalled the last one
// seen got no cycle start (its data file had no cycle line), and a first
// direction equal to the last one seen (rising, at startup) lit neither
// indicator. Cycle number 0 still means "no cycle yet", so a driver that
// reports 0 just after the release adds no empty cycle.
void begin_run_bookkeeping(TickMemory& tick)
{
    tick.last_direction = 0;
    tick.last_sweep_count = 0;
    tick.direction_shown = false;
}

void show_direction(MainWindow& window, int16_t dir)
{
    TickMemory& tick = window.tick;
    if (tick.direction_shown && dir == tick.last_direction) return;
    tick.last_direction = dir;
    tick.direction_shown = true;
    Controls& controls = window.ui.controls;
    if (dir != 0) {
        controls.set_value(Control::Option3DUp, 0);
        controls.set_value(Control::Option3DDown, -1);
    } else {
        controls.set_value(Control::Option3DUp, -1);
        controls.set_value(Control::Option3DDown, 0);
    }
}

// Told from the message loop once the tick has returned, so that the ticks
// go on while the message is open, and the run goes on too; the journal
// learns of it first.
void tell_once(MainWindow& window, std::string (*message)(const MeasurementState&))
{
    window.ui.events.post([&window, message] {
        journal_store_limits(window);
        window.ui.messages.message_box(message(window.state), window.document.app_title,
                                       Buttons::Ok, Icon::Exclamation);
    });
}

void note_cycle(MainWindow& window, int16_t n)
{
    MeasurementState& s = window.state;
    TickMemory& tick = window.tick;
    if (n == tick.last_sweep_count) return;
    tick.last_sweep_count = n;
    window.ui.controls.set_caption(Control::Panel3DTimes, number_text(static_cast<long>(n)));
    // A cycle that finds the table full is recorded as part of the last
    // one; once the store is full too, it is lost with its readings.
    if (s.cycle_count >= s.cycle_capacity && s.sample_count < s.sample_capacity &&
        ++s.merged_cycles == 1)
        tell_once(window, cycle_table_full_message);
    s.cycle_starts[static_cast<std::size_t>(s.cycle_count)] = s.sample_count;
    // Once the table is full, further starts land in the spare last entry.
    s.cycle_count = static_cast<int16_t>(std::min<int32_t>(s.cycle_count + 1, s.cycle_capacity));
}

void store_sample(MainWindow& window, int16_t x, int16_t y)
{
    MeasurementState& s = window.state;
    AnalogDriver& driver = window.driver;
    if (s.sample_count >= s.sample_capacity && !s.store_full_time) {
        s.store_full_time = window.clock.local_now();
        tell_once(window, store_full_message);
    }
    const auto i = static_cast<std::size_t>(s.sample_count);
    s.x_samples[i] = x;
    s.y_samples[i] = y;
    if (s.WithExtChannel == 1) {
        const int16_t e1 = driver.GetAnalogue(s.nInputChannel2);
        const int16_t e2 = driver.GetAnalogue(s.nInputChannel3);
        s.extra1_samples[i] = e1;
        s.extra2_samples[i] = e2;
    }
    // Once the store is full, further samples land in the spare last entry.
    s.sample_count = std::min(s.sample_count + 1, s.sample_capacity);
    show_free_share(window);
}

// Checked again when the queued stop runs: the operator may have ended the
// run meanwhile, or a later tick may have queued the same stop.
void end_finished_sweep(MainWindow& window)
{
    if (window.state.sweep_running == 0 || window.driver.IsActiveAnalogueSweep(0) != 0) return;
    if (series_running(window))
        series_sweep_ended(window);
    else
        stop_run(window);
}

}  // namespace

void acquisition_tick(MainWindow& window)
{
    MeasurementState& s = window.state;
    AnalogDriver& driver = window.driver;
    Controls& controls = window.ui.controls;

    const int16_t x = driver.GetAnalogue(s.nInputChannel0);
    const int16_t y = driver.GetAnalogue(s.nInputChannel1);

    if (s.release_pending != 0 && s.sweep_running == kTrue) {
        driver.PauseAnalogueSweep(0, 0);
        s.release_pending = 0;
        begin_run_bookkeeping(window.tick);
        begin_quiet_time(window);
    }
    // Held by the operator or for the quiet time, the tick reads and shows
    // but records nothing.
    const bool held = sweep_held(window);

    const bool record_now = s.TriggerEvent != 0 ? changed_enough(s, window.tick, x, y)
                                                : time_is_up(s);
    if (record_now) {
        controls.set_caption(Control::XText, format_number(volts(s, x), " #0.000"));
        controls.set_caption(Control::YText, y_readout_text(s, y));
        if (s.sweep_running == kTrue && !held) {
            const int32_t samples_before = s.sample_count;
            const int16_t cycles_before = s.cycle_count;
            const int32_t merged_before = s.merged_cycles;
            show_direction(window, driver.GetAnalogueSweepCurrentDir(0));
            note_cycle(window, driver.GetAnalogueSweepCurrentTimes(0));
            store_sample(window, x, y);
            journal_recorded(window, samples_before, cycles_before, merged_before);
        }
        window.tick.last_x_code = x;
        window.tick.last_y_code = y;
    }

    draw_new_samples(window);
    journal_tick(window);
    advance_trigger(window);

    // Stopped from the message loop once this tick has returned: the timer
    // is not delivered again while its own handler runs, and the ticks must
    // go on while the switch-off message is open.
    if (driver.IsActiveAnalogueSweep(0) == 0 && s.sweep_running != 0)
        window.ui.events.post([&window] { end_finished_sweep(window); });
}

}  // namespace kurvo
