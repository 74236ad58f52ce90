#pragma once

#include <cstdint>
#include <string>

namespace kurvo {

struct MainWindow;
struct MeasurementState;

// The Y read-out's form: the volts as " #0.000" without a range; with one,
// the current in the range's unit with the decimals one converter code
// needs (" #0.0 µA" for 100 µA/V on 12 bits over ±5 V).
void derive_y_readout(MeasurementState& state);

// The Y read-out's text for a reading.
std::string y_readout_text(const MeasurementState& state, int16_t code);

// Asks the driver for the current channel's range again and lets the
// read-out and the chart's labels follow: after start and after the
// channel assignment dialog.
void current_range_changed(MainWindow& window);

}  // namespace kurvo
