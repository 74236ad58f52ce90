// A long soak on the simulated board and clock: 24 hours of 50 ms ticks with
// recording on, runs of every kind starting and stopping, the store filling
// up and being cleared, files saved now and then. Every tick is checked:
// the store and the cycle table stay in their arrays, and no tick that does
// not end a run or queue the message of a full store or cycle table
// allocates. The live heap is sampled every simulated hour and
// must stay flat; the last run's file must hold exactly what it recorded.

#include <malloc.h>
#include <sys/resource.h>

#include <array>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/acquisition.h"
#include "app/commands.h"
#include "app/document.h"
#include "app/headless_window.h"
#include "app/window_lifecycle.h"
#include "base/cp932.h"
#include "base/number_text.h"
#include "boards/simulated/cell_choices.h"
#include "boards/simulated/simulated_board.h"
#include "state/derived_settings.h"
#include "state/main_window.h"
#include "state/settings.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace kurvo {
namespace {

using namespace std::chrono_literals;

constexpr int64_t kTicksPerHour = 3600 * 1000 / kTimerIntervalMs;

std::size_t live_heap_bytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

constexpr int kSoakHours = 24;

// The cell behind the board's output: the dummy cell (resistor and
// capacitor), cheap enough for a day under the sanitizers in the test
// command; KURVO_SOAK_CELL names another (tools/soak: the factory cell).
CellChoice soak_cell()
{
    const char* key = std::getenv("KURVO_SOAK_CELL");
    const std::vector<CellChoice> choices = cell_choices();
    const CellChoice* chosen = find_cell_choice(choices, key != nullptr ? key : "RC");
    return chosen != nullptr ? *chosen : *find_cell_choice(choices, "RC");
}

// The file decoded and cut at CR LF.
std::vector<std::string> lines_of(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string text = from_cp932(bytes);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The operator: confirms every message, replaces a file of the name it is
// given, gives up what it has not saved, and saves under the names it is
// given.
class Operator final : public MessageBoxes, public FileDialogs {
public:
    Answer message_box(const std::string&, const std::string&, Buttons buttons, Icon) override
    {
        ++messages;
        if (buttons == Buttons::Ok) return Answer::Ok;
        return buttons == Buttons::YesNo ? Answer::Yes : Answer::No;
    }
    std::optional<FileChoice> show_open(const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    std::optional<FileChoice> show_save_as(const std::string&, const std::string&) override
    {
        return std::exchange(next_save, std::nullopt);
    }
    std::optional<FileChoice> show_open_method(const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    std::optional<FileChoice> show_save_method(const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    std::vector<FileChoice> show_open_many(const std::string&) override { return {}; }

    int messages = 0;
    std::optional<FileChoice> next_save;
};

// Small deterministic generator, so that every soak runs the same schedule.
class Schedule {
public:
    int below(int n)
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state_ >> 33) % static_cast<uint64_t>(n));
    }

private:
    uint64_t state_ = 20261220;
};

class Soak : public ::testing::Test {
protected:
    Soak()
    {
        std::setlocale(LC_TIME, "C");
        board.use_cell(soak_cell());
        startup(window);
        // The soak's own records are made room for first, so that they do
        // not show in the heap it watches.
        hourly_live_bytes.reserve(kSoakHours + 1);
        recorded.reserve(8193);
        boundaries.reserve(513);
        x_store = window.state.x_samples.data();
        cycle_table = window.state.cycle_starts.data();
    }

    // One tick of IntTimer; false when the store or the cycle table left
    // its arrays.
    bool tick()
    {
        clock.advance(std::chrono::milliseconds(kTimerIntervalMs));
        ++ticks;
        const bool was_running = window.state.sweep_running != 0;
        const bool store_was_full = window.state.store_full_time.has_value();
        const bool table_had_merged = window.state.merged_cycles > 0;
        std::size_t allocations = 0;
        {
            const testing::AllocationCounter counter;
            acquisition_tick(window);
            allocations = counter.count();
        }
        // What the tick queued runs once it has returned: the end of a
        // sweep, with the switch-off message and the menus enabled again.
        quiet.process_events();
        const bool ended_run = was_running && window.state.sweep_running == 0;
        // A full store or cycle table queues its message, once a measurement.
        const bool told = (!store_was_full && window.state.store_full_time) ||
                          (!table_had_merged && window.state.merged_cycles > 0);
        if (ended_run) {
            ++run_ending_ticks;
            run_ending_allocations += allocations;
        } else if (told) {
            ++telling_ticks;
            telling_allocations += allocations;
        } else {
            allocating_ticks += allocations != 0;
            ++counted_ticks;
        }
        if (ticks % kTicksPerHour == 0) hourly_live_bytes.push_back(live_heap_bytes());
        return store_intact();
    }

    bool store_intact() const
    {
        const MeasurementState& s = window.state;
        return s.sample_count >= 0 && s.sample_count <= s.sample_capacity &&
               s.cycle_count >= 0 && s.cycle_count <= s.cycle_capacity &&
               s.x_samples.size() == 8193u && s.y_samples.size() == 8193u &&
               s.extra1_samples.size() == 8193u && s.extra2_samples.size() == 8193u &&
               s.cycle_starts.size() == 513u && s.x_samples.data() == x_store &&
               s.cycle_starts.data() == cycle_table && s.plotted_index >= 0 &&
               s.plotted_index <= s.sample_capacity;
    }

    void set_wall_clock()
    {
        const int64_t seconds = ticks * kTimerIntervalMs / 1000;
        clock.set_local({2026, 12, 20 + static_cast<int>(seconds / 86400),
                         static_cast<int>(seconds / 3600 % 24),
                         static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60)});
    }

    // Settings an operator changes between runs.
    void vary_settings()
    {
        MeasurementState& s = window.state;
        s.TriggerEvent = schedule.below(3) == 0 ? kFalse : kTrue;
        s.TimeInterval = 0.05f * static_cast<float>(1 + schedule.below(20));
        compute_record_tick_count(s);
        s.WithExtChannel = static_cast<int16_t>(schedule.below(2));
        board.SetAnalogueSweepTimes(0, static_cast<int16_t>(schedule.below(5)));  // 0: endless
        // A run in four at each potential step, of 1 to 5 mV.
        s.StepRecording = schedule.below(4) == 0 ? kTrue : kFalse;
        s.StepDelta = 0.001f * static_cast<float>(1 + schedule.below(5));
        compute_step_units(s);
    }

    void save(int name)
    {
        const std::string path = (dir.path() / ("CV" + std::to_string(name) + ".esv")).string();
        person.next_save = FileChoice{path, "CV" + std::to_string(name) + ".esv"};
        run_command(window, Control::IDM_FILESAVEAS);
        last_saved = path;
    }

    testing::TempDir dir;
    testing::ManualClock clock;
    SimulatedBoard board{clock, dir.path()};
    Settings settings{"kurvo", dir.path()};
    HeadlessWindow quiet;  // every port but the operator's
    Operator person;
    WindowPorts ports{quiet, person, person, quiet, quiet, quiet, quiet, quiet, quiet, quiet};
    MainWindow window{board, settings, clock, ports};
    Schedule schedule;

    const int16_t* x_store = nullptr;
    const int32_t* cycle_table = nullptr;
    int64_t ticks = 0;
    int64_t counted_ticks = 0;
    int64_t allocating_ticks = 0;
    int64_t run_ending_ticks = 0;
    std::size_t run_ending_allocations = 0;  // queuing the end of the sweep
    int64_t telling_ticks = 0;
    std::size_t telling_allocations = 0;  // queuing the message of a full store
    std::vector<std::size_t> hourly_live_bytes;
    std::vector<std::array<int16_t, 4>> recorded;  // the last run's samples
    std::vector<int> boundaries;                    // and its cycle starts
    std::string last_saved;
};

TEST_F(Soak, DayOfRunsStaysInItsArraysAllocatesNothingAndKeepsMemoryFlat)
{
    const int64_t total_ticks = kSoakHours * kTicksPerHour;
    int runs = 0, saves = 0, clears = 0, full_stores = 0, step_runs = 0;

    // Runs until the last hour; the last run is checked sample by sample.
    while (ticks < total_ticks - kTicksPerHour / 2) {
        for (int idle = schedule.below(400); idle > 0; --idle) ASSERT_TRUE(tick());
        vary_settings();
        set_wall_clock();
        run_command(window, Control::IDM_CONTROLCONTINUE);
        ++runs;
        step_runs += records_by_step(window.state);
        // Counted runs end by themselves; the operator stops endless ones
        // (and now and then a counted one) after up to 25 minutes.
        const int64_t patience = 200 + schedule.below(30000);
        for (int64_t t = 0; window.state.sweep_running != 0; ++t) {
            if (t == patience) {
                set_wall_clock();
                run_command(window, Control::IDM_CONTROLPAUSE);
                break;
            }
            ASSERT_TRUE(tick());
        }
        full_stores += window.state.sample_count == window.state.sample_capacity;
        if (schedule.below(3) == 0) {
            save(runs % 3);
            ++saves;
            EXPECT_EQ(window.document.document_modified, kFalse);
        }
        if (schedule.below(4) == 0) {
            run_command(window, Control::IDM_FILENEW);
            ++clears;
        }
    }

    // The last run, into a cleared store, followed by hand.
    run_command(window, Control::IDM_FILENEW);
    MeasurementState& s = window.state;
    s.StepRecording = kFalse;
    s.TriggerEvent = kTrue;
    s.WithExtChannel = 1;
    board.SetAnalogueSweepTimes(0, 2);
    set_wall_clock();
    const DateTime started = clock.local_now();
    run_command(window, Control::IDM_CONTROLCONTINUE);
    while (s.sweep_running != 0 && ticks < total_ticks) {
        const int before = s.sample_count;
        const int cycles_before = s.cycle_count;
        set_wall_clock();
        ASSERT_TRUE(tick());
        if (s.cycle_count > cycles_before) boundaries.push_back(s.cycle_starts[s.cycle_count - 1u]);
        if (s.sample_count > before) {
            const auto i = static_cast<std::size_t>(s.sample_count - 1);
            recorded.push_back(
                {{s.x_samples[i], s.y_samples[i], s.extra1_samples[i], s.extra2_samples[i]}});
        }
    }
    ASSERT_EQ(s.sweep_running, 0) << "the last run did not end by itself";
    const DateTime stopped = clock.local_now();
    while (ticks < total_ticks) ASSERT_TRUE(tick());
    save(99);
    ++runs;

    // The last file: title, the recorded samples with a label block and a
    // cycle line at each boundary, the closing labels and the comment lines.
    const auto value = [&](int channel, int16_t code) {
        return plain_number(board.ConvertAnalogueFloat(static_cast<int16_t>(channel), code));
    };
    const std::vector<std::string> labels = {"^A:Potential", "^A/:V", "^B:Current", "^B/:V",
                                             "^C:Amplitude", "^C/:V", "^D:Phase",   "^D/:V"};
    std::vector<std::string> expected = {";CV曲線 ｻﾝﾌﾟﾙ#:" + window.document.default_file_stem};
    std::size_t next_boundary = 0;
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        const auto& r = recorded[i];
        const std::string line = value(s.nInputChannel0, r[0]) + "," +
                                 value(s.nInputChannel1, r[1]) + "," +
                                 value(s.nInputChannel2, r[2]) + "," +
                                 value(s.nInputChannel3, r[3]);
        if (next_boundary < boundaries.size() &&
            static_cast<int>(i) == boundaries[next_boundary]) {
            expected.push_back(line);
            expected.insert(expected.end(), labels.begin(), labels.end());
            ++next_boundary;
            expected.push_back("; " + number_text(static_cast<long>(next_boundary)) + " サイクル目");
        }
        expected.push_back(line);
    }
    expected.insert(expected.end(), labels.begin(), labels.end());
    const std::vector<std::string> lines = lines_of(last_saved);
    // 13 comment lines, both resolutions and the dummy cell's current range.
    ASSERT_EQ(lines.size(), expected.size() + 16);
    EXPECT_EQ(lines.back(), ";電流レンジ : 1E-04 A/V");
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);
    EXPECT_EQ(boundaries.size(), 2u);  // each run counts its cycles afresh
    const auto date = [](const DateTime& t) {
        char text[32];
        std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", t.month, t.day,
                      t.year % 100, t.hour, t.minute, t.second);
        return std::string(text);
    };
    EXPECT_EQ(lines[expected.size() + 4], ";測定日時 = " + date(started) + " ～ " + date(stopped));

    EXPECT_EQ(ticks, total_ticks);
    EXPECT_EQ(allocating_ticks, 0) << "of " << counted_ticks << " ticks";
    EXPECT_GT(full_stores, 0);
    EXPECT_GT(step_runs, 0);
    EXPECT_GT(clears, 0);
    EXPECT_GT(saves, 0);
    ASSERT_GE(hourly_live_bytes.size(), 2u);
    std::size_t highest = 0;
    for (std::size_t h = 1; h < hourly_live_bytes.size(); ++h)
        highest = std::max(highest, hourly_live_bytes[h]);
    // Flat: after the first hour the live heap grows by no more than the
    // allocator's own bookkeeping.
    EXPECT_LE(highest, hourly_live_bytes[0] + 4 * 1024)
        << "first hour " << hourly_live_bytes[0] << " bytes, highest later " << highest;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    RecordProperty("ticks", std::to_string(ticks));
    RecordProperty("runs", runs);
    RecordProperty("peak_rss_kib", std::to_string(usage.ru_maxrss));
    std::printf("soak: %lld ticks, %d runs (%d by step), %d saves, %d clears, %d full stores, "
                "%lld ticks counted with %lld allocating, %lld run-ending ticks with %zu "
                "allocations, %lld ticks telling of a full store with %zu allocations, "
                "live heap %zu -> %zu bytes, peak RSS %ld KiB\n",
                static_cast<long long>(ticks), runs, step_runs, saves, clears, full_stores,
                static_cast<long long>(counted_ticks), static_cast<long long>(allocating_ticks),
                static_cast<long long>(run_ending_ticks), run_ending_allocations,
                static_cast<long long>(telling_ticks), telling_allocations,
                hourly_live_bytes[0], highest,
                usage.ru_maxrss);
}

}  // namespace
}  // namespace kurvo
