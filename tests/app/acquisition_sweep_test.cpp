#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "app/plot_view.h"
#include "app/run_control.h"
#include "app/window_lifecycle.h"
#include "boards/simulated/simulated_board.h"
#include "state/main_window.h"
#include "state/settings.h"
#include "tests/support/fake_window.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"
#include "tests/support/timer_ticks.h"

namespace kurvo {
namespace {

// A whole run of the simulated board's default sweep (three cycles of
// 0 V -> +1 V -> -1 V -> 0 V at 0.2 V/s), ticked every 50 ms.
class AcquisitionSweep : public ::testing::Test {
protected:
    AcquisitionSweep()
    {
        ui.on_repaint = [this] { repaint_view(window); };
        startup(window);
        relayout_view(window);
    }

    // Ticks until the run has ended or the limit is reached; the number of ticks.
    int run_to_the_end(int limit)
    {
        return testing::tick_until_sweep_ends(window, clock, ui, limit);
    }

    int switch_off_messages() const
    {
        int n = 0;
        for (const auto& m : ui.messages) n += m.text == "測定機器のスイッチを切ってください!";
        return n;
    }

    testing::TempDir dir;
    Settings settings{"kurvo", dir.path()};
    testing::ManualClock clock;
    SimulatedBoard board{clock, dir.path()};
    testing::FakeWindow ui;
    MainWindow window{board, settings, clock, ui.ports()};
};

TEST_F(AcquisitionSweep, ADefaultRunRecordsThreeCyclesAndEndsByItself)
{
    ui.while_message_open = [this] {
        // The operator takes a second to confirm; the timer keeps ticking.
        for (int t = 0; t < 20; ++t) testing::timer_tick(window, clock, ui);
    };
    start_run(window);
    const int ticks = run_to_the_end(2000);

    EXPECT_NEAR(ticks, 1202, 3);  // 60.1 s of sweep
    EXPECT_EQ(window.state.sweep_running, kFalse);
    EXPECT_EQ(switch_off_messages(), 1);
    EXPECT_EQ(window.document.document_modified, kTrue);
    EXPECT_TRUE(ui.state(Control::ContinueButton).enabled);

    const MeasurementState& s = window.state;
    ASSERT_EQ(s.cycle_count, 3);
    EXPECT_EQ(s.cycle_starts[0], 0);
    const int first = s.cycle_starts[1] - s.cycle_starts[0];
    const int second = s.cycle_starts[2] - s.cycle_starts[1];
    EXPECT_GT(first, 100);
    EXPECT_NEAR(second, first, first / 10);
    EXPECT_NEAR(s.sample_count - s.cycle_starts[2], first, first / 10);
    // Each cycle begins at the begin potential, 0 V.
    for (int c = 0; c < 3; ++c)
        EXPECT_LE(std::abs(s.x_samples[s.cycle_starts[c]] - SimulatedBoard::kZeroCode), 12) << c;
    EXPECT_EQ(ui.state(Control::Panel3DTimes).caption, " 3");
    EXPECT_GT(ui.lines_drawn(), s.sample_count / 2);
}

}  // namespace
}  // namespace kurvo
