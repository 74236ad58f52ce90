#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "boards/simulated/cell.h"
#include "boards/simulated/diffusion_cell.h"
#include "boards/simulated/potentiostat.h"

namespace kurvo {

// One value of a cell, in the unit the operator enters it in.
struct CellParameter {
    std::string key;    // INI key in section [Cell]
    std::string label;  // as the setup dialog shows it
    std::string unit;   // empty for a plain number
    double value = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
};

// A kind of cell the simulated board can put behind its output, with the
// instrument ranges that suit it.
struct CellChoice {
    std::string key;    // INI value of [Board] Cell; also kurvo-simulate's --preset
    std::string label;
    std::vector<CellParameter> parameters;
};

// Every cell the board offers, each with its default values: the
// reversible couple (ferrocyanide-like), which is the factory choice, the
// dummy cell (resistor and capacitor), a quasi-reversible and an
// irreversible couple.
std::vector<CellChoice> cell_choices();

// The choice with that key, or null.
const CellChoice* find_cell_choice(const std::vector<CellChoice>& choices, std::string_view key);

// A cell of another kind in place of the configured one: its own default
// values, but the current range and the lock-in amplitude range of the
// configured one, which belong to the instrument, not to the cell.
CellChoice with_ranges_of(const CellChoice& configured, const CellChoice& other);

// The value of a parameter; 0 when the choice has no such key.
double parameter_value(const CellChoice& chosen, std::string_view key);

// The redox couple a choice of one of the couples stands for.
RedoxCouple redox_couple(const CellChoice& chosen);

// The cell a choice with its values stands for, laid out for steps of
// tick_s, and the instrument for it.
std::unique_ptr<Cell> make_cell(const CellChoice& chosen, double tick_s);
Potentiostat make_potentiostat(const CellChoice& chosen);

}  // namespace kurvo
