#include "boards/simulated/potentiostat.h"

#include <cmath>
#include <numbers>

namespace kurvo {

namespace {

constexpr double kOmega = 2.0 * std::numbers::pi * Potentiostat::kAcFrequencyHz;

// A range of 0 or less (a bad INI value) reads as the most sensitive one
// that still keeps the arithmetic finite.
double usable_range(double range) { return range > 0.0 ? range : 1.0e-12; }

}  // namespace

Potentiostat::Potentiostat(double current_range_a_per_v, double ac_range_a_per_v)
    : current_range_a_per_v_(usable_range(current_range_a_per_v)),
      ac_range_a_per_v_(usable_range(ac_range_a_per_v))
{
}

double Potentiostat::current_output_v(double current_a) const
{
    return current_a / current_range_a_per_v_;
}

double Potentiostat::amplitude_output_v(const Cell& cell) const
{
    return kAcAmplitudeV * std::abs(cell.admittance(kOmega)) / ac_range_a_per_v_;
}

double Potentiostat::phase_output_v(const Cell& cell) const
{
    const double degrees = std::arg(cell.admittance(kOmega)) * 180.0 / std::numbers::pi;
    return degrees * kVoltsPerDegree;
}

}  // namespace kurvo
