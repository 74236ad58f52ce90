// The acquisition tick and a save through the real Qt window on the
// offscreen platform, with the simulated board: what an operator feels.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <QApplication>

#include <benchmark/benchmark.h>

#include "app/acquisition.h"
#include "app/plot_view.h"
#include "app/write_data_file.h"
#include "bench/full_store.h"
#include "bench/recorded_store.h"
#include "boards/simulated/simulated_board.h"
#include "shell/kurvo_window.h"
#include "state/derived_settings.h"
#include "state/main_window.h"
#include "state/settings.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

using namespace std::chrono_literals;

// A store of this many samples, as the setting makes it at start.
bool with_capacity(const std::filesystem::path& folder, int32_t capacity)
{
    std::ofstream(folder / "kurvo.INI") << "[kurvo]\nSampleCapacity=" << capacity << "\n";
    return true;
}

struct RealWindow {
    explicit RealWindow(int32_t capacity = kDefaultSampleCapacity)
        : capacity_set(with_capacity(dir.path(), capacity))
    {
        window.show();
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
    }
    // One 50 ms timer tick of board time, then what Qt does with it: the
    // read-out captions and the trace segments painted.
    void tick()
    {
        clock.advance(50ms);
        acquisition_tick(window.logic());
        QApplication::processEvents();
    }
    // A run in progress that records on every tick, without its messages.
    void record_every_tick()
    {
        MeasurementState& s = window.logic().state;
        s.TriggerEvent = kFalse;
        s.record_tick_count = 1;
        s.sweep_running = kTrue;
        s.release_pending = 1;
        board.SetAnalogueSweepTimes(0, -1);
        board.StartAnalogueSweep(0);
    }

    testing::TempDir dir;
    testing::ManualClock clock;
    SimulatedBoard board{clock, dir.path()};
    Settings settings{"kurvo", dir.path()};
    const bool capacity_set;
    shell::KurvoWindow window{board, settings, clock, dir.path()};
};

// A window whose store is full, as every save benchmark writes it, and the
// file it is saved to.
struct FullStoreWindow : RealWindow {
    FullStoreWindow() { fill_full_store(window.logic().state); }
    bool save() { return write_data_file(window.logic(), path.string()); }

    const std::filesystem::path path = dir.path() / "CV1.esv";
};

void BM_WindowTickIdle(benchmark::State& state)
{
    RealWindow w;
    for (auto _ : state) w.tick();
}
BENCHMARK(BM_WindowTickIdle)->Unit(benchmark::kMicrosecond);

