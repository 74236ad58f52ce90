#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "app/headless_window.h"
#include "app/sample_store.h"
#include "app/write_data_file.h"
#include "bench/full_store.h"
#include "state/main_window.h"
#include "state/settings.h"
#include "tests/support/fake_driver.h"
#include "tests/support/manual_clock.h"

namespace kurvo {
namespace {

void BM_WriteFullStoreFourColumns(benchmark::State& bench)
{
    const auto folder = std::filesystem::temp_directory_path() /
                        ("kurvo-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        testing::FakeDriver driver;
        testing::ManualClock clock;
        HeadlessWindow ui;
        Settings settings("kurvo", folder);
        MainWindow window(driver, settings, clock, ui.ports());
        MeasurementState& s = window.state;
        create_sample_store(s);
        s.zero_code = driver.zero;
        s.volts_per_output_code = driver.volts_per_code();
        fill_full_store(s);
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
