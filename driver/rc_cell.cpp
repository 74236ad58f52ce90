#include "driver/rc_cell.h"

namespace kurvo {

RcCell::RcCell(double resistance_ohm, double capacitance_f)
    : resistance_ohm_(resistance_ohm), capacitance_f_(capacitance_f)
{
}

double RcCell::step(double potential_v, double dt_s)
{
    // Without a previous potential or elapsed time the slope is unknown;
    // the capacitor then carries no current rather than an infinite one.
    double charging = 0.0;
    if (previous_v_ && dt_s > 0.0) {
        charging = capacitance_f_ * (potential_v - *previous_v_) / dt_s;
    }
    previous_v_ = potential_v;
    return potential_v / resistance_ohm_ + charging;
}

}  // namespace kurvo
