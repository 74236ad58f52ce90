#include <chrono>

#include <gtest/gtest.h>

#include "app/acquisition.h"
#include "app/run_control.h"
#include "app/window_lifecycle.h"
#include "boards/simulated/simulated_board.h"
#include "state/main_window.h"
#include "state/settings.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/fake_window.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

TEST(TickAllocation, RecordingTicksAllocateNothing)
{
    testing::TempDir dir;
    Settings settings{"kurvo", dir.path()};
    testing::ManualClock clock;
    SimulatedBoard board{clock, dir.path()};
    testing::FakeWindow ui;
    ui.client = {960, 720};
    MainWindow window{board, settings, clock, ui.ports()};
    startup(window);
    window.state.WithExtChannel = 1;
    start_run(window);
    // The fake's own records must not count: room for the drawing, and an
    // entry for every control.
    ui.draw_ops.reserve(1 << 16);
    for (int c = 0; c <= static_cast<int>(Control::IntTimer); ++c)
        ui.controls[static_cast<Control>(c)];

    // Four seconds of a run: every tick reads, most record and draw.
    const int before = window.state.sample_count;
    std::size_t allocations = 0;
    for (int t = 0; t < 80; ++t) {
        clock.advance(std::chrono::milliseconds(kTimerIntervalMs));
        testing::AllocationCounter counter;
        acquisition_tick(window);
        allocations += counter.count();
    }
    EXPECT_GT(window.state.sample_count - before, 20);
    EXPECT_EQ(allocations, 0u);
}

}  // namespace
}  // namespace kurvo
