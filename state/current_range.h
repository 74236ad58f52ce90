#pragma once

#include <optional>

namespace kurvo {

class AnalogDriver;
struct MeasurementState;

// The current range in use: the driver's for the current channel when it
// tells one, otherwise the operator's; nothing when neither is known, and
// currents then stay in the current channel's volts.
std::optional<double> current_range(const MeasurementState& state);

// The current range of the samples in the store, which the chart's current
// axis and the copy go by: while the document is a data file as it was
// opened, the range that file gives (none for a file without one);
// otherwise the range in use.
std::optional<double> stored_current_range(const MeasurementState& state);

// Asks the driver for its instrument's current range (the optional
// GetAnalogueCurrentRange); no answer, or one outside the usable bounds,
// counts as none.
void read_driver_current_range(MeasurementState& state, AnalogDriver& driver);

}  // namespace kurvo