void BM_WindowTickRecording(benchmark::State& state)
{
    RealWindow w;
    w.record_every_tick();
    MeasurementState& s = w.window.logic().state;
    for (auto _ : state) {
        w.tick();
        if (s.sample_count >= s.sample_capacity - 1) {
            state.PauseTiming();
            // As 新規作成 leaves it: an empty store and a repainted window.
            s.sample_count = 0;
            s.cycle_count = 0;
            repaint_view(w.window.logic());
            QApplication::processEvents();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_WindowTickRecording)->Unit(benchmark::kMicrosecond);

// A tick after a repaint of a full store: 31 segments of the trace drawn.
void BM_WindowTickRedrawing31Segments(benchmark::State& state)
{
    RealWindow w;
    MeasurementState& s = w.window.logic().state;
    for (int i = 0; i < s.sample_capacity; ++i) {
        s.x_samples[static_cast<std::size_t>(i)] = static_cast<int16_t>(1024 + i % 2048);
        s.y_samples[static_cast<std::size_t>(i)] = static_cast<int16_t>(2048 + (i * 7) % 512 - 256);
    }
    s.sample_count = s.sample_capacity;
    for (auto _ : state) {
        if (s.plotted_index >= s.sample_count - 32) {
            state.PauseTiming();
            repaint_view(w.window.logic());
            QApplication::processEvents();
            state.ResumeTiming();
        }
        w.tick();
    }
}
BENCHMARK(BM_WindowTickRedrawing31Segments)->Unit(benchmark::kMicrosecond);

// Recording at each potential step at the fastest rate, 2.44 V/s: each tick
// takes the board's 50 readings of the last 50 ms, 2.44 mV apart, and
// records them all, in four columns, into a store of a million samples.
void BM_WindowTickRecordingByStep(benchmark::State& state)
{
    RealWindow w(kMillion);
    MeasurementState& s = w.window.logic().state;
    s.StepRecording = kTrue;
    s.WithExtChannel = static_cast<int16_t>(state.range(0) == 4 ? 1 : 0);
    compute_step_units(s);
    w.board.SetAnalogueSweepRate(0, 65535);
    w.record_every_tick();
    w.tick();  // the release
    int64_t samples = 0;
    for (auto _ : state) {
        const int32_t before = s.sample_count;
        w.tick();
        samples += s.sample_count - before;
        // Emptied before the store or the cycle table fills: the message
        // that says so would wait for an answer.
        if (s.sample_count >= s.sample_capacity - 200 || s.cycle_count >= s.cycle_capacity - 1) {
            state.PauseTiming();
            s.sample_count = 0;
            s.cycle_count = 0;
            repaint_view(w.window.logic());
            QApplication::processEvents();
            state.ResumeTiming();
        }
    }
    state.counters["samples_per_tick"] =
        static_cast<double>(samples) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WindowTickRecordingByStep)->Arg(4)->Arg(2)->Unit(benchmark::kMicrosecond);

// A window with a million samples recorded by step in its store.
struct MillionSampleWindow : RealWindow {
    MillionSampleWindow() : RealWindow(kMillion)
    {
        fill_recorded_store(window.logic().state, million_recorded_samples());
        relayout_view(window.logic());
        settle();
    }
    bool save() { return write_data_file(window.logic(), path.string()); }

    const std::filesystem::path path = dir.path() / "CV1.esv";
};

// What the operator waits for after a scroll, a zoom or a resize: the plot
// laid out, painted afresh with the whole trace, and on the screen. With
// argument 0 the same window with its store emptied: the frame alone.
void BM_WindowRedrawMillionSamples(benchmark::State& state)
{
    MillionSampleWindow w;
    if (state.range(0) == 0) w.window.logic().state.sample_count = 0;
    for (auto _ : state) {
        relayout_view(w.window.logic());
        QApplication::processEvents();
    }
}
BENCHMARK(BM_WindowRedrawMillionSamples)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);


std::string bytes_of(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Save As of a full four-column store of 8192 lines, the message loop run
// once per display frame.
void BM_WindowSaveFullStore(benchmark::State& state)
{
    FullStoreWindow w;
    for (auto _ : state)
        if (!w.save()) state.SkipWithError("write failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(w.path)));
}
BENCHMARK(BM_WindowSaveFullStore)->Unit(benchmark::kMillisecond);

// What each of a save's yields costs when nothing is pending.
void BM_WindowYieldIdle(benchmark::State& state)
{
    RealWindow w;
    EventPump& events = w.window.logic().ui.events;
    for (auto _ : state) events.process_events();
}
BENCHMARK(BM_WindowYieldIdle);

// The save alone: the window has painted everything the last save left.
template <typename Window>
void save_from_settled_window(benchmark::State& state, Window& w)
{
    for (auto _ : state) {
        state.PauseTiming();
        RealWindow::settle();
        state.ResumeTiming();
        if (!w.save()) state.SkipWithError("write failed");
    }
}

void BM_WindowSaveFromSettledWindow(benchmark::State& state)
{
    FullStoreWindow w;
    save_from_settled_window(state, w);
}
BENCHMARK(BM_WindowSaveFromSettledWindow)->Unit(benchmark::kMillisecond);

// What a save leaves for the message loop: the status bar back to the
// annotation summary, painted.
void BM_WindowRepaintAfterSave(benchmark::State& state)
{
    FullStoreWindow w;
    for (auto _ : state) {
        state.PauseTiming();
        if (!w.save()) state.SkipWithError("write failed");
        state.ResumeTiming();
        RealWindow::settle();
    }
}
BENCHMARK(BM_WindowRepaintAfterSave)->Unit(benchmark::kMillisecond);

// The floor: the same bytes, prepared in memory beforehand, written in 64 KiB
// pieces to a file beside the target. With `safely` it also syncs the file
// and renames it into place, as every save does so that a crash never
// leaves half a file.
template <typename Window>
void write_same_bytes(benchmark::State& state, bool safely)
{
    Window w;
    const std::filesystem::path& target = w.path;
    w.save();
    const std::string bytes = bytes_of(target);
    const std::string temporary = (w.dir.path() / ".floor").string();
    for (auto _ : state) {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        for (std::size_t done = 0; done < bytes.size();) {
            const std::size_t piece = std::min<std::size_t>(64 * 1024, bytes.size() - done);
            const ssize_t n = ::write(fd, bytes.data() + done, piece);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        if (safely) ::fsync(fd);
        ::close(fd);
        if (safely) std::rename(temporary.c_str(), target.c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(bytes.size()));
}

void BM_FloorWriteSameBytes(benchmark::State& state)
{
    write_same_bytes<FullStoreWindow>(state, state.range(0) == 1);
}
BENCHMARK(BM_FloorWriteSameBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// After the saves of the small store: the writes of a million samples keep
// the disk busy for a while, which would slow the syncs of the small ones.
void BM_WindowSaveMillionSamples(benchmark::State& state)
{
    MillionSampleWindow w;
    save_from_settled_window(state, w);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(w.path)));
}
BENCHMARK(BM_WindowSaveMillionSamples)->Unit(benchmark::kMillisecond);

void BM_FloorWriteSameBytesMillionSamples(benchmark::State& state)
{
    write_same_bytes<MillionSampleWindow>(state, true);
}
BENCHMARK(BM_FloorWriteSameBytesMillionSamples)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kurvo
