#pragma once

#include <filesystem>

#include "base/clock.h"
#include "driver/driver_choice.h"

namespace kurvo {

// The chosen driver library, or the simulated board on the given clock when
// none is chosen or the chosen one cannot be used.
DriverChoice open_board_driver(const Clock& clock, const std::filesystem::path& config_folder);

}  // namespace kurvo
