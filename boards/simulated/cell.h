#pragma once

#include <complex>

namespace kurvo {

// The electrochemical cell behind the simulated board's output. The board
// drives it tick by tick with the potential its output stage put out and
// reads back the current.
class Cell {
public:
    virtual ~Cell() = default;
    // Moves the cell on by dt_s from where the previous call left it, while
    // the applied potential went linearly from start_v to end_v. Returns
    // the mean current over that time in amperes, oxidation positive: what
    // a converter behind a filter of one tick reads.
    virtual double advance(double start_v, double end_v, double dt_s) = 0;
    // Small-signal admittance in siemens at the present state, for a
    // superimposed signal of angular frequency omega (rad/s).
    virtual std::complex<double> admittance(double omega) const = 0;
};

}  // namespace kurvo
