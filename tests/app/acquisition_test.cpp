/*
 * Drives the acquisition tick by hand against a fake driver whose readings, cycle number,
 * direction and activity the tests set between ticks. A tick reads the inputs, decides whether to
 * record, and during a run also releases the hold, stores the sample, notes cycle starts and
 * direction changes, and draws. Recording refreshes the read-outs and the tick memory even while
 * idle, but storing needs a run. When the driver reports the sweep over, the stop is queued and
 * carried out after the tick has returned, which is why the helper runs the posted work after the
 * tick.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/acquisition.h"
#include "app/run_control.h"
#include "tests/support/main_window_fixture.h"

namespace kurvo {
namespace {

using Strings = std::vector<std::string>;

// Compared as a whole with the message shown, so it has to match to the last character.
const char* const kSwitchOff = "測定機器のスイッチを切ってください!";

class Acquisition : public testing::MainWindowFixture {
protected:
    // Inputs 0 and 1 are X and Y; 2 and 3 are the extra channels. The arguments are int so that
    // callers can add offsets freely, but the result must fit int16_t.
    void read(int x, int y)
    {
        driver.inputs[0] = static_cast<int16_t>(x);
        driver.inputs[1] = static_cast<int16_t>(y);
    }
    // One timer event: the tick, then what it queued for after its return.
    void tick()
    {
        acquisition_tick(window);
        ui.run_posted();
    }
    // Recognises a record by its trace in the tick memory, which takes over the codes only when a
    // reading is recorded. It proves nothing if the same codes were recorded before, so the tests
    // vary the reading or reset the memory.
    bool recorded(int16_t x, int16_t y) const
    {
        return window.tick.last_x_code == x && window.tick.last_y_code == y;
    }
    // Time-based recording on every tick, and a run already past its release.
    void record_every_tick_in_a_run()
    {
        window.state.TriggerEvent = kFalse;
        window.state.record_tick_count = 1;
        // The tick after the start releases the hold and stores sample 0. Calls and messages up to
        // here are then dropped, so that later counts show only what the test itself causes.
        start_run(window);
        tick();
        driver.calls.clear();
        ui.messages.clear();
    }
    int count_messages(const std::string& text) const
    {
        int n = 0;
        for (const auto& m : ui.messages) n += m.text == text;
        return n;
    }
};

TEST_F(Acquisition, ChangeBasedDecisionSumsBothChangesInThresholds)
{
    struct Case {
        int dx, dy;
        bool records;
    };
    // d is |dx|/33 + |dy|/33, and a reading is recorded from d = 2 on. So 66 on one axis is just
    // enough and 65 is not, while 40 on both passes although 40/33 = 1.21 alone would not.
    const Case cases[] = {
        {70, 0, true},    // d = 2.12
        {33, 0, false},   // d = 1
        {40, 40, true},   // d = 2.42
        {20, 20, false},  // d = 1.21
        {-70, 0, true},
        {0, 66, true},    // d = 2 exactly
        {65, 0, false},   // d = 1.97
        {0, -20, false},
    };
    window.state.x_delta_codes = 33;
    window.state.y_delta_codes = 33;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy);
        // Set back for every case, so that dx and dy are the whole change whatever the case before
        // recorded.
        window.tick.last_x_code = 2048;
        window.tick.last_y_code = 2048;
        ui.controls[Control::XText].caption = "X";
        read(2048 + c.dx, 2048 + c.dy);
        tick();
        EXPECT_EQ(recorded(static_cast<int16_t>(2048 + c.dx), static_cast<int16_t>(2048 + c.dy)),
                  c.records);
        EXPECT_EQ(control(Control::XText).caption != "X", c.records);
    }
}

TEST_F(Acquisition, AJumpAcrossTheWholeCodeRangeIsRecorded)
{
    // Both axes then move by 65535 codes, more than int16_t can hold, first one way and then the
    // other.
    window.state.x_delta_codes = 1;
    window.state.y_delta_codes = 1;
    window.tick.last_x_code = -32768;
    window.tick.last_y_code = 32767;
    read(32767, -32768);
    tick();
    EXPECT_TRUE(recorded(32767, -32768));
    read(-32768, 32767);
    tick();
    EXPECT_TRUE(recorded(-32768, 32767));
}

TEST_F(Acquisition, TheFirstTickComparesWithCodeZero)
{
    window.state.x_delta_codes = 33;
    window.state.y_delta_codes = 33;
    struct Case {
        int x, y;
        bool records;
    };
    // There is no special rule for a first reading: 2048/33 is about 62 and records, 40/33 = 1.21
    // does not, and -66 reaches 2 through its absolute value.
    const Case cases[] = {{2048, 2048, true}, {40, 0, false}, {0, -66, true}};
    for (const Case& c : cases) {
        window.tick = TickMemory{};
        read(c.x, c.y);
        tick();
        EXPECT_EQ(window.tick.last_x_code != 0 || window.tick.last_y_code != 0, c.records)
            << c.x << ", " << c.y;
    }
}

TEST_F(Acquisition, ReadOutsShowTheRecordedReadingInVolts)
{
    // Code 2048 is zero volts, so 410 codes above it are 410 × 10/4096 = 1.00098 V, shown as
    // 1.001.
    read(2048 + 410, 2048);  // 410 codes of 10/4096 V
    tick();
    EXPECT_EQ(control(Control::XText).caption, " 1.001");
    EXPECT_EQ(control(Control::YText).caption, " 0.000");
}

TEST_F(Acquisition, TimeBasedRecordsEveryNthTickAlsoWhileIdle)
{
    // A tick that finds the counter at 0 records, and the counter wraps at 3; hence the very first
    // tick records, then every third.
    window.state.TriggerEvent = kFalse;
    window.state.record_tick_count = 3;
    std::vector<int> records;
    for (int t = 0; t < 10; ++t) {
        read(100 + t, 100 + t);
        tick();
        if (recorded(static_cast<int16_t>(100 + t), static_cast<int16_t>(100 + t)))
            records.push_back(t);
    }
    EXPECT_EQ(records, (std::vector<int>{0, 3, 6, 9}));
    EXPECT_EQ(window.state.sample_count, 0);  // idle: nothing stored
}

TEST_F(Acquisition, SwitchingTheMethodDoesNotResetTheTickCounter)
{
    MeasurementState& s = window.state;
    s.TriggerEvent = kFalse;
    s.record_tick_count = 4;
    tick();
    tick();
    ASSERT_EQ(s.time_tick_counter, 2);
    // Change-based ticks must leave the counter where it stands, at 2 of 4.
    s.TriggerEvent = kTrue;
    for (int t = 0; t < 3; ++t) tick();
    EXPECT_EQ(s.time_tick_counter, 2);

    s.TriggerEvent = kFalse;
    std::vector<bool> records;
    for (int t = 0; t < 3; ++t) {
        read(500 + t, 0);
        tick();
        records.push_back(recorded(static_cast<int16_t>(500 + t), 0));
    }
    // The count goes on from 2: the ticks at 2 and 3 pass, and the third finds the counter wrapped
    // to 0 and records. Had the switch reset it, the first would have recorded.
    EXPECT_EQ(records, (std::vector<bool>{false, false, true}));
}

TEST_F(Acquisition, ATickCountOfOneOrLessRecordsOnEveryTick)
{
    window.state.TriggerEvent = kFalse;
    for (int16_t count : {int16_t{1}, int16_t{0}, int16_t{-5}}) {
        SCOPED_TRACE(count);
        window.state.record_tick_count = count;
        for (int t = 0; t < 4; ++t) {
            // The offset by count keeps the readings of the three rounds apart (710 on, 700 on,
            // 650 on), so a record left from an earlier tick cannot pass for a new one.
            read(700 + t + count * 10, 0);
            tick();
            EXPECT_TRUE(recorded(static_cast<int16_t>(700 + t + count * 10), 0)) << t;
            EXPECT_EQ(window.state.time_tick_counter, 0);
        }
    }
}

TEST_F(Acquisition, TheHoldIsReleasedOnExactlyOneTickEvenWithoutARecord)
{
    // The same codes as the inputs deliver, so the change is 0 on each tick and nothing is
    // recorded.
    window.tick.last_x_code = 2048;
    window.tick.last_y_code = 2048;
    start_run(window);
    driver.calls.clear();
    for (int t = 0; t < 4; ++t) tick();  // readings unchanged: change-based never records
    // The first tick releases and clears the pending mark; the other three find it cleared. Were
    // the release tied to a record, the sweep would stay on hold here.
    EXPECT_EQ(driver.calls, Strings{"PauseAnalogueSweep(0,0)"});
    EXPECT_EQ(window.state.release_pending, 0);
    EXPECT_EQ(window.state.sample_count, 0);
}

TEST_F(Acquisition, TicksDuringTheSwitchOnMessageNeitherReleaseNorRecordNorStop)
{
    window.state.TriggerEvent = kFalse;
    window.state.record_tick_count = 1;
    driver.current_times = 1;
    // Runs inside start_run, while its switch-on message is open, as timer events do when a
    // message box keeps processing them.
    ui.while_message_open = [&] {
        driver.active = 0;  // even a driver that already reports the sweep over
        for (int t = 0; t < 3; ++t) tick();
        // Back to a running sweep before start_run goes on, since otherwise the first tick after
        // the message would end the run.
        driver.active = -1;
    };
    start_run(window);
    EXPECT_EQ(driver.count("PauseAnalogueSweep(0,0)"), 0);
    // The release is still owed: it falls to the first tick after the message, which also stores
    // the first sample.
    EXPECT_EQ(window.state.release_pending, 1);
    EXPECT_EQ(window.state.sample_count, 0);
    EXPECT_EQ(window.state.cycle_count, 0);
    EXPECT_EQ(ui.messages.size(), 1u);

    ui.while_message_open = nullptr;
    tick();
    EXPECT_EQ(driver.count("PauseAnalogueSweep(0,0)"), 1);
    EXPECT_EQ(window.state.sample_count, 1);
}

TEST_F(Acquisition, EachRunAppendedToTheStoreStartsItsOwnCycle)
{
    driver.current_times = 1;
    record_every_tick_in_a_run();  // its tick stored sample 0 in cycle 1
    tick();
    tick();
    driver.current_times = 2;
    tick();  // sample 3 begins cycle 2
    tick();
    EXPECT_EQ(control(Control::Panel3DTimes).caption, " 2");
    stop_run(window);

    // Each later run counts from 1 again; the second of them starts with the
    // number the run before ended with, and still gets its own cycle start.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // The first of these runs follows one that ended in cycle 2, the second one that ended in
        // cycle 1. In the second the number does not change, so the start of a run must itself
        // make the first sample count as a new cycle.
        driver.current_times = 1;
        ui.controls[Control::Panel3DTimes].caption = "untouched";
        // Starting a run does not empty the store, so the new cycle must begin at the present
        // sample count.
        const int32_t run_begins = window.state.sample_count;
        const int16_t cycles_before = window.state.cycle_count;
        start_run(window);
        tick();
        tick();
        EXPECT_EQ(control(Control::Panel3DTimes).caption, " 1");
        stop_run(window);
        const MeasurementState& s = window.state;
        ASSERT_EQ(s.cycle_count, cycles_before + 1);
        EXPECT_EQ(s.cycle_starts[static_cast<std::size_t>(cycles_before)], run_begins);
    }
    const MeasurementState& s = window.state;
    // Five samples from the first run, three in cycle 1 and two in cycle 2, then two from each
    // later run; so the starts are 0, 3, 5 and 7.
    EXPECT_EQ(s.sample_count, 9);
    ASSERT_EQ(s.cycle_count, 4);
    EXPECT_EQ(s.cycle_starts[0], 0);
    EXPECT_EQ(s.cycle_starts[1], 3);
    EXPECT_EQ(s.cycle_starts[2], 5);
    EXPECT_EQ(s.cycle_starts[3], 7);
}

TEST_F(Acquisition, ADriverStillAtCycleZeroAfterTheReleaseAddsNoEmptyCycle)
{
    // Cycle number 0 means that no cycle has begun; a start noted for it would leave a cycle that
    // sample 1 closes at once.
    driver.current_times = 0;
    record_every_tick_in_a_run();  // sample 0, no cycle yet
    EXPECT_EQ(window.state.cycle_count, 0);
    driver.current_times = 1;
    tick();  // sample 1 begins cycle 1
    tick();
    const MeasurementState& s = window.state;
    ASSERT_EQ(s.cycle_count, 1);
    EXPECT_EQ(s.cycle_starts[0], 1);
    EXPECT_EQ(control(Control::Panel3DTimes).caption, " 1");
}

TEST_F(Acquisition, ARisingFirstCycleLightsItsIndicatorFromTheFirstSample)
{
    const auto mark = [&] {
        // The indicators are only ever set to -1 (lit) or 0, so a 7 that survives the tick shows
        // that they were not touched.
        ui.controls[Control::Option3DUp].value = 7;
        ui.controls[Control::Option3DDown].value = 7;
    };
    driver.current_dir = 0;
    driver.current_times = 1;
    window.state.TriggerEvent = kFalse;
    window.state.record_tick_count = 1;
    // At startup, and after a run that ended while rising.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        mark();
        // Direction 0 is rising and also what the tick memory holds beforehand, so a plain
        // comparison would see no change. The first sample of a run has to set the indicators
        // regardless.
        start_run(window);
        tick();
        EXPECT_EQ(control(Control::Option3DUp).value, -1);
        EXPECT_EQ(control(Control::Option3DDown).value, 0);
        mark();
        tick();  // still rising: left as it is
        EXPECT_EQ(control(Control::Option3DUp).value, 7);
        stop_run(window);
    }
}

TEST_F(Acquisition, DirectionIndicatorsChangeOnlyWhenTheDirectionDoes)
{
    record_every_tick_in_a_run();
    const auto mark = [&] {
        ui.controls[Control::Option3DUp].value = 7;
        ui.controls[Control::Option3DDown].value = 7;
    };
    struct Step {
        int16_t dir;
        int up, down;  // 7: not touched
    };
    // Zero is rising and any other value falling. The step from -1 to 1 sets the pair again,
    // because the raw value is compared, though the lit indicator stays the same.
    const Step steps[] = {{0, 7, 7}, {-1, 0, -1}, {-1, 7, 7}, {1, 0, -1}, {0, -1, 0}, {0, 7, 7}};
    for (const Step& step : steps) {
        mark();
        driver.current_dir = step.dir;
        tick();
        EXPECT_EQ(control(Control::Option3DUp).value, step.up) << step.dir;
        EXPECT_EQ(control(Control::Option3DDown).value, step.down) << step.dir;
    }
}

TEST_F(Acquisition, AFullStoreKeepsItsSamplesAndWritesTheSpareSlot)
{
    // Fills indices 0 to 8189, which leaves room for two more counted samples.
    fill_store(8190);
    const int16_t kept = window.state.x_samples[8189];
    record_every_tick_in_a_run();  // stores sample 8190
    // The first of these readings takes index 8191 and brings the count to 8192. The next three
    // all go to index 8192, each over the last, so the spare slot ends with 3004 while the count
    // stands still.
    for (int t = 1; t <= 4; ++t) {
        read(3000 + t, 3100 + t);
        tick();
    }
    const MeasurementState& s = window.state;
    EXPECT_EQ(s.sample_count, 8192);
    EXPECT_EQ(control(Control::StatusText).caption, "0.0%");
    EXPECT_EQ(s.x_samples[8189], kept);
    EXPECT_EQ(s.x_samples[8190], 2048);
    EXPECT_EQ(s.x_samples[8191], 3001);
    EXPECT_EQ(s.x_samples[8192], 3004);
    EXPECT_EQ(s.y_samples[8192], 3104);
    // A full store does not end the run; the sweep goes on and the latest reading remains
    // available.
    EXPECT_EQ(s.sweep_running, kTrue);
}

TEST_F(Acquisition, AFullCycleTableKeepsItsCountAndWritesTheSpareEntry)
{
    window.state.cycle_count = 511;
    // Stands for the start of the 511th cycle, the last one counted so far.
    window.state.cycle_starts[510] = 0;
    record_every_tick_in_a_run();  // cycle number 0 as before: no entry
    ASSERT_EQ(window.state.cycle_count, 511);
    // Number 1 takes entry 511 and raises the count to 512. Numbers 2 and 3 both write entry 512,
    // which ends with 3, the index of the last sample's start.
    for (int16_t n = 1; n <= 3; ++n) {
        driver.current_times = n;
        tick();
    }
    const MeasurementState& s = window.state;
    EXPECT_EQ(s.cycle_count, 512);
    EXPECT_EQ(s.cycle_starts[511], 1);
    EXPECT_EQ(s.cycle_starts[512], 3);  // the latest start, uncounted
    EXPECT_EQ(s.sample_count, 4);
}

TEST_F(Acquisition, ExtraChannelsAreReadAndStoredOnlyWhenSwitchedOn)
{
    struct Case {
        int16_t with_ext;
        int reads_per_tick;
        int16_t stored;
    };
    // Only the value 1 switches the channels on; 2 counts as off, so a test for non-zero would be
    // wrong here.
    const Case cases[] = {{1, 4, 1234}, {0, 2, -1}, {2, 2, -1}};
    record_every_tick_in_a_run();
    driver.inputs[2] = 1234;
    driver.inputs[3] = 4321;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.with_ext);
        MeasurementState& s = window.state;
        s.WithExtChannel = c.with_ext;
        const auto at = static_cast<std::size_t>(s.sample_count);
        // Marks the slot that the coming tick will fill, so that an untouched channel can be told
        // from a stored reading.
        s.extra1_samples[at] = -1;
        s.extra2_samples[at] = -1;
        const int reads = driver.input_reads;
        tick();
        EXPECT_EQ(driver.input_reads - reads, c.reads_per_tick);
        EXPECT_EQ(s.extra1_samples[at], c.stored);
        EXPECT_EQ(s.extra2_samples[at], c.stored == -1 ? -1 : 4321);
    }
}

TEST_F(Acquisition, IdleTicksShowReadingsButStoreNothing)
{
    // In a run, these would begin a cycle and switch the indicators. Idle ticks must not even
    // remember them, or the next run would compare its first sample with stale values.
    driver.current_times = 5;
    driver.current_dir = -1;
    read(3000, 1000);
    tick();
    EXPECT_TRUE(recorded(3000, 1000));
    EXPECT_EQ(window.state.sample_count, 0);
    EXPECT_EQ(window.state.cycle_count, 0);
    EXPECT_EQ(window.tick.last_sweep_count, 0);
    EXPECT_EQ(window.tick.last_direction, 0);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Acquisition, EachTickExtendsTheTraceByTheNewSamples)
{
    record_every_tick_in_a_run();  // sample 0: nothing to join yet
    for (int t = 1; t <= 3; ++t) {
        read(2048 + 100 * t, 2048);
        const int before = ui.lines_drawn();
        tick();
        // One segment per tick joins the new sample to the one before. Redrawing the whole trace
        // would give 1, 2 and 3 lines instead; plotted_index remembers how far the drawing has
        // come.
        EXPECT_EQ(ui.lines_drawn() - before, 1) << t;
    }
    EXPECT_EQ(window.state.plotted_index, 3);
}

TEST_F(Acquisition, TheDriverEndingTheSweepStopsTheRunOnceEvenWithTicksDuringTheMessage)
{
    record_every_tick_in_a_run();
    window.document.document_modified = kFalse;
    // The driver still reports the sweep over while the switch-off message is open, so these ticks
    // would queue further stops if the run were not already marked as ended.
    ui.while_message_open = [&] {
        for (int t = 0; t < 3; ++t) tick();
    };
    driver.active = 0;
    tick();
    tick();
    EXPECT_EQ(count_messages(kSwitchOff), 1);
    EXPECT_EQ(driver.count("StopAnalogueSweep(0)"), 1);
    EXPECT_EQ(window.state.sweep_running, kFalse);
    EXPECT_EQ(window.document.document_modified, kTrue);
    EXPECT_TRUE(control(Control::ContinueButton).enabled);
    EXPECT_FALSE(control(Control::PauseButton).enabled);
    EXPECT_EQ(window.state.sample_count, 2);  // the stopping tick's sample, then none
}

TEST_F(Acquisition, TheEndOfTheSweepIsStoppedOnlyAfterTheTickHasReturned)
{
    record_every_tick_in_a_run();
    driver.active = 0;
    // Called directly instead of through tick(), which would run the queued stop at once and hide
    // the moment between the two.
    acquisition_tick(window);
    // Nothing was stopped from within the tick: the timer's handler returns
    // before the switch-off message opens.
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(window.state.sweep_running, kTrue);
    ASSERT_EQ(ui.posted.size(), 1u);

    // The operator stops the run before the queued stop comes round.
    stop_run(window);
    // The queued stop finds the run already ended and has to do nothing: a second pass would show
    // the message again and send the driver another stop.
    ui.run_posted();
    EXPECT_EQ(count_messages(kSwitchOff), 1);
    EXPECT_EQ(driver.count("StopAnalogueSweep(0)"), 1);
}

TEST_F(Acquisition, AnIdleDriverThatReportsNoSweepDoesNotStopAnything)
{
    // The same report ends a sweep during a run, so the tick must look at its own running state
    // before it acts on the driver's.
    driver.active = 0;
    for (int t = 0; t < 3; ++t) tick();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(driver.calls.empty());
}

}  // namespace
}  // namespace kurvo
