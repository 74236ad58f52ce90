// The kinetic share of a sweep's forward peak: its two limits, and the
// simulated cell's own peaks in between.

#include "analysis/quasi_reversible_peak.h"

#include <cmath>

#include <gtest/gtest.h>

#include "analysis/electrochemistry.h"
#include "boards/simulated/diffusion_cell.h"

namespace kurvo {
namespace {

TEST(QuasiReversiblePeak, GoesFromTheReversibleToTheIrreversiblePeak)
{
    EXPECT_NEAR(quasi_reversible_peak_ratio(1e4, 0.5), 1, 1e-3);
    // The irreversible peak, 0.4958 n F A C √((1 − α) n F v D / RT).
    for (double alpha : {0.3, 0.5, 0.7}) {
        SCOPED_TRACE(alpha);
        EXPECT_NEAR(quasi_reversible_peak_ratio(1e-4, alpha),
                    0.4958 * std::sqrt(1 - alpha) / kRandlesSevcik, 2e-3);
    }
    double before = 1.001;
    for (double lambda = 100; lambda > 1e-3; lambda /= 2) {
        SCOPED_TRACE(lambda);
        const double ratio = quasi_reversible_peak_ratio(lambda, 0.5);
        EXPECT_LT(ratio, before);
        before = ratio;
    }
}

// The highest current of the simulated cell's sweep from far below E°, with
// equal diffusion coefficients and neither double layer nor resistance.
double cell_peak(double rate_constant, double rate)
{
    RedoxCouple couple;
    couple.rate_constant_cm_s = rate_constant;
    couple.diffusion_o_cm2_s = couple.diffusion_r_cm2_s;
    couple.double_layer_f = 0;
    couple.resistance_ohm = 0;
    constexpr double step = 0.00025;
    const double dt = step / rate;
    DiffusionCell cell(couple, dt);
    double highest = 0;
    for (double e = -0.5; e < 1.2; e += step)
        highest = std::max(highest, cell.advance(e, e + step, dt));
    return highest;
}

TEST(QuasiReversiblePeak, FollowsTheSimulatedCellsPeaks)
{
    constexpr double rate = 0.1;
    const RedoxCouple couple;
    const double root = std::sqrt(couple.diffusion_r_cm2_s * rate /
                                  volts_per_thermal_unit(couple.temperature_k));
    const double reversible = cell_peak(1e3, rate);
    for (double lambda : {10.0, 3.0, 1.0, 0.3, 0.1}) {
        SCOPED_TRACE(lambda);
        const double ratio = cell_peak(lambda * root, rate) / reversible;
        EXPECT_NEAR(quasi_reversible_peak_ratio(lambda, couple.transfer_coefficient), ratio,
                    3e-3 * ratio);
    }
}

}  // namespace
}  // namespace kurvo
