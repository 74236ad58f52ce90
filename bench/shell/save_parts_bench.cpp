// The parts of a save through the real window, apart: one yield to an idle
// message loop, the save itself from a settled window, and the repaint that
// the status bar's text after a save asks for.

#include <string>

#include <QApplication>

#include <benchmark/benchmark.h>

#include "app/main_window.h"
#include "app/shell/kurvo_window.h"
#include "data/data_file_writer.h"
#include "data/settings.h"
#include "driver/simulated_board.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

struct ShownWindow {
    ShownWindow()
    {
        window.show();
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
    }
    // The full four-column store of the window benchmarks.
    void fill_store()
    {
        MeasurementState& s = window.logic().state;
        s.WithExtChannel = 1;
        for (int i = 0; i < s.sample_capacity; ++i) {
            const auto at = static_cast<std::size_t>(i);
            s.x_samples[at] = static_cast<int16_t>(1000 + i % 2000);
            s.y_samples[at] = static_cast<int16_t>(3000 - i % 1500);
            s.extra1_samples[at] = static_cast<int16_t>(i % 4096);
            s.extra2_samples[at] = static_cast<int16_t>(4095 - i % 4096);
            if (i % 1024 == 0)
                s.cycle_starts[static_cast<std::size_t>(s.cycle_count++)] = static_cast<int16_t>(i);
        }
        s.sample_count = s.sample_capacity;
    }
    std::string path() const { return (dir.path() / "CV1.esv").string(); }

    testing::TempDir dir;
    testing::ManualClock clock;
    SimulatedBoard board{clock, dir.path()};
    Settings settings{"kurvo", dir.path()};
    shell::KurvoWindow window{board, settings, clock, dir.path()};
};

// What each of a save's 256 yields costs when nothing is pending.
void BM_WindowYieldIdle(benchmark::State& state)
{
    ShownWindow w;
    EventPump& events = w.window;
    for (auto _ : state) events.process_events();
}
BENCHMARK(BM_WindowYieldIdle);

// The save alone: the window has painted everything the last save left.
void BM_WindowSaveFromSettledWindow(benchmark::State& state)
{
    ShownWindow w;
    w.fill_store();
    for (auto _ : state) {
        state.PauseTiming();
        ShownWindow::settle();
        state.ResumeTiming();
        if (!write_data_file(w.window.logic(), w.path())) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_WindowSaveFromSettledWindow)->Unit(benchmark::kMillisecond);

// What a save leaves for the message loop: the status bar back to the
// annotation summary, painted.
void BM_WindowRepaintAfterSave(benchmark::State& state)
{
    ShownWindow w;
    w.fill_store();
    for (auto _ : state) {
        state.PauseTiming();
        if (!write_data_file(w.window.logic(), w.path())) state.SkipWithError("write failed");
        state.ResumeTiming();
        ShownWindow::settle();
    }
}
BENCHMARK(BM_WindowRepaintAfterSave)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kurvo
