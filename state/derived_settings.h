#pragma once

#include <cstdint>

namespace kurvo {

class AnalogDriver;
struct MeasurementState;

// TimeInterval in timer ticks, rounded; exactly 0 becomes 1, negative stays
// negative. Clamped to the 16-bit range.
int16_t record_tick_count_for(float time_interval);

// Codes between 0 V and the threshold on a channel; 0 or less becomes 1.
int16_t delta_codes_for(AnalogDriver& driver, int16_t channel, float delta_volts);

// record_tick_count, x_delta_codes and y_delta_codes from the settings.
void compute_record_tick_count(MeasurementState& state);
void compute_delta_codes(MeasurementState& state, AnalogDriver& driver);

// step_units from StepDelta and the driver scale; a step of 0 or less
// becomes the smallest step the board's output can make.
void compute_step_units(MeasurementState& state);

// Whether the tick records at each potential step: asked for, and the
// board can time its readings.
bool records_by_step(const MeasurementState& state);

}  // namespace kurvo
