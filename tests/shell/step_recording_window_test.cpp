// Recording at each potential step and a big store through the real window:
// the live trace, a redraw after a zoom, and a save that leaves the window
// running.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/write_data_file.h"
#include "boards/simulated/simulated_board.h"
#include "shell/kurvo_window.h"
#include "shell/plot_canvas.h"
#include "state/derived_settings.h"
#include "state/settings.h"
#include "tests/shell/modal_answerer.h"
#include "tests/shell/window_ticks.h"
#include "tests/support/file_bytes.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

using namespace std::chrono_literals;

// The settings file as the operator left it, before the window starts.
bool settings_file(const std::filesystem::path& folder, const std::string& text)
{
    std::ofstream(folder / "kurvo.INI") << "[kurvo]\n" << text;
    return true;
}

class StepRecordingWindow : public ::testing::Test {
protected:
    template <typename Done>
    void run_until(Done done, std::chrono::milliseconds board_time)
    {
        testing::run_window_until(clock, done, board_time);
    }
    int red_pixels() const { return testing::red_pixels(window); }

    testing::TempDir dir;
    testing::ManualClock clock;
    SimulatedBoard board{clock, dir.path()};
    const bool prepared =
        settings_file(dir.path(), "SampleCapacity=200000\nStepRecording=-1\nStepDelta=0.001\n");
    Settings settings{"kurvo", dir.path()};
    testing::ModalAnswerer answerer;
    shell::KurvoWindow window{board, settings, clock, dir.path()};
};

// At 1 V/s the board's 1 ms readings are 1 mV apart: every tick records 50
// samples, and the trace grows on every tick, not 31 samples behind.
TEST_F(StepRecordingWindow, ARunDrawsItsTraceLiveAndAZoomShowsItWholeAtOnce)
{
    const MeasurementState& s = window.logic().state;
    ASSERT_TRUE(records_by_step(s));
    ASSERT_EQ(s.sample_capacity, 200000);
    board.SetAnalogueSweepRate(0, 26844);  // 1 V/s
    window.show();
    QApplication::processEvents();
    window.action(Control::IDM_CONTROLCONTINUE)->trigger();
    ASSERT_EQ(s.sweep_running, kTrue);

    run_until([&] { return s.sample_count >= 1000; }, 30s);
    ASSERT_GE(s.sample_count, 1000);
    // Drawn up to the newest sample on every tick.
    EXPECT_EQ(s.plotted_index, s.sample_count - 1);
    const int live = red_pixels();
    EXPECT_GT(live, 150);

    window.action(Control::IDM_VIEWHORZEXPAND)->trigger();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(s.plotted_index, s.sample_count - 1);
    // Twice as wide, the trace covers more pixels at once, with no tick between.
    EXPECT_GT(red_pixels(), live);
    window.action(Control::IDM_CONTROLPAUSE)->trigger();
    EXPECT_EQ(s.sweep_running, kFalse);
}

// A store of 200,000 samples is written with the message loop running once
// a display frame: the window's events go on during the save.
TEST_F(StepRecordingWindow, ABigStoreIsSavedWhileTheWindowGoesOn)
{
    MeasurementState& s = window.logic().state;
    window.show();
    QApplication::processEvents();
    for (int32_t i = 0; i < s.sample_capacity; ++i) {
        const auto at = static_cast<std::size_t>(i);
        s.x_samples[at] = static_cast<int16_t>(1638 + i % 820);
        s.y_samples[at] = static_cast<int16_t>(2048 + i % 97);
    }
    s.sample_count = s.sample_capacity;
    int events = 0;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&events] { ++events; });
    other.start(0);
    // The writer's own pace: a millisecond of the window's clock a piece.
    clock.advance_on_each_read(1ms);
    const std::filesystem::path file = dir.path() / "big.esv";
    ASSERT_TRUE(write_data_file(window.logic(), file.string()));
    clock.advance_on_each_read(0ms);
    other.stop();

    // 6250 pieces of 32 lines, a frame every 17 of them.
    EXPECT_GE(events, 300);
    EXPECT_LE(events, 6250 / 16 + 10);
    // Every sample on a data line of its own.
    const std::string bytes = testing::file_bytes(file);
    std::size_t data_lines = 0;
    for (std::size_t at = 0; at < bytes.size(); at = bytes.find('\n', at) + 1) {
        const char first = bytes[at];
        data_lines += first == '-' || first == '.' || (first >= '0' && first <= '9');
    }
    EXPECT_EQ(data_lines, 200000u);
}

}  // namespace
}  // namespace kurvo
