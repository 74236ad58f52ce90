#pragma once

#include "boards/simulated/cell.h"

namespace kurvo {

// A dummy cell: a resistor in parallel with a capacitor, i = V/R + C dV/dt.
class RcCell final : public Cell {
public:
    RcCell(double resistance_ohm, double capacitance_f);

    double advance(double start_v, double end_v, double dt_s) override;
    std::complex<double> admittance(double omega) const override;

private:
    double resistance_ohm_;
    double capacitance_f_;
};

}  // namespace kurvo
