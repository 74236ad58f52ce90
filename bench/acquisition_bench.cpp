#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "app/acquisition.h"
#include "app/headless_window.h"
#include "app/plot_view.h"
#include "app/sample_store.h"
#include "app/trace_drawing.h"
#include "bench/recorded_store.h"
#include "state/main_window.h"
#include "state/settings.h"
#include "tests/support/fake_driver.h"
#include "tests/support/manual_clock.h"

namespace kurvo {
namespace {


// The window as startup leaves it, with the driver's 12-bit scale.
struct Bench {
    Bench()
    {
        MeasurementState& s = window.state;
        create_sample_store(s);
        s.zero_code = driver.zero;
        s.volts_per_output_code = driver.volts_per_code();
        s.base_scale = 1.0 / kScaleDivisor;
        relayout_view(window);
    }

    Settings settings{"kurvo", std::filesystem::temp_directory_path() / "kurvo-bench"};
    testing::FakeDriver driver;
    testing::ManualClock clock;
    HeadlessWindow ui;
    MainWindow window{driver, settings, clock, ui.ports()};
};

// A running sweep that records on every tick, with four channels, a
// direction change every 100 ticks and a new cycle every 400.
void record_every_tick(benchmark::State& state, bool journal)
{
    Bench b;
    MeasurementState& s = b.window.state;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kurvo-bench";
    if (journal && !b.window.journal.create(folder)) state.SkipWithError("no journal");
    s.TriggerEvent = kFalse;
    s.record_tick_count = 1;
    s.WithExtChannel = 1;
    s.sweep_running = kTrue;
    b.driver.active = -1;
    int64_t tick = 0;
    for (auto _ : state) {
        b.driver.inputs[0] = static_cast<int16_t>(1024 + tick % 2048);
        b.driver.inputs[1] = static_cast<int16_t>(2048 + tick % 97);
        b.driver.current_dir = static_cast<int16_t>((tick / 100) % 2 == 0 ? 0 : -1);
        b.driver.current_times = static_cast<int16_t>(1 + tick / 400 % 512);
        acquisition_tick(b.window);
        if (s.sample_count == s.sample_capacity) {
            // Start over so that every tick stays on the recording path.
            s.sample_count = 0;
            s.cycle_count = 0;
            s.plotted_index = 0;
        }
        ++tick;
    }
    state.SetItemsProcessed(state.iterations());
    b.window.journal.discard();
}

void BM_AcquisitionTickRecording(benchmark::State& state) { record_every_tick(state, false); }
BENCHMARK(BM_AcquisitionTickRecording);

// The same with the run journal: each sample appended to its buffer, which
// goes to the file once a second (every 20 ticks).
void BM_AcquisitionTickRecordingWithJournal(benchmark::State& state)
{
    record_every_tick(state, true);
}
BENCHMARK(BM_AcquisitionTickRecordingWithJournal);

// Counts the lines a redraw hands the window, and draws none.
class CountingSurface final : public DrawingSurface {
public:
    void clear() override {}
    void set_pen(Rgb, int) override {}
    void line(double, double, double, double) override { ++lines; }
    void fill_rect(double, double, double, double, Rgb) override {}
    void pixels(const PixelCover& cover, Rgb) override
    {
        cover.each_lit([this](int, int) { ++lit; });
    }
    void text(double, double, const std::string&, TextAnchor, Rgb) override {}
    void copy_picture(double, double, double, double) override {}
    int64_t lines = 0;
    int64_t lit = 0;
};

// The reduction of a million samples recorded by step to the lines of the
// 960 x 720 plot, without the window's drawing, at the zoom steps given:
// the whole board's range, and the sweep window as the first view shows it.
void BM_DrawWholeTraceMillionSamples(benchmark::State& state)
{
    testing::FakeDriver driver;
    testing::ManualClock clock;
    HeadlessWindow ui;
    CountingSurface surface;
    Settings settings{"kurvo", std::filesystem::temp_directory_path() / "kurvo-bench"};
    MainWindow window{driver, settings, clock, WindowPorts{ui, ui, ui, ui, ui, ui, surface, ui, ui, ui}};
    MeasurementState& s = window.state;
    s.sample_capacity = kMillion;
    create_sample_store(s);
    s.zero_code = driver.zero;
    s.volts_per_output_code = driver.volts_per_code();
    s.base_scale = 1.0 / kScaleDivisor;
    s.view.zoom_x = static_cast<int16_t>(state.range(0));
    s.view.zoom_y = static_cast<int16_t>(state.range(1));
    relayout_view(window);
    fill_recorded_store(s, million_recorded_samples());
    for (auto _ : state) {
        surface.lines = 0;
        surface.lit = 0;
        draw_whole_trace(window);
    }
    state.counters["lines"] = static_cast<double>(surface.lines);
    state.counters["pixels"] = static_cast<double>(surface.lit);
    state.SetItemsProcessed(state.iterations() * s.sample_count);
}
BENCHMARK(BM_DrawWholeTraceMillionSamples)->Args({0, 0})->Args({6, 4})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kurvo
