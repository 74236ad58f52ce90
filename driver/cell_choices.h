#pragma once

#include <memory>
#include <string>
#include <vector>

#include "driver/cell.h"

namespace kurvo {

// One value of a cell, in the unit the operator enters it in.
struct CellParameter {
    std::string key;    // INI key in section [Cell]
    std::string label;  // as the setup dialog shows it
    std::string unit;
    double value = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
};

// A kind of cell the simulated board can put behind its output.
struct CellChoice {
    std::string key;    // INI value of [Board] Cell
    std::string label;
    std::vector<CellParameter> parameters;
};

// Every cell the board offers, each with its default values; the first is
// the factory choice.
std::vector<CellChoice> cell_choices();

// The cell a choice with its values stands for.
std::unique_ptr<Cell> make_cell(const CellChoice& chosen);

}  // namespace kurvo
