#include "boards/simulated/potentiostat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "boards/simulated/rc_cell.h"

namespace kurvo {
namespace {

TEST(PotentiostatTest, CurrentOutputIsCurrentOverTheRange)
{
    const Potentiostat instrument(100.0e-6, 1.0e-6);
    const struct {
        double current_a;
        double output_v;
    } cases[] = {{0.0, 0.0}, {100.0e-6, 1.0}, {-250.0e-6, -2.5}, {1.0e-9, 1.0e-5}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(instrument.current_output_v(c.current_a), c.output_v) << c.current_a;
    }
    // A range of 0 from a bad INI value still gives a finite output.
    EXPECT_TRUE(std::isfinite(Potentiostat(0.0, -1.0).current_output_v(1.0e-3)));
}

// The lock-in's outputs for a known admittance: 1 kOhm parallel to 8 uF at
// 20 Hz, where the two branches carry the same current: 45 degrees.
TEST(PotentiostatTest, LockInGivesAmplitudeAndPhaseOfTheAcCurrent)
{
    const double omega = 2.0 * std::numbers::pi * Potentiostat::kAcFrequencyHz;
    const RcCell cell(1.0e3, 1.0e-3 / omega);
    const Potentiostat instrument(100.0e-6, 10.0e-6);
    const double ac_current = Potentiostat::kAcAmplitudeV * std::sqrt(2.0) / 1.0e3;
    EXPECT_NEAR(instrument.amplitude_output_v(cell), ac_current / 10.0e-6, 1e-12);
    EXPECT_NEAR(instrument.phase_output_v(cell), 45.0 * Potentiostat::kVoltsPerDegree, 1e-12);
}

}  // namespace
}  // namespace kurvo
