#pragma once

#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/peak_finder.h"

namespace kurvo::testing {

// A one-electron couple at a planar electrode under semi-infinite diffusion,
// only the reduced form in the solution at first, swept LOW → HIGH → LOW.
// The current follows from the semi-integral of the current, which equals
// the concentration of the oxidised form at the surface; the electrode
// kinetics are Butler–Volmer. Currents are in units of nFA·√D·C* (A/√s),
// times `scale`.
struct CoupleSweep {
    double low_v = -0.3;
    double high_v = 0.3;
    double formal_v = 0.0;
    double rate_v_per_s = 0.1;
    double step_v = 0.0005;  // potential step between samples
    // Standard rate constant over √D in 1/√s; large for a reversible couple.
    double kinetics = 1e6;
    double alpha = 0.5;
    int cycles = 1;
    // Charging current C·v in the current's units: + while rising, − while falling.
    double charging = 0.0;
    double scale = 1.0;
    double temperature_k = 298.15;
};

inline std::vector<CurvePoint> simulate(const CoupleSweep& c)
{
    const double f = 96485.33212 / (8.314462618 * c.temperature_k);
    const double h = c.step_v / c.rate_v_per_s;
    const auto per_leg = static_cast<int>(std::lround((c.high_v - c.low_v) / c.step_v));
    std::vector<double> potentials;
    for (int cycle = 0; cycle < c.cycles; ++cycle) {
        for (int k = cycle == 0 ? 0 : 1; k <= per_leg; ++k)
            potentials.push_back(c.low_v + k * c.step_v);
        for (int k = 1; k <= per_leg; ++k) potentials.push_back(c.high_v - k * c.step_v);
    }
    std::vector<double> current(potentials.size(), 0.0);
    std::vector<CurvePoint> points;
    // The semi-integral of a current held constant over each step:
    // weight · (i_k + Σ i_j (√(k−j+1) − √(k−j))).
    const double weight = 2 * std::sqrt(h / std::numbers::pi);
    for (std::size_t k = 1; k < potentials.size(); ++k) {
        double history = 0;
        for (std::size_t j = 1; j < k; ++j)
            history += current[j] * (std::sqrt(static_cast<double>(k - j + 1)) -
                                     std::sqrt(static_cast<double>(k - j)));
        const double eta = potentials[k] - c.formal_v;
        const double forward = std::exp((1 - c.alpha) * f * eta);
        const double backward = std::exp(-c.alpha * f * eta);
        const double kappa = c.kinetics;
        current[k] = (kappa * forward - kappa * (forward + backward) * weight * history) /
                     (1 + kappa * (forward + backward) * weight);
    }
    for (std::size_t k = 0; k < potentials.size(); ++k) {
        const bool rising = k + 1 < potentials.size() ? potentials[k + 1] > potentials[k]
                                                      : potentials[k] > potentials[k - 1];
        const double charging = rising ? c.charging : -c.charging;
        points.push_back({potentials[k], c.scale * (current[k] + charging)});
    }
    return points;
}

// Rounds potentials and currents to a converter's steps.
inline std::vector<CurvePoint> quantised(std::vector<CurvePoint> points, double e_step,
                                         double i_step)
{
    for (CurvePoint& p : points) {
        p.e = std::round(p.e / e_step) * e_step;
        p.i = std::round(p.i / i_step) * i_step;
    }
    return points;
}

}  // namespace kurvo::testing
