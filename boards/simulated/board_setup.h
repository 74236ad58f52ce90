#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "boards/simulated/cell_choices.h"
#include "boards/simulated/converter.h"
#include "boards/simulated/sweep_generator.h"

namespace kurvo {

// What the simulated board's setup dialog sets, kept in the board's INI
// file (section [Board], the cell's values in section [Cell]).
struct BoardSetup {
    int16_t device_type = 1;  // 0: no board configured
    Converter converter;      // 12 bits, -5 V .. +5 V
    int tick_us = 1000;
    int noise_codes = 1;      // readings stray by up to this many codes
    CellChoice cell = cell_choices().front();
};

constexpr std::array<int, 3> kResolutionChoices{10, 12, 14};
constexpr std::array<int, 3> kRangeChoicesMv{2500, 5000, 10000};
constexpr int kShortestTickUs = 100;
constexpr int kLongestTickUs = 10000;
constexpr int kMostNoiseCodes = 20;

// Values missing from the file, or beyond what the board can do, read as
// the factory setup.
BoardSetup read_board_setup(const std::filesystem::path& ini_file);
bool write_board_setup(const std::filesystem::path& ini_file, const BoardSetup& setup);

// The sweep program in section [Sweep], potentials in volts and the rate in
// volts per second, so that it means the same sweep after the converter or
// the tick was changed, the quiet time in seconds. Missing keys read as the
// given defaults.
SweepSettings read_sweep_settings(const std::filesystem::path& ini_file, const BoardSetup& setup,
                                  const SweepSettings& defaults);
bool write_sweep_settings(const std::filesystem::path& ini_file, const BoardSetup& setup,
                          const SweepSettings& settings);

// One value of the cell in section [Cell].
bool write_cell_parameter(const std::filesystem::path& ini_file, const CellParameter& parameter);

// The factory sweep for a setup: 0 V standby, begin and end; -1 V .. +1 V
// at 0.2 V/s; 3 cycles, rising first.
SweepSettings factory_sweep(const BoardSetup& setup);

// One line that names the converter, the tick and the cell.
std::string describe(const BoardSetup& setup);

}  // namespace kurvo
