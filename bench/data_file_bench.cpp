#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "app/main_window.h"
#include "data/data_file_writer.h"
#include "data/sample_store.h"
#include "data/settings.h"
#include "tests/support/fake_driver.h"
#include "tests/support/manual_clock.h"

namespace kurvo {
namespace {

// Window ports that do nothing: the benchmark measures the writer alone.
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
    Size size(Control) const override { return {}; }
    void refresh(Control) override {}
    Size client_size() const override { return {640, 480}; }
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

void BM_WriteFullStoreFourColumns(benchmark::State& bench)
{
    const auto folder = std::filesystem::temp_directory_path() /
                        ("kurvo-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        testing::FakeDriver driver;
        testing::ManualClock clock;
        QuietWindow ui;
        Settings settings("kurvo", folder);
        MainWindow window(driver, settings, clock, ui.ports());
        MeasurementState& s = window.state;
        create_sample_store(s);
        s.zero_code = driver.zero;
        s.volts_per_output_code = driver.volts_per_code();
        s.WithExtChannel = 1;
        for (int i = 0; i < s.sample_capacity; ++i) {
            const auto at = static_cast<std::size_t>(i);
            s.x_samples[at] = static_cast<int16_t>(1000 + i % 2000);
            s.y_samples[at] = static_cast<int16_t>(3000 - i % 1500);
            s.extra1_samples[at] = static_cast<int16_t>(i % 4096);
            s.extra2_samples[at] = static_cast<int16_t>(4095 - i % 4096);
            if (i % 1024 == 0) s.cycle_starts[static_cast<std::size_t>(s.cycle_count++)] =
                static_cast<int16_t>(i);
        }
        s.sample_count = s.sample_capacity;
        const std::string path = (folder / "CV1.esv").string();

        for (auto _ : bench) {
            s.SampleNumber = 1;
            if (!write_data_file(window, path)) bench.SkipWithError("write failed");
        }
        bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations()) *
                                static_cast<int64_t>(std::filesystem::file_size(path)));
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WriteFullStoreFourColumns)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kurvo
