/*
 * Feeds a table of potentials to one RcCell and checks that each step returns the resistive
 * current plus the charging current.
 */
#include "driver/rc_cell.h"

#include <gtest/gtest.h>

namespace kurvo {
namespace {

// 1 kOhm parallel to 1 mF.
TEST(RcCellTest, CurrentIsResistivePlusCharging)
{
    const struct {
        const char* what;
        double potential_v;
        double dt_s;
        double current_a;
    } steps[] = {
        {"first step: no slope yet", 0.5, 0.1, 0.5e-3},
        {"constant potential", 0.5, 0.1, 0.5e-3},
        {"rising 1 V/s", 0.6, 0.1, 0.6e-3 + 1.0e-3},
        {"falling 2 V/s", 0.4, 0.1, 0.4e-3 - 2.0e-3},
        {"no elapsed time: no charging", -0.4, 0.0, -0.4e-3},
        {"slope from the last potential", -0.3, 0.05, -0.3e-3 + 2.0e-3},
    };
    // One cell serves all rows, since each slope starts from the row before: -0.4 V to -0.3 V in
    // 0.05 s is 2 V/s, and 1 mF makes that 2 mA.
    RcCell cell(1.0e3, 1.0e-3);
    for (const auto& s : steps) {
        EXPECT_NEAR(cell.step(s.potential_v, s.dt_s), s.current_a, 1e-12) << s.what;
    }
}

}  // namespace
}  // namespace kurvo
