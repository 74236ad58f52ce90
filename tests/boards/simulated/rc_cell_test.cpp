/*
 * Checks the parallel resistor and capacitor cell against hand-worked values, in time through
 * advance and in frequency through admittance.
 */
#include "boards/simulated/rc_cell.h"

#include <gtest/gtest.h>

namespace kurvo {
namespace {

// 1 kOhm parallel to 1 mF, driven with linear ramps.
TEST(RcCellTest, MeanCurrentIsResistivePlusCharging)
{
    // The falling row: a mean of 0.5 V over 1 kOhm gives 0.5 mA, and 1 mF at -2 V/s gives -2 mA.
    const struct {
        const char* what;
        double start_v;
        double end_v;
        double dt_s;
        double current_a;
    } steps[] = {
        {"constant potential", 0.5, 0.5, 0.1, 0.5e-3},
        {"rising 1 V/s: the mean potential drives the resistor", 0.5, 0.6, 0.1,
         0.55e-3 + 1.0e-3},
        {"falling 2 V/s", 0.6, 0.4, 0.1, 0.5e-3 - 2.0e-3},
        {"no elapsed time: no charging", -0.4, -0.3, 0.0, -0.35e-3},
        {"a jump within one short tick", 0.0, 1.0, 0.001, 0.5e-3 + 1.0},
    };
    RcCell cell(1.0e3, 1.0e-3);
    for (const auto& s : steps) {
        EXPECT_NEAR(cell.advance(s.start_v, s.end_v, s.dt_s), s.current_a, 1e-12) << s.what;
    }
}

TEST(RcCellTest, AdmittanceIsConductancePlusSusceptance)
{
    // At 100 rad/s the capacitor's part is 100 times 1 mF, 0.1 S.
    const RcCell cell(1.0e3, 1.0e-3);
    const std::complex<double> y = cell.admittance(100.0);
    EXPECT_DOUBLE_EQ(y.real(), 1.0e-3);
    EXPECT_DOUBLE_EQ(y.imag(), 0.1);
}

}  // namespace
}  // namespace kurvo
