#include "boards/simulated/rc_cell.h"

namespace kurvo {

RcCell::RcCell(double resistance_ohm, double capacitance_f)
    : resistance_ohm_(resistance_ohm), capacitance_f_(capacitance_f)
{
}

double RcCell::advance(double start_v, double end_v, double dt_s)
{
    // Over a linear ramp the mean resistor current is that of the mean
    // potential, and the capacitor carries C dV/dt throughout. Without
    // elapsed time there is no slope to charge with.
    const double charging = dt_s > 0.0 ? capacitance_f_ * (end_v - start_v) / dt_s : 0.0;
    return 0.5 * (start_v + end_v) / resistance_ohm_ + charging;
}

std::complex<double> RcCell::admittance(double omega) const
{
    return {1.0 / resistance_ohm_, omega * capacitance_f_};
}

}  // namespace kurvo
