#pragma once

#include <cstdint>
#include <filesystem>

#include "base/clock.h"
#include "driver/driver_choice.h"

namespace kurvo {

// The chosen driver library, or the simulated board on the given clock, with
// the given noise seed, when none is chosen or the chosen one cannot be
// used. check_program tries a library before it is loaded
// (driver/library_trial.h), both here and in the simulated board's setup
// dialog.
DriverChoice open_board_driver(const Clock& clock, const std::filesystem::path& config_folder,
                               const std::filesystem::path& check_program,
                               uint64_t noise_seed = 0);

}  // namespace kurvo
