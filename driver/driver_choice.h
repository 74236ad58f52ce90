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

// Why the library cannot be the board's driver, or empty when it can: it
// must exist, only the operator or root may be able to change it, and a
// trial load by check_program (driver/library_trial.h) in a process of its
// own must succeed. Nothing of the library runs in this process.
std::string driver_library_problem(const std::filesystem::path& library,
                                   const std::filesystem::path& check_program);

struct DriverChoice {
    std::unique_ptr<AnalogDriver> driver;
    // Why the chosen library is not the one running, for the operator; empty
    // when it runs (or none was chosen).
    std::string problem;
};

// Makes the board that runs when no library is chosen or the chosen one
// cannot be used: the simulated board.
using BuiltInBoard = std::function<std::unique_ptr<AnalogDriver>()>;

// Loads the chosen driver library once driver_library_problem finds
// nothing wrong with it, or the built-in board when none is chosen or the
// chosen one cannot be used.
DriverChoice open_board_driver(const std::filesystem::path& config_folder,
                               const std::filesystem::path& check_program,
                               const BuiltInBoard& built_in);

}  // namespace kurvo
