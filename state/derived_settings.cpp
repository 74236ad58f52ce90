/*
 * Converts settings in seconds and volts into the timer ticks, input codes and output units the
 * acquisition works in. The compute functions store their results in the state, so they must run
 * again when a setting or the driver's scale changes.
 */
#include "state/derived_settings.h"

#include <algorithm>
#include <cmath>

#include "state/main_window.h"

namespace kurvo {

int16_t record_tick_count_for(float time_interval)
{
    // 0.5 s is 10 ticks of 50 ms; 0.02 s is 0.4, which rounds to 0 and is raised to 1 below.
    double ticks = std::round(static_cast<double>(time_interval) / kTimerIntervalMs * 1000.0);
    if (!std::isfinite(ticks)) ticks = 1.0;
    if (ticks == 0.0) ticks = 1.0;
    return static_cast<int16_t>(std::clamp(ticks, -32768.0, 32767.0));
}

int16_t delta_codes_for(AnalogDriver& driver, int16_t channel, float delta_volts)
{
    // A driver may answer anywhere in the 16-bit range: subtract in 32 bits.
    const int32_t codes = int32_t{driver.ConvertAnalogueBinary(channel, delta_volts)} -
                          int32_t{driver.ConvertAnalogueBinary(channel, 0.0f)};
    // At least 1, so a threshold finer than one code still asks for a change.
    return static_cast<int16_t>(std::clamp<int32_t>(codes, 1, 32767));
}

void compute_record_tick_count(MeasurementState& state)
{
    state.record_tick_count = record_tick_count_for(state.TimeInterval);
}

void compute_delta_codes(MeasurementState& state, AnalogDriver& driver)
{
    state.x_delta_codes = delta_codes_for(driver, state.nInputChannel0, state.xDelta);
    state.y_delta_codes = delta_codes_for(driver, state.nInputChannel1, state.yDelta);
}

void compute_step_units(MeasurementState& state)
{
    constexpr double kUnitsPerCode = 65535.0;
    // A 0.001 V step at 0.0005 V per code is 2 codes, or 131070 units.
    const double units =
        state.volts_per_output_code > 0.0
            ? static_cast<double>(state.StepDelta) / state.volts_per_output_code * kUnitsPerCode
            : 1.0;
    state.step_units = std::isfinite(units) ? std::max(units, 1.0) : 1.0;
}

bool records_by_step(const MeasurementState& state)
{
    return state.StepRecording != 0 && state.board_times_readings;
}

}  // namespace kurvo
