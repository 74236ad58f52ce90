#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "driver/analog_driver.h"

namespace kurvo {

// $KURVO_DRIVER, empty when it is not set.
std::string driver_library_from_environment();

// The "Library" key of section [Driver] in a board INI file: the driver
// library chosen in the board's setup dialog. Empty means the built-in
// simulated board.
std::filesystem::path stored_driver_library(const std::filesystem::path& ini_file);
bool store_driver_library(const std::filesystem::path& ini_file,
                          const std::filesystem::path& library);

// The board driver library to load: $KURVO_DRIVER when set, else the one
// stored in the board's analog.ini in config_folder.
std::filesystem::path chosen_driver_library(const std::filesystem::path& config_folder);

struct DriverChoice {
    std::unique_ptr<AnalogDriver> driver;
    // Why the chosen library is not the one running, for the operator; empty
    // when it runs (or none was chosen).
    std::string problem;
};

// Makes the board that runs when no library is chosen or the chosen one
// cannot be used: the simulated board.
using BuiltInBoard = std::function<std::unique_ptr<AnalogDriver>()>;

// Loads the chosen driver library, or the built-in board when none is
// chosen or the chosen one cannot be used.
DriverChoice open_board_driver(const std::filesystem::path& config_folder,
                               const BuiltInBoard& built_in);

}  // namespace kurvo
