#pragma once

#include <optional>

#include "driver/cell.h"

namespace kurvo {

// A dummy cell: a resistor in parallel with a capacitor, i = V/R + C dV/dt.
class RcCell final : public Cell {
public:
    RcCell(double resistance_ohm, double capacitance_f);

    double step(double potential_v, double dt_s) override;

private:
    double resistance_ohm_;
    double capacitance_f_;
    std::optional<double> previous_v_;
};

}  // namespace kurvo
