#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/acquisition.h"
#include "app/commands.h"
#include "app/headless_window.h"
#include "app/sample_store.h"
#include "app/window_lifecycle.h"
#include "boards/simulated/simulated_board.h"
#include "state/derived_settings.h"
#include "state/main_window.h"
#include "state/settings.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {

// A store as recording at each potential step leaves it: the factory cell
// swept endlessly between -1 V and +1 V at 2.44 V/s, four columns, a sample
// at every 1 ms reading of the board (2.44 mV apart); a million samples are
// some 600 cycles. Made once per process, by the program's own tick.
struct RecordedStore {
    std::vector<int16_t> x, y, extra1, extra2;
    std::vector<int32_t> cycle_starts;
};

inline RecordedStore record_by_step(int32_t count)
{
    testing::TempDir dir;
    testing::ManualClock clock;
    SimulatedBoard board{clock, dir.path()};
    Settings settings{"kurvo", dir.path()};
    HeadlessWindow ui;
    MainWindow window{board, settings, clock, ui.ports()};
    window.journal_folder = dir.path();
    startup(window);
    MeasurementState& s = window.state;
    s.sample_capacity = count;
    create_sample_store(s);
    clear_measurement(window);
    s.StepRecording = kTrue;
    s.WithExtChannel = 1;
    compute_step_units(s);
    board.SetAnalogueSweepRate(0, 65535);
    board.SetAnalogueSweepTimes(0, -1);
    run_command(window, Control::IDM_CONTROLCONTINUE);
    while (s.sample_count < count) {
        clock.advance(std::chrono::milliseconds(kTimerIntervalMs));
        acquisition_tick(window);
        ui.process_events();
    }
    const auto n = static_cast<std::ptrdiff_t>(count);
    RecordedStore r{{s.x_samples.begin(), s.x_samples.begin() + n},
                    {s.y_samples.begin(), s.y_samples.begin() + n},
                    {s.extra1_samples.begin(), s.extra1_samples.begin() + n},
                    {s.extra2_samples.begin(), s.extra2_samples.begin() + n},
                    {s.cycle_starts.begin(), s.cycle_starts.begin() + s.cycle_count}};
    window.journal.discard();
    return r;
}

inline constexpr int32_t kMillion = 1'000'000;

inline const RecordedStore& million_recorded_samples()
{
    static const RecordedStore store = record_by_step(kMillion);
    return store;
}

// Puts the recorded store into a window's store of at least its size.
inline void fill_recorded_store(MeasurementState& s, const RecordedStore& r)
{
    s.WithExtChannel = 1;
    std::copy(r.x.begin(), r.x.end(), s.x_samples.begin());
    std::copy(r.y.begin(), r.y.end(), s.y_samples.begin());
    std::copy(r.extra1.begin(), r.extra1.end(), s.extra1_samples.begin());
    std::copy(r.extra2.begin(), r.extra2.end(), s.extra2_samples.begin());
    std::copy(r.cycle_starts.begin(), r.cycle_starts.end(), s.cycle_starts.begin());
    s.cycle_count = static_cast<int16_t>(r.cycle_starts.size());
    s.sample_count = static_cast<int32_t>(r.x.size());
    s.plotted_index = 0;
}

}  // namespace kurvo
