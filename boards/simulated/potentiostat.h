#pragma once

#include "boards/simulated/cell.h"

namespace kurvo {

// The instrument between the board and the cell. The current follower puts
// out the cell current on a current range (amperes per volt of output); a
// lock-in amplifier superimposes a small sine on the potential and puts out
// the amplitude of the resulting AC current on its own range, and its phase
// against the applied sine at 10 mV per degree (capacitive: +90 degrees).
class Potentiostat {
public:
    static constexpr double kAcAmplitudeV = 0.010;
    static constexpr double kAcFrequencyHz = 20.0;
    static constexpr double kVoltsPerDegree = 0.010;

    Potentiostat(double current_range_a_per_v, double ac_range_a_per_v);

    double current_output_v(double current_a) const;
    double amplitude_output_v(const Cell& cell) const;
    double phase_output_v(const Cell& cell) const;

private:
    double current_range_a_per_v_;
    double ac_range_a_per_v_;
};

}  // namespace kurvo
