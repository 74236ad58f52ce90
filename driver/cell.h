#pragma once

namespace kurvo {

// The electrochemical cell behind the simulated board's output: it is fed
// the electrode potential once per time step and answers with the current.
class Cell {
public:
    virtual ~Cell() = default;
    // potential_v: electrode potential now; dt_s: time since the previous
    // step (0 for the first one). Returns the cell current in amperes.
    virtual double step(double potential_v, double dt_s) = 0;
};

}  // namespace kurvo
