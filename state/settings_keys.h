#pragma once

namespace kurvo {

class Settings;
struct MeasurementState;

// The eleven keys of the main window. Reading never fails: a key that is
// missing or holds a value the field cannot take falls back as documented
// beside each key in settings_keys.cpp.
void read_sample_number_and_channels(MeasurementState& state, const Settings& settings);
void read_trigger_event(MeasurementState& state, const Settings& settings);
void read_time_interval(MeasurementState& state, const Settings& settings);
void read_deltas_and_ext_channel(MeasurementState& state, const Settings& settings);

// QuietTime, the quiet time in seconds, kept in the settings file only for a
// board that keeps none itself.
void read_quiet_time(MeasurementState& state, const Settings& settings);
void write_quiet_time(const MeasurementState& state, const Settings& settings);

// Writes the keys in the order of shutdown.
void write_settings_keys(const MeasurementState& state, const Settings& settings);

}  // namespace kurvo
