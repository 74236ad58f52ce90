#include "app/acquisition.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/current_display.h"
#include "app/run_control.h"
#include "app/run_hold.h"
#include "app/run_journal.h"
#include "app/sample_store.h"
#include "app/series_run.h"
#include "app/trace_drawing.h"
#include "app/trigger.h"
#include "base/number_text.h"
#include "state/derived_settings.h"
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

// The extra codes only with the extra channels on: the arrays keep what
// they held otherwise.
void store_codes(MainWindow& window, int16_t x, int16_t y, int16_t e1, int16_t e2)
{
    MeasurementState& s = window.state;
    if (s.sample_count >= s.sample_capacity && !s.store_full_time) {
        s.store_full_time = window.clock.local_now();
        tell_once(window, store_full_message);
    }
    const auto i = static_cast<std::size_t>(s.sample_count);
    s.x_samples[i] = x;
    s.y_samples[i] = y;
    if (s.WithExtChannel == 1) {
        s.extra1_samples[i] = e1;
        s.extra2_samples[i] = e2;
    }
    // Once the store is full, further samples land in the spare last entry.
    s.sample_count = std::min(s.sample_count + 1, s.sample_capacity);
}

void store_sample(MainWindow& window, int16_t x, int16_t y)
{
    MeasurementState& s = window.state;
    AnalogDriver& driver = window.driver;
    int16_t e1 = 0;
    int16_t e2 = 0;
    if (s.WithExtChannel == 1) {
        e1 = driver.GetAnalogue(s.nInputChannel2);
        e2 = driver.GetAnalogue(s.nInputChannel3);
    }
    store_codes(window, x, y, e1, e2);
    show_free_share(window);
}

void show_readings(MainWindow& window, int16_t x, int16_t y)
{
    const MeasurementState& s = window.state;
    Controls& controls = window.ui.controls;
    controls.set_caption(Control::XText, format_number(volts(s, x), " #0.000"));
    controls.set_caption(Control::YText, y_readout_text(s, y));
}

void release_hold(MainWindow& window)
{
    MeasurementState& s = window.state;
    if (s.release_pending == 0 || s.sweep_running != kTrue) return;
    window.driver.PauseAnalogueSweep(0, 0);
    s.release_pending = 0;
    begin_run_bookkeeping(window.tick);
    begin_quiet_time(window);
}

// A reading is recorded when the output has passed the next step of a grid
// laid from the last turn, so that samples lie one step apart on average
// even when the readings do not come in whole steps; a turn, a cycle's
// first reading and the first reading of all start the grid afresh.
bool stepped(const MeasurementState& s, TickMemory& tick, const TimedReading& r)
{
    const bool turned =
        r.direction != tick.last_reading_direction || r.cycle != tick.last_reading_cycle;
    tick.last_reading_direction = r.direction;
    tick.last_reading_cycle = r.cycle;
    if (!tick.step_output_known || turned) {
        tick.step_output_known = true;
        tick.step_anchor = r.output;
        return true;
    }
    const double moved = static_cast<double>(r.output) - tick.step_anchor;
    const double steps = std::floor(std::abs(moved) / s.step_units);
    if (steps < 1.0) return false;
    tick.step_anchor += std::copysign(steps * s.step_units, moved);
    return true;
}

// The readings the board took since the last tick, in the tick's buffer;
// a few calls at most, so that a board with more waiting hands the rest
// over at the next tick.
int32_t take_timed_readings(MainWindow& window)
{
    const MeasurementState& s = window.state;
    const std::array<int16_t, 4> channels{s.nInputChannel0, s.nInputChannel1, s.nInputChannel2,
                                          s.nInputChannel3};
    const int16_t channel_count = s.WithExtChannel == 1 ? 4 : 2;
    constexpr int kMostCalls = 4;
    const auto room = static_cast<int32_t>(window.timed_readings.size());
    int32_t taken = 0;
    for (int call = 0; call < kMostCalls && taken < room; ++call) {
        const int32_t asked = room - taken;
        const int32_t n = window.driver.GetAnalogueTimedReadings(
            channels.data(), channel_count, window.timed_readings.data() + taken, asked);
        taken += std::clamp(n, 0, asked);
        // Fewer than there was room for: the board has no more.
        if (n < asked) break;
    }
    window.tick.timed_readings_on = true;
    return taken;
}

// Steps 1 to 4 when recording at each potential step: every reading the
// board took since the last tick goes through the decision, and those
// recorded in a run go to the store.
void record_by_step(MainWindow& window)
{
    MeasurementState& s = window.state;
    TickMemory& tick = window.tick;
    const int32_t count = take_timed_readings(window);
    // What the board read before the release belongs to the hold; held by
    // the operator or for the quiet time, the tick reads but records nothing.
    const bool before_release = s.release_pending != 0;
    release_hold(window);
    const bool held = sweep_held(window);
    const bool storing = s.sweep_running == kTrue && !before_release && !held;

    const TimedReading* last_recorded = nullptr;
    for (int32_t k = 0; k < count; ++k) {
        const TimedReading& r = window.timed_readings[static_cast<std::size_t>(k)];
        if (!stepped(s, tick, r)) continue;
        last_recorded = &r;
        if (storing) {
            const int32_t samples_before = s.sample_count;
            const int16_t cycles_before = s.cycle_count;
            const int32_t merged_before = s.merged_cycles;
            show_direction(window, r.direction);
            note_cycle(window, r.cycle);
            store_codes(window, r.codes[0], r.codes[1], r.codes[2], r.codes[3]);
            journal_recorded(window, samples_before, cycles_before, merged_before);
        }
        tick.last_x_code = r.codes[0];
        tick.last_y_code = r.codes[1];
    }
    // The first reading once the run records is recorded whatever the board
    // put out before.
    if (s.sweep_running == kTrue && !storing) tick.step_output_known = false;
    if (last_recorded == nullptr) return;
    // The read-outs once per tick: the operator sees no faster.
    show_readings(window, last_recorded->codes[0], last_recorded->codes[1]);
    if (storing) show_free_share(window);
}

// Steps 1 to 4 when recording by time or by change: one reading a tick.
void record_by_reading(MainWindow& window)
{
    MeasurementState& s = window.state;
    AnalogDriver& driver = window.driver;

    // A board left reading at its tick by step recording stops.
    if (window.tick.timed_readings_on) {
        driver.GetAnalogueTimedReadings(nullptr, 0, nullptr, 0);
        window.tick.timed_readings_on = false;
    }
    const int16_t x = driver.GetAnalogue(s.nInputChannel0);
    const int16_t y = driver.GetAnalogue(s.nInputChannel1);

    release_hold(window);
    // Held by the operator or for the quiet time, the tick reads and shows
    // but records nothing.
    const bool held = sweep_held(window);

    const bool record_now = s.TriggerEvent != 0 ? changed_enough(s, window.tick, x, y)
                                                : time_is_up(s);
    if (record_now) {
        show_readings(window, x, y);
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

    if (records_by_step(s))
        record_by_step(window);
    else
        record_by_reading(window);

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
