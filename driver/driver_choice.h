#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "driver/analog_driver.h"
#include "driver/clock.h"

namespace kurvo {

// The board driver library to load: $KURVO_DRIVER when set, else the
// "Library" key of section [Driver] in the board's analog.ini. Empty means
// the built-in simulated board.
std::filesystem::path chosen_driver_library(const std::filesystem::path& config_folder);

struct DriverChoice {
    std::unique_ptr<AnalogDriver> driver;
    // Why the chosen library is not the one running, for the operator; empty
    // when it runs (or none was chosen).
    std::string problem;
};

// Loads the chosen driver library, or the simulated board when none is
// chosen or the chosen one cannot be used.
DriverChoice open_board_driver(const Clock& clock, const std::filesystem::path& config_folder);

}  // namespace kurvo
