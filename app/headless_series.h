#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/headless_run.h"

namespace kurvo {

struct SeriesSimulateResult {
    std::string error;  // empty when every file was written
    std::vector<std::string> warnings;
    bool bad_option = false;  // a rate the configured board cannot sweep
    std::vector<std::filesystem::path> written;  // in the order of the rates
};

// kurvo-simulate --rates: run_simulation once per rate of options.rates,
// each from the solution at rest, one after the other on simulated time,
// each saved in options.output_dir as options.output + "_0.100Vs.esv".
// Nothing is written when a rate is beyond the board or one of the names is
// taken already; a run that fails ends the series, the files before it stay.
SeriesSimulateResult run_simulation_series(const SimulateOptions& options,
                                           const std::filesystem::path& config_folder,
                                           std::time_t start);

}  // namespace kurvo
