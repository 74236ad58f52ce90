#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "app/acquisition.h"
#include "app/main_window.h"
#include "app/plot_view.h"
#include "data/sample_store.h"
#include "data/settings.h"
#include "tests/support/fake_driver.h"
#include "tests/support/manual_clock.h"

namespace kurvo {
namespace {

// Window ports that do nothing: the benchmarks measure the tick and the
// trace geometry alone.
class QuietWindow final : public Controls,
                          public MessageBoxes,
                          public FileDialogs,
                          public Clipboard,
                          public BusyPointer,
                          public EventPump,
                          public DrawingSurface {
public:
    WindowPorts ports() { return WindowPorts{*this, *this, *this, *this, *this, *this, *this}; }

    void set_enabled(Control, bool) override {}
    void set_visible(Control, bool) override {}
    void set_caption(Control, const std::string&) override {}
    void set_value(Control, int) override {}
    int value(Control) const override { return 0; }
    void set_range(Control, int, int, int, int) override {}
    void move(Control, Rect) override {}
    Size size(Control) const override { return {32, 32}; }
    void refresh(Control) override {}
    Size client_size() const override { return {960, 720}; }
    std::string window_caption() const override { return "KURVO"; }
    void set_window_caption(const std::string&) override {}
    void request_repaint() override {}
    void close_window() override {}
    Answer message_box(const std::string&, const std::string&, Buttons, Icon) override
    {
        return Answer::Ok;
    }
    std::optional<FileChoice> show_open(const std::string&) override { return std::nullopt; }
    std::optional<FileChoice> show_save_as(const std::string&) override { return std::nullopt; }
    void set_text(const std::string&) override {}
    void set_busy(bool) override {}
    void process_events() override {}
    void clear() override {}
    void set_pen(Rgb, int) override {}
    void line(double, double, double, double) override {}
    void fill_rect(double, double, double, double, Rgb) override {}
};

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
    QuietWindow ui;
    MainWindow window{driver, settings, clock, ui.ports()};
};

// A running sweep that records on every tick, with four channels, a
// direction change every 100 ticks and a new cycle every 400.
void BM_AcquisitionTickRecording(benchmark::State& state)
{
    Bench b;
    MeasurementState& s = b.window.state;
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
}
BENCHMARK(BM_AcquisitionTickRecording);

// The trace of a full store drawn again after a repaint: 265 calls of at
// most 31 segments each.
void BM_DrawNewSamplesFullStore(benchmark::State& state)
{
    Bench b;
    MeasurementState& s = b.window.state;
    for (int i = 0; i < s.sample_capacity; ++i) {
        s.x_samples[static_cast<std::size_t>(i)] = static_cast<int16_t>(1024 + i % 2048);
        s.y_samples[static_cast<std::size_t>(i)] = static_cast<int16_t>(2048 + i % 97);
    }
    s.sample_count = s.sample_capacity;
    for (auto _ : state) {
        s.plotted_index = 0;
        while (s.plotted_index < s.sample_count - 1) draw_new_samples(b.window);
    }
    state.SetItemsProcessed(state.iterations() * (s.sample_count - 1));
}
BENCHMARK(BM_DrawNewSamplesFullStore)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kurvo
