#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "formats/sample_limits.h"
#include "state/opened_file.h"
#include "state/view_record.h"

namespace kurvo {

constexpr int16_t kTrue = -1;
constexpr int16_t kFalse = 0;

// The one program-wide record of the measurement. Every part of the program
// reads and writes its fields directly.
struct MeasurementState {
    // Settings, persisted in the settings file.
    int16_t SampleNumber = 0;
    int16_t nInputChannel0 = 0;
    int16_t nInputChannel1 = 1;
    int16_t nInputChannel2 = 2;
    int16_t nInputChannel3 = 3;
    int16_t nOutputChannel0 = 0;
    int16_t TriggerEvent = kTrue;  // true: record on change, false: at fixed intervals
    float TimeInterval = 1.0f;     // seconds
    float xDelta = 0.01f;          // volts
    float yDelta = 0.01f;          // volts
    int16_t WithExtChannel = 0;
    // Seconds; kept here only for a board that keeps no quiet time itself.
    float QuietTime = 0.0f;
    // True: record at each potential step, from the board's own readings;
    // a board that cannot time its readings records by TriggerEvent instead.
    int16_t StepRecording = kFalse;
    float StepDelta = 0.001f;      // volts

    // Derived from the settings.
    int16_t record_tick_count = 20;
    int16_t x_delta_codes = 1;
    int16_t y_delta_codes = 1;
    double step_units = 1.0;       // StepDelta in 1/65535 of an output code

    // What the board can do, asked once at startup.
    bool board_times_readings = false;

    // Driver scale, set once at startup.
    int16_t zero_code = 0;
    double volts_per_output_code = 0.0;
    double base_scale = 0.0;

    // Sweep potentials mirrored from the driver (output codes).
    int16_t rest_code = 0;
    int16_t begin_code = 0;
    int16_t low_code = 0;
    int16_t high_code = 0;

    // Run state.
    int16_t sweep_running = kFalse;
    int16_t release_pending = 0;
    int16_t time_tick_counter = 0;
    std::optional<DateTime> run_start_time;
    std::optional<DateTime> run_stop_time;
    std::string run_start_text;
    std::string channel_text;
    std::string trigger_directory;
    int16_t trigger_file_counter = 0;

    // A run held by the operator (保持) or for the quiet time before the
    // sweep: the board's output stands still and nothing is recorded.
    bool run_held = false;
    std::chrono::microseconds held_since{0};
    std::optional<std::chrono::microseconds> quiet_left;  // while the quiet time runs
    std::chrono::microseconds quiet_counted_at{0};        // counted up to this moment
    std::string hold_text;  // what the status bar shows of it; empty when nothing

    // The method file last read or saved, and the method as it said it, so
    // that a data file names it only while the settings are still that method.
    std::string method_file;
    std::string method_text;

    // Sample store: arrays of sample_capacity + 1 and cycle_capacity + 1
    // entries, created once at startup; the last entry of each is a spare slot.
    int32_t sample_capacity = kDefaultSampleCapacity;
    std::vector<int16_t> x_samples;
    std::vector<int16_t> y_samples;
    std::vector<int16_t> extra1_samples;
    std::vector<int16_t> extra2_samples;
    int32_t sample_count = 0;
    int16_t cycle_capacity = 512;
    std::vector<int32_t> cycle_starts;
    int16_t cycle_count = 0;
    int32_t plotted_index = 0;
    OpenedFile opened;  // what a data file that was opened gave the store
    // What the runs lost to a full store: when a recorded reading first
    // found no room, and how many cycles went into the last entry of a full
    // cycle table.
    std::optional<DateTime> store_full_time;
    int32_t merged_cycles = 0;

    // Further shared fields.
    float standby_potential_v = 0.0f;
    std::string operator_name;
    std::string sample_name;
    std::string comment_text;
    std::string ini_file_path;  // the driver's own settings file

    // The instrument's current range in amperes per volt of the current
    // channel: as the operator set it (persisted, in µA/V; 0: not known) and
    // as the driver tells it (0: it cannot tell), which comes first
    // (current_range.h).
    double CurrentRange = 0.0;
    double driver_current_range = 0.0;
    // Derived from the range in use: the Y read-out shows the reading's
    // volts times y_readout_factor in y_readout_pattern.
    double y_readout_factor = 1.0;
    std::string y_readout_pattern = " #0.000";

    ViewRecord view;
    // No view was stored: the first layout with a usable plot shows the
    // sweep window (view_fit.h).
    bool fit_on_first_layout = false;
};

}  // namespace kurvo
