#pragma once

#include <optional>

namespace kurvo {

class Settings;
struct MeasurementState;

// The keys of the main window. Reading never fails: a key that is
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

// Writes "SampleNumber" alone: it is kept as soon as it changes, so that a
// crash cannot make the program propose a number it has used.
void write_sample_number(const MeasurementState& state, const Settings& settings);

// Recording by potential step and its step; written with the others once
// they differ from their defaults or the file holds them.
void read_step_recording(MeasurementState& state, const Settings& settings);

// The store's size, read once before the store is made; only read, never
// written: it is set by editing the settings file.
void read_sample_capacity(MeasurementState& state, const Settings& settings);

// Writes the keys in the order of shutdown, the eleven and then
// "CurrentRange".
void write_settings_keys(const MeasurementState& state, const Settings& settings);

// "CurrentRange": the operator's current range, kept in microamperes per
// volt like the board's own; a missing, non-positive or absurd value reads
// as not known (0).
void read_current_range_key(MeasurementState& state, const Settings& settings);

// Where the chart was when the program last ended: the zoom steps and the
// scroll bar values.
struct StoredView {
    int zoom_x = 0;
    int zoom_y = 0;
    int scroll_x = 0;
    int scroll_y = 0;
};

// "ZoomX", "ZoomY", "ScrollX", "ScrollY"; nothing unless all four hold a
// number. The values are as stored: the view clamps them.
std::optional<StoredView> read_view_keys(const Settings& settings);
void write_view_keys(const StoredView& view, const Settings& settings);

}  // namespace kurvo
