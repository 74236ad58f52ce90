#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kurvo {

// What kurvo-simulate was asked for. Anything not given keeps the value the
// program would start with from the same configuration folder.
struct SimulateOptions {
    std::optional<std::string> preset;
    std::optional<double> standby_v;
    std::optional<double> begin_v;
    std::optional<double> end_v;
    std::optional<double> low_v;
    std::optional<double> high_v;
    std::optional<double> rate_v_per_s;
    std::optional<int> cycles;
    std::optional<bool> falling_first;
    std::optional<double> quiet_s;
    std::optional<double> interval_s;  // record at fixed intervals
    std::optional<double> x_delta_v;   // record on change (with y_delta_v)
    std::optional<double> y_delta_v;
    std::optional<double> step_v;      // record at each potential step
    std::optional<int> capacity;       // samples the store holds
    std::optional<bool> extra_channels;
    // The board's noise seed; the command draws one from its clock when
    // none is given, a run without one has seed 0.
    std::optional<uint64_t> seed;
    std::optional<std::string> method_file;  // read first; the other options change it
    // A series: one run per rate, each saved in output_dir as
    // output_stem_RATEVs.esv, output naming the stem.
    std::vector<double> rates;
    std::optional<std::string> output_dir;
    std::string output;
    bool help = false;
};

// The --help text.
std::string simulate_help();

// Reads the arguments after the program name. Returns a message for the
// user when they cannot be used, empty when they can.
std::string parse_simulate_options(const std::vector<std::string>& args, SimulateOptions& options);

struct SimulateResult {
    std::string error;  // empty when the file was written
    int samples = 0;
    int cycles = 0;
    // What the command says on standard error beside a file it wrote.
    std::vector<std::string> warnings;
    // The error is about an option the configured board cannot take.
    bool bad_option = false;
    double seconds = 0;  // of simulated time the run took
};

// The fastest rate the board configured in config_folder sweeps, nothing
// when it reports no tick.
std::optional<double> configured_rate_limit(const std::filesystem::path& config_folder);

// Starts the program's logic without a window on the simulated board, with
// its settings from config_folder, reads the method file, applies the other
// options as the settings dialogs would, runs one whole sweep through the
// acquisition tick on simulated time starting at the local time start, and saves it with Save
// As under options.output. The program's settings file is not written. A
// rate the board cannot sweep is refused before the run (bad_option).
SimulateResult run_simulation(const SimulateOptions& options,
                              const std::filesystem::path& config_folder, std::time_t start);

}  // namespace kurvo
