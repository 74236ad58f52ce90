/*
 * Times saving and opening data files, with a bare parse of the same bytes for comparison. The
 * save benchmark fills a store and writes it in a folder of its own; the reading benchmarks and
 * the floor share one large file, which is built on first use and kept in function statics.
 * Windows, stores and that file are prepared ahead of the timed loops, so the figures leave their
 * cost out.
 */
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/headless_window.h"
#include "app/load_data_file.h"
#include "app/sample_store.h"
#include "app/write_data_file.h"
#include "bench/full_store.h"
#include "bench/recorded_store.h"
#include "formats/data_file_reader.h"
#include "state/main_window.h"
#include "state/settings.h"
#include "tests/support/fake_driver.h"
#include "tests/support/manual_clock.h"

namespace kurvo {
namespace {

// One clock serves every MillionSampleWindow. As a function static it outlives the windows that
// refer to it, and being const it is not advanced here, so time stands still during a benchmark.
const Clock& clock_for_files()
{
    static const testing::ManualClock clock;
    return clock;
}

void BM_WriteFullStoreFourColumns(benchmark::State& bench)
{
    // The process id keeps two runs at the same time from writing to, or removing, each other's
    // folder.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("kurvo-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        // The inner block destroys the window and settings before the folder they were given is
        // removed.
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
            // Set back before each save so that every iteration starts from the same number.
            s.SampleNumber = 1;
            if (!write_data_file(window, path)) bench.SkipWithError("write failed");
        }
        // The size is read once, from the last save, while the file still exists; every iteration
        // saves the same store.
        bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations()) *
                                static_cast<int64_t>(std::filesystem::file_size(path)));
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WriteFullStoreFourColumns)->Unit(benchmark::kMillisecond);

// A headless window on the simulated board whose store holds a million.
struct MillionSampleWindow {
    // Runs after all members are built. The capacity is raised before the store is created because
    // fill_recorded_store copies its million samples without checking for room.
    MillionSampleWindow()
    {
        MeasurementState& s = window.state;
        s.sample_capacity = kMillion;
        create_sample_store(s);
        s.zero_code = board.GetAnalogueZero(0);
        s.volts_per_output_code = SimulatedBoard::kVoltsPerCode;
    }

    // Declaration order matters: the board and settings take this folder's path, and the window
    // takes the board, settings and ui, so each must be built before its users and destroyed after
    // them.
    testing::TempDir settings_folder;
    SimulatedBoard board{clock_for_files(), settings_folder.path()};
    HeadlessWindow ui;
    Settings settings{"kurvo", settings_folder.path()};
    MainWindow window{board, settings, clock_for_files(), ui.ports()};
};

// The data file of a million samples recorded by step, in four columns, as
// Save As writes it; made once, removed at exit.
const std::filesystem::path& million_sample_file()
{
    static const testing::TempDir folder;
    // The lambda runs on the first call only, and its window is gone once the file is written. The
    // folder is declared first, so it exists by then. Callers ask for the path before their loops,
    // which keeps the recording and writing out of the timing.
    static const std::filesystem::path path = [] {
        MillionSampleWindow w;
        fill_recorded_store(w.window.state, million_recorded_samples());
        const std::filesystem::path file = folder.path() / "million.esv";
        write_data_file(w.window, file.string());
        return file;
    }();
    return path;
}

// Reading it back: the reader alone, the bulk of Open.
void BM_ReadDataFileMillionSamples(benchmark::State& state)
{
    const std::filesystem::path& file = million_sample_file();
    std::size_t samples = 0;
    for (auto _ : state) {
        const DataFileReadResult read = read_data_file(file);
        if (!read.file) state.SkipWithError(read.error.c_str());
        // Kept outside the loop so that the count from the last read can be reported; a failed
        // read counts as 0.
        samples = read.file ? read.file->samples.size() : 0;
    }
    state.counters["samples"] = static_cast<double>(samples);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_ReadDataFileMillionSamples)->Unit(benchmark::kMillisecond);

// Open as the operator starts it: the file read into a window whose store
// holds a million, the chart laid out and the whole trace drawn.
void BM_OpenDataFileMillionSamples(benchmark::State& state)
{
    const std::filesystem::path& file = million_sample_file();
    // One window takes every load, so from the second iteration on the file replaces a trace
    // already loaded.
    MillionSampleWindow w;
    for (auto _ : state) {
        const std::string error = load_data_file(w.window, file.string());
        if (!error.empty()) state.SkipWithError(error.c_str());
    }
    state.counters["samples"] = static_cast<double>(w.window.state.sample_count);
}
BENCHMARK(BM_OpenDataFileMillionSamples)->Unit(benchmark::kMillisecond);

// The floor: the same bytes read whole, and the same numbers parsed from
// every data line with std::from_chars into one array.
void BM_FloorReadAndParseMillionSamples(benchmark::State& state)
{
    const std::filesystem::path& file = million_sample_file();
    // Declared outside the loop: clear() keeps the capacity, so later iterations seldom pay for
    // growing the array.
    std::vector<double> values;
    for (auto _ : state) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes(std::filesystem::file_size(file), '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        values.clear();
        const char* at = bytes.data();
        const char* const end = at + bytes.size();
        while (at < end) {
            const char* line_end = static_cast<const char*>(std::memchr(at, '\n', end - at));
            // A last line without a newline ends at the end of the buffer.
            if (line_end == nullptr) line_end = end;
            // Lines starting with ';' or '^' are skipped, not parsed as numbers.
            if (*at != ';' && *at != '^') {
                // Takes one number per pass and goes on only after a comma: "-.5,.25" and a
                // carriage return give -0.5 and 0.25, then the return ends the line. Text that is
                // no number leaves p in place and adds a 0, and the break keeps the loop from
                // sticking there.
                for (const char* p = at; p < line_end && *p != '\r';) {
                    double v = 0;
                    p = std::from_chars(p, line_end, v).ptr;
                    values.push_back(v);
                    if (p < line_end && *p == ',') ++p;
                    else break;
                }
            }
            at = line_end + 1;
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["values"] = static_cast<double>(values.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_FloorReadAndParseMillionSamples)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kurvo
