/*
 * Checks how a main window starts, is asked to close and shuts down. startup reads the settings
 * file into the measurement state, derives tick and code counts from it, opens the driver and
 * prepares the controls; shutdown closes the driver and writes the settings back. close_query may
 * stop a sweep and ask about saving, while close_without_asking does its work without a message.
 * Many tests write a settings file by hand, start a window on it, and compare either the fields or
 * the text written at the end.
 */
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "app/acquisition.h"
#include "app/run_control.h"
#include "app/window_lifecycle.h"
#include "formats/journal_file.h"
#include "state/main_window.h"
#include "state/settings.h"
#include "tests/support/fake_driver.h"
#include "tests/support/fake_window.h"
#include "tests/support/file_bytes.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

using testing::FakeDriver;
using testing::FakeWindow;

class WindowLifecycle : public ::testing::Test {
protected:
    // Replaces the whole file. The stream is a temporary that closes at the end of the statement,
    // so a startup on the next line reads the complete text.
    void write_settings_file(const std::string& text)
    {
        std::ofstream(settings.file_path()) << text;
    }
    std::string settings_file() const
    {
        return testing::file_bytes(settings.file_path());
    }

    // The folder has to come before the settings kept in it, and the window last, since it is
    // built from the members above it.
    testing::TempDir dir;
    Settings settings{"kurvo", dir.path()};
    FakeDriver driver;
    FakeWindow ui;
    testing::ManualClock clock;
    MainWindow window{driver, settings, clock, ui.ports()};
};

TEST_F(WindowLifecycle, FirstStartWithoutSettingsFileUsesDefaults)
{
    startup(window);
    const MeasurementState& s = window.state;

    EXPECT_EQ(s.SampleNumber, 0);
    EXPECT_EQ(s.nInputChannel0, 0);
    EXPECT_EQ(s.nInputChannel1, 1);
    EXPECT_EQ(s.nInputChannel2, 2);
    EXPECT_EQ(s.nInputChannel3, 3);
    EXPECT_EQ(s.nOutputChannel0, 0);
    EXPECT_EQ(s.TriggerEvent, kTrue);
    EXPECT_FLOAT_EQ(s.TimeInterval, 1.0f);
    // One second at 50 ms a tick makes 20 ticks.
    EXPECT_EQ(s.record_tick_count, 20);
    EXPECT_FLOAT_EQ(s.xDelta, 0.01f);
    EXPECT_FLOAT_EQ(s.yDelta, 0.01f);
    EXPECT_EQ(s.x_delta_codes, 4);  // 0.01 V at 10/4096 V per code
    EXPECT_EQ(s.y_delta_codes, 4);
    EXPECT_EQ(s.WithExtChannel, 0);
    EXPECT_EQ(s.StepRecording, kFalse);
    EXPECT_FLOAT_EQ(s.StepDelta, 0.001f);
    // 0.001 V is 0.4096 of a code, and times 65535 that gives about 26843: a step smaller than one
    // code is still kept as a usable number.
    EXPECT_NEAR(s.step_units, 0.001 / (10.0 / 4096) * 65535, 0.01);
    EXPECT_FALSE(s.board_times_readings);  // the fake board reads only when asked

    EXPECT_EQ(s.zero_code, 2048);
    EXPECT_DOUBLE_EQ(s.volts_per_output_code, 10.0 / 4096);
    EXPECT_DOUBLE_EQ(s.base_scale, 1.0 / 8);
    // The sweep codes come from the driver at start, not from the settings file.
    EXPECT_EQ(s.begin_code, driver.begin);
    EXPECT_EQ(s.low_code, driver.low);
    EXPECT_EQ(s.high_code, driver.high);
    EXPECT_EQ(s.rest_code, driver.rest);
    EXPECT_EQ(s.ini_file_path, driver.ini_file);

    // Each store has one place more than its capacity: 8192 samples need 8193 places.
    EXPECT_EQ(s.x_samples.size(), 8193u);
    EXPECT_EQ(s.extra2_samples.size(), 8193u);
    EXPECT_EQ(s.cycle_starts.size(), 513u);
    EXPECT_EQ(s.sample_count, 0);
    EXPECT_EQ(s.cycle_count, 0);

    EXPECT_EQ(ui.caption, "KURVO - (無題)");
    EXPECT_EQ(window.document.app_title, "KURVO");
    EXPECT_EQ(ui.state(Control::StatusText).caption, "100.0%");
    EXPECT_TRUE(ui.state(Control::IntTimer).enabled);
    // At step 0 the bars reach ±10 V: 4096 codes at 1/8 view unit each.
    for (Control bar : {Control::HScrollBar, Control::VScrollBar}) {
        const auto& b = ui.state(bar);
        EXPECT_EQ(b.minimum, -512);
        EXPECT_EQ(b.maximum, 512);
        EXPECT_EQ(b.small_change, 5);
        EXPECT_EQ(b.large_change, 20);
        EXPECT_EQ(b.value, 0);
    }
    EXPECT_EQ(s.view.zoom_x, 0);
    EXPECT_EQ(s.view.zoom_y, 0);
    // No view stored: the first layout shows the sweep window.
    EXPECT_TRUE(s.fit_on_first_layout);
    // A range of 0 means that it is not known, and the Y read-out then has no unit of current.
    EXPECT_EQ(s.CurrentRange, 0.0);
    EXPECT_EQ(s.driver_current_range, 0.0);
    EXPECT_EQ(s.y_readout_pattern, " #0.000");
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"OpenAnalogue(0)"}));
}

// A device type of 0 tells startup that no board has been set up, so the driver's setup has to
// come before the open call.
TEST_F(WindowLifecycle, BoardNotConfiguredOpensDriverSetupFirst)
{
    driver.device_type = 0;
    startup(window);
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"SetupAnalogue", "OpenAnalogue(0)"}));
}

TEST_F(WindowLifecycle, HelpFileSitsBesideTheProgram)
{
    // The folder must be set before startup, which builds the help file's path from it.
    window.program_directory = "/opt/kurvo/bin";
    startup(window);
    EXPECT_EQ(window.document.help_file, "/opt/kurvo/bin/kurvo.HLP");
}

// Values a hand-edited settings file may hold, and what the field becomes.
struct StoredValue {
    const char* key;
    const char* text;
    double expected;
};

// Finds the field that belongs to a settings key and widens it to double, so that whole numbers
// and fractions can share one table. A key missing from the chain fails the test instead of
// passing as 0.
double field_of(const MainWindow& w, const std::string& key)
{
    const MeasurementState& s = w.state;
    if (key == "SampleNumber") return s.SampleNumber;
    if (key == "nInputChannel0") return s.nInputChannel0;
    if (key == "nInputChannel1") return s.nInputChannel1;
    if (key == "nInputChannel2") return s.nInputChannel2;
    if (key == "nInputChannel3") return s.nInputChannel3;
    if (key == "nOutputChannel0") return s.nOutputChannel0;
    if (key == "TriggerEvent") return s.TriggerEvent;
    if (key == "TimeInterval") return s.TimeInterval;
    if (key == "xDelta") return s.xDelta;
    if (key == "yDelta") return s.yDelta;
    if (key == "WithExtChannel") return s.WithExtChannel;
    if (key == "SampleCapacity") return s.sample_capacity;
    if (key == "StepRecording") return s.StepRecording;
    if (key == "StepDelta") return s.StepDelta;
    ADD_FAILURE() << "unknown key " << key;
    return 0;
}

// Blanks in front are skipped, reading stops at the first character that does not belong to a
// number, and text without a number counts as 0. Whole-number fields are rounded, so 12.6 becomes
// 13. A number too large for the field's type falls back to the default, while one that can be
// held but is out of range is limited. The longest interval, 1638.35 s, is 32767 ticks of 50 ms.
TEST_F(WindowLifecycle, StoredValuesAreReadClampedOrRefused)
{
    const StoredValue cases[] = {
        {"SampleNumber", " 13", 13},
        {"SampleNumber", "13", 13},
        {"SampleNumber", "12abc", 12},
        {"SampleNumber", "1e3", 1000},
        {"SampleNumber", "12.6", 13},
        {"SampleNumber", "99999", 32767},  // clamped
        {"SampleNumber", "-5", 0},         // clamped
        {"SampleNumber", "", 0},
        {"nInputChannel0", "-7", -7},      // kept: the channel dialog shows it as out of range
        {"nInputChannel1", "9", 9},
        {"nInputChannel1", "1e9", 32767},  // held to 16 bits
        {"nInputChannel2", "-1", -1},      // "no selection" of the channel dialog
        {"nInputChannel3", "2", 2},
        {"nOutputChannel0", "2", 2},
        {"nOutputChannel0", "1", 1},
        {"TriggerEvent", "abc", 0},        // not a number reads as 0: time-based
        {"TriggerEvent", "5", 5},          // kept; nonzero counts as true
        {"TriggerEvent", "0", 0},
        {"TimeInterval", "1e9", 1638.35},  // clamped to the longest interval
        {"TimeInterval", "-1e9", -1638.35},
        {"TimeInterval", "1e999", 1.0},    // no float holds it: default
        {"TimeInterval", " .1", 0.1},
        {"xDelta", "1e999", 0.01},
        {"xDelta", "0", 0},
        {"yDelta", "-3", -3},
        {"WithExtChannel", "7", 7},        // kept as it is: only 1 means on
        {"WithExtChannel", "-1", -1},
        {"WithExtChannel", "1", 1},
        {"WithExtChannel", "0.6", 1},
        {"WithExtChannel", "99999", 32767},
        {"WithExtChannel", "-1e9", -32768},
        {"WithExtChannel", "0", 0},
        {"StepRecording", "-1", -1},
        {"StepRecording", "abc", 0},
        {"StepDelta", "0.0005", 0.0005},
        {"StepDelta", "1e999", 0.001},     // no float holds it: default
        {"SampleCapacity", "2000000", 2000000},
        {"SampleCapacity", "100000.4", 100000},
        {"SampleCapacity", "9e9", 2000000},  // held to the largest store
        {"SampleCapacity", "100", 8192},     // and to the store of old
        {"SampleCapacity", "abc", 8192},
        {"SampleCapacity", "1e999", 8192},   // no double holds it: the store of old
    };
    for (const StoredValue& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.text);
        write_settings_file(std::string("[kurvo]\n") + c.key + "=" + c.text + "\n");
        // Each case gets a new window, so a field cannot pass on a value left by the case before.
        MainWindow w{driver, settings, clock, ui.ports()};
        startup(w);
        // The tolerance leaves room for float fields: near 1638.35 neighbouring floats lie more
        // than 0.0001 apart, so the stored value is slightly off.
        EXPECT_NEAR(field_of(w, c.key), c.expected, 1e-4);
    }
}

// The store is made once at start for as many samples as the setting says,
// and the memory read-out counts them; the setting is only read.
TEST_F(WindowLifecycle, TheStoreHoldsAsManySamplesAsTheSettingSays)
{
    write_settings_file("[kurvo]\nSampleCapacity=2000000\n");
    startup(window);
    MeasurementState& s = window.state;
    EXPECT_EQ(s.sample_capacity, 2000000);
    // All four stores must grow together, as a sample has its place at the same index in each. The
    // cycle table does not depend on this setting.
    for (const auto* samples : {&s.x_samples, &s.y_samples, &s.extra1_samples, &s.extra2_samples})
        EXPECT_EQ(samples->size(), 2000001u);
    EXPECT_EQ(s.cycle_starts.size(), 513u);
    EXPECT_EQ(ui.state(Control::StatusText).caption, "100.0%");

    shutdown(window);
    // A positive number written by shutdown has a blank after the equals sign, as in
    // "SampleNumber= 13". Finding the key without one shows that the operator's line was left as
    // it was, and the second search shows that no other line was added.
    EXPECT_NE(settings_file().find("SampleCapacity=2000000"), std::string::npos);
    EXPECT_EQ(settings_file().find("SampleCapacity", settings_file().find("SampleCapacity") + 1),
              std::string::npos);
}

// Values the program cannot use as they stand must still not be corrected behind the operator's
// back. They come out in the written form, where a positive number has a blank in the place of the
// sign.
TEST_F(WindowLifecycle, HandEditedChannelsAndTriggerEventSurviveAStartUnchanged)
{
    write_settings_file("[kurvo]\nnInputChannel1=9\nnOutputChannel0=-4\nTriggerEvent=5\n");
    MainWindow w{driver, settings, clock, ui.ports()};
    startup(w);
    shutdown(w);
    for (const char* line : {"nInputChannel1= 9\n", "nOutputChannel0=-4\n", "TriggerEvent= 5\n"})
        EXPECT_NE(settings_file().find(line), std::string::npos) << line << settings_file();
}

TEST_F(WindowLifecycle, AStoredExtraChannelValueOtherThanOneLeavesThemOff)
{
    // The first of each pair is what the file holds, the second what must be written back, with
    // the blank in front of a positive number.
    const std::pair<const char*, const char*> cases[] = {{"7", " 7"}, {"-1", "-1"}};
    for (const auto& [stored, written] : cases) {
        SCOPED_TRACE(stored);
        write_settings_file(std::string("[kurvo]\nWithExtChannel=") + stored + "\n");
        MainWindow w{driver, settings, clock, ui.ports()};
        startup(w);
        // Recording by time on each tick makes a single tick take exactly one sample. This has to
        // follow startup, which sets both fields from the file.
        w.state.TriggerEvent = kFalse;
        w.state.record_tick_count = 1;
        start_run(w);
        EXPECT_EQ(w.state.channel_text, "AD #0,#1- DA #0");
        const int reads = driver.input_reads;
        acquisition_tick(w);
        // Counting the difference leaves out reads made before the tick. With the extra channels
        // on, the tick would read more than two inputs.
        EXPECT_EQ(driver.input_reads - reads, 2);  // X and Y only
        EXPECT_EQ(w.state.sample_count, 1);
        stop_run(w);
        shutdown(w);
        EXPECT_NE(settings_file().find(std::string("WithExtChannel=") + written + "\n"),
                  std::string::npos);
    }
}

// The interval is divided by 50 ms and rounded. A positive interval gives at least one tick, but a
// negative one keeps its sign: -1 s becomes -20 ticks.
TEST_F(WindowLifecycle, DerivedCountsFollowTheStoredSettings)
{
    struct Case {
        const char* file;
        int ticks, x_codes, y_codes;
    } cases[] = {
        {"TimeInterval=0.01\n", 1, 4, 4},     // 0.2 ticks round to 0, raised to 1
        {"TimeInterval=0.075\n", 2, 4, 4},    // 1.5 ticks round to 2
        {"TimeInterval=1e9\n", 32767, 4, 4},
        {"TimeInterval=-1\n", -20, 4, 4},
        {"xDelta=0\nyDelta=-1\n", 20, 1, 1},  // never below one code
        {"xDelta=1e9\n", 20, 30719, 4},       // bounded by what the driver answers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The section is written in capitals here although the settings are named "kurvo", so the
        // name has to be matched without regard to case.
        write_settings_file(std::string("[KURVO]\n") + c.file);
        MainWindow w{driver, settings, clock, ui.ports()};
        startup(w);
        EXPECT_EQ(w.state.record_tick_count, c.ticks);
        EXPECT_EQ(w.state.x_delta_codes, c.x_codes);
        EXPECT_EQ(w.state.y_delta_codes, c.y_codes);
    }
}

// Three hundred sevens still fit into a double, so the value is limited to 32767 and not replaced
// by the default. The equal key under [Other] must neither be read nor rewritten, and the comment
// line has to survive the writing at shutdown.
TEST_F(WindowLifecycle, OverlongAndForeignLinesDoNotDisturbTheKeys)
{
    write_settings_file("; kept\n[kurvo]\n" + std::string(300, 'k') + "=5\n" +
                        "SampleNumber=" + std::string(300, '7') + "\n[Other]\nSampleNumber=4\n");
    startup(window);
    EXPECT_EQ(window.state.SampleNumber, 32767);
    shutdown(window);
    const std::string text = settings_file();
    EXPECT_NE(text.find("; kept"), std::string::npos);
    EXPECT_NE(text.find("[Other]\nSampleNumber=4"), std::string::npos);
}

TEST_F(WindowLifecycle, ShutdownClosesTheDriverAndWritesItsKeysInOrder)
{
    startup(window);
    // Forgets the open call, so the comparison below sees only what shutdown does.
    driver.calls.clear();
    window.state.SampleNumber = 13;
    window.state.StepRecording = kTrue;
    window.state.StepDelta = 0.0025f;
    window.state.TimeInterval = 0.1f;
    window.state.TriggerEvent = kFalse;
    window.state.nInputChannel1 = 3;
    shutdown(window);

    EXPECT_EQ(driver.calls, (std::vector<std::string>{"CloseAnalogue(0)"}));
    const std::string text = settings_file();
    const char* keys[] = {"SampleNumber", "TriggerEvent", "TimeInterval", "xDelta",
                          "yDelta", "WithExtChannel", "nInputChannel0", "nInputChannel1",
                          "nInputChannel2", "nInputChannel3", "nOutputChannel0",
                          "StepRecording", "StepDelta"};
    std::size_t at = 0;
    // Each search starts behind the key found before it, so a key out of order is not found. The
    // line break in front of the name keeps it from matching the end of a longer key.
    for (const char* key : keys) {
        const std::size_t found = text.find(std::string("\n") + key + "=", at);
        ASSERT_NE(found, std::string::npos) << key << " missing or out of order in\n" << text;
        at = found + 1;
    }
    // Numbers are written with a place for the sign and without a zero before the point, so 0.1
    // appears as " .1".
    EXPECT_NE(text.find("SampleNumber= 13"), std::string::npos);
    EXPECT_NE(text.find("TimeInterval= .1"), std::string::npos);

    MainWindow again{driver, settings, clock, ui.ports()};
    startup(again);
    EXPECT_EQ(again.state.SampleNumber, 13);
    EXPECT_FLOAT_EQ(again.state.TimeInterval, 0.1f);
    EXPECT_EQ(again.state.TriggerEvent, kFalse);
    EXPECT_EQ(again.state.nInputChannel1, 3);
    EXPECT_EQ(again.state.StepRecording, kTrue);
    EXPECT_FLOAT_EQ(again.state.StepDelta, 0.0025f);
    // The count is not stored but worked out again from the interval: 0.1 s at 50 ms makes 2
    // ticks.
    EXPECT_EQ(again.state.record_tick_count, 2);
}

// The zoom is kept in the state but the scroll position in the scroll bars, so a stored view has
// to be gathered from both and handed back to both.
TEST_F(WindowLifecycle, TheOperatorsRangeAndTheViewAreKeptFromOneStartToTheNext)
{
    startup(window);
    window.state.CurrentRange = 2.5e-4;
    window.state.view.zoom_x = 6;
    window.state.view.zoom_y = -3;
    ui.controls[Control::HScrollBar].value = 333;
    ui.controls[Control::VScrollBar].value = -12;
    shutdown(window);
    const std::string text = settings_file();
    // The range in µA/V, as the board's own settings keep it.
    for (const char* key :
         {"CurrentRange= 250", "ZoomX= 6", "ZoomY=-3", "ScrollX= 333", "ScrollY=-12"})
        EXPECT_NE(text.find(key), std::string::npos) << key << " in\n" << text;

    // A second fake window starts with bars of its own, so the scroll values found in it can only
    // come from the file.
    FakeWindow again_ui;
    MainWindow again{driver, settings, clock, again_ui.ports()};
    startup(again);
    EXPECT_DOUBLE_EQ(again.state.CurrentRange, 2.5e-4);
    EXPECT_EQ(again.state.y_readout_pattern, " #0.0 µA");
    EXPECT_EQ(again.state.view.zoom_x, 6);
    EXPECT_EQ(again.state.view.zoom_y, -3);
    EXPECT_EQ(again_ui.state(Control::HScrollBar).value, 333);
    EXPECT_EQ(again_ui.state(Control::VScrollBar).value, -12);
    EXPECT_FALSE(again.state.fit_on_first_layout);
}

TEST_F(WindowLifecycle, AStoredRangeNoInstrumentHasIsNotKnown)
{
    write_settings_file("[kurvo]\nCurrentRange=2.5\n");
    startup(window);
    // The file holds µA/V and the state A/V, so 2.5 is read as 2.5e-6.
    EXPECT_DOUBLE_EQ(window.state.CurrentRange, 2.5e-6);

    // The same window is started again with 2.5e-6 still in its state. Reading 0 afterwards shows
    // that startup clears a range it refuses and does not just leave the field alone.
    for (const char* stored : {"0", "-100", "1e10", "wide", "1e-30"}) {
        SCOPED_TRACE(stored);
        write_settings_file(std::string("[kurvo]\nCurrentRange=") + stored + "\n");
        startup(window);
        EXPECT_EQ(window.state.CurrentRange, 0.0);
        EXPECT_EQ(window.state.y_readout_pattern, " #0.000");
    }
}

TEST_F(WindowLifecycle, UnwritableSettingsFolderStillClosesCleanly)
{
    std::ofstream(dir.path() / "plain-file") << "x";
    // A folder cannot be made below a plain file, so writing the settings must fail. shutdown has
    // to get through that without throwing, and still close the driver.
    Settings nowhere{"kurvo", dir.path() / "plain-file" / "config"};
    MainWindow w{driver, nowhere, clock, ui.ports()};
    startup(w);
    w.state.SampleNumber = 5;
    EXPECT_NO_THROW(shutdown(w));
    EXPECT_EQ(driver.count("CloseAnalogue(0)"), 1);
}

TEST_F(WindowLifecycle, ClosingWhileIdleAndUnchangedAsksNothing)
{
    startup(window);
    EXPECT_TRUE(close_query(window));
    EXPECT_TRUE(ui.messages.empty());
}

// Answering No must have no effect at all: the sweep keeps running and the driver receives no
// call. The sweep is marked as running by hand, as no real run is needed for the question.
TEST_F(WindowLifecycle, ClosingWhileRunningAndAnsweringNoKeepsEverything)
{
    startup(window);
    window.state.sweep_running = kTrue;
    driver.calls.clear();
    ui.answers = {Answer::No};

    EXPECT_FALSE(close_query(window));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "掃引は継続中です。プログラムを停止しますか？");
    EXPECT_EQ(ui.messages[0].title, "掃引中");
    EXPECT_EQ(ui.messages[0].buttons, Buttons::YesNo);
    EXPECT_EQ(ui.messages[0].icon, Icon::Exclamation);
    EXPECT_EQ(window.state.sweep_running, kTrue);
    EXPECT_TRUE(driver.calls.empty());
}

TEST_F(WindowLifecycle, ClosingWhileRunningAndAnsweringYesStopsThenAsksToSave)
{
    startup(window);
    window.state.sweep_running = kTrue;
    // Answers are used up in order by the questions: Yes stops the sweep, No declines the save.
    // The reminder to switch off the instrument lies between them and takes no answer.
    ui.answers = {Answer::Yes, Answer::No};

    EXPECT_TRUE(close_query(window));
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[1].text, "測定機器のスイッチを切ってください!");
    EXPECT_EQ(ui.messages[2].text, "変更を (無題) に保存しますか?");
    EXPECT_EQ(window.state.sweep_running, kFalse);
    EXPECT_EQ(driver.count("StopAnalogueSweep(0)"), 1);
}

// The timer goes on while a question is open, so a sweep can end on its own before the operator
// answers. The Yes then meets a sweep that has already been stopped, and must not pause or stop
// the driver again, nor repeat the reminder.
TEST_F(WindowLifecycle, ASweepEndingWhileTheCloseQuestionIsOpenIsStoppedOnce)
{
    startup(window);
    start_run(window);
    acquisition_tick(window);  // releases the hold
    driver.calls.clear();
    ui.messages.clear();
    bool ended = false;
    ui.while_message_open = [&] {
        // The hook runs again for the messages that follow, including one opened by the tick
        // below. The flag is therefore set before that tick.
        if (ended) return;
        // The driver finishes its cycles; the timer ticks behind the question.
        ended = true;
        driver.active = 0;
        acquisition_tick(window);
        ui.run_posted();
    };
    ui.answers = {Answer::Yes, Answer::No};

    EXPECT_TRUE(close_query(window));
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].text, "掃引は継続中です。プログラムを停止しますか？");
    EXPECT_EQ(ui.messages[1].text, "測定機器のスイッチを切ってください!");
    EXPECT_EQ(ui.messages[2].text, "変更を (無題) に保存しますか?");
    EXPECT_EQ(driver.count("PauseAnalogueSweep(0,1)"), 1);
    EXPECT_EQ(driver.count("StopAnalogueSweep(0)"), 1);
}

// While a save is in progress the close is turned down without a message, so the window cannot go
// away in the middle of the writing.
TEST_F(WindowLifecycle, ClosingDuringASaveIsRefused)
{
    startup(window);
    window.saving = true;
    EXPECT_FALSE(close_query(window));
    EXPECT_TRUE(ui.messages.empty());
}

// The session ends or the program is told to stop: nothing may be asked,
// whatever the window is doing. The board's sweep stops, the settings are
// written, and an unsaved measurement keeps its journal for the next start.
TEST_F(WindowLifecycle, ACloseThatCannotAskStopsTheBoardKeepsTheJournalAndWritesTheSettings)
{
    // The moment at which the close arrives. Two of them lie inside start_run or stop_run, while
    // those are held up by an open message.
    enum class When { Running, SwitchOnMessageOpen, SwitchOffMessageOpen, StartStopButton, Saved };
    const struct {
        const char* name;
        When when;
        // A journal is kept only where readings were taken and not saved. With the switch-on
        // message still open there are none yet, and the board's own start/stop button records
        // none.
        bool journal_kept;
    } cases[] = {
        {"a run recording", When::Running, true},
        {"the switch-on message open", When::SwitchOnMessageOpen, false},
        {"the switch-off message open", When::SwitchOffMessageOpen, true},
        {"the board's own start/stop", When::StartStopButton, false},
        {"idle, everything saved", When::Saved, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Folder, settings, driver and window are new for each case, so a journal or a driver call
        // cannot be carried over from another one.
        testing::TempDir folder;
        Settings own{"kurvo", folder.path()};
        FakeDriver board;
        FakeWindow screen;
        MainWindow w{board, own, clock, screen.ports()};
        w.journal_folder = folder.path() / "state";
        startup(w);
        // A value other than the default of 1 s, so that finding it in the file proves that the
        // settings were written by the close.
        w.state.TimeInterval = 0.25f;
        w.state.TriggerEvent = kFalse;
        w.state.record_tick_count = 1;
        // What the close left, seen at once: in the program nothing runs after it.
        struct Seen {
            std::vector<std::string> calls;
            std::size_t messages = 0;
            int16_t sweep_running = 0;
            double interval = 0;
            std::size_t journals = 0;
            JournalContents journal;
            int samples = 0;
        };
        std::optional<Seen> seen;
        const auto close_now = [&] {
            // The hook can be called again by later messages. Only the first call closes the
            // window and takes the record.
            if (seen) return;
            // Both lists are emptied just before the close, so what is recorded afterwards was
            // done by the close alone.
            board.calls.clear();
            screen.messages.clear();
            close_without_asking(w);
            // The record is taken straight away because start_run or stop_run carries on in the
            // test once the hook returns. The journal count and contents are filled in below.
            seen = Seen{board.calls, screen.messages.size(), w.state.sweep_running,
                        own.read_ini_number("TimeInterval", -1), 0, {}, w.state.sample_count};
            // The folder need not exist when no journal was written, and iterating over a missing
            // folder would throw.
            if (std::filesystem::exists(w.journal_folder))
                for (const auto& e : std::filesystem::directory_iterator(w.journal_folder))
                    if (e.path().extension() == ".journal") {
                        ++seen->journals;
                        seen->journal = read_journal(e.path());
                    }
        };
        switch (c.when) {
        case When::Running:
            start_run(w);
            for (int t = 0; t < 5; ++t) acquisition_tick(w);
            close_now();
            break;
        case When::SwitchOnMessageOpen:
            // The hook is set before start_run, so the close arrives from inside it, while the
            // message to switch on is showing.
            screen.while_message_open = close_now;
            start_run(w);
            break;
        case When::SwitchOffMessageOpen:
            start_run(w);
            for (int t = 0; t < 5; ++t) acquisition_tick(w);
            // Set only after the run has started, since the switch-on message would otherwise
            // trigger the close too early.
            screen.while_message_open = close_now;
            stop_run(w);
            break;
        case When::StartStopButton:
            toggle_driver_sweep(w);
            close_now();
            break;
        case When::Saved:
            close_now();
            break;
        }
        // If the expected message never opened, the hook did not run and there is no record to
        // look at below.
        ASSERT_TRUE(seen);

        EXPECT_EQ(seen->messages, 0u);
        // The sweep has to be paused and stopped before the driver is closed. An idle board gets
        // the closing call alone.
        const std::vector<std::string> stopped = {"PauseAnalogueSweep(0,1)", "StopAnalogueSweep(0)",
                                                  "CloseAnalogue(0)"};
        const std::vector<std::string> closed_only = {"CloseAnalogue(0)"};
        EXPECT_EQ(seen->calls, c.when == When::Saved ? closed_only : stopped);
        EXPECT_EQ(seen->sweep_running, kFalse);
        // Reading the file gives -1 when the key is missing, so 0.25 can only come from settings
        // that were written.
        EXPECT_EQ(seen->interval, 0.25);
        EXPECT_EQ(seen->journals, c.journal_kept ? 1u : 0u);
        if (c.journal_kept) {
            // The journal must hold each sample the window had at the moment of the close: five
            // ticks at one sample a tick make 5.
            EXPECT_EQ(static_cast<int>(seen->journal.samples.size()), seen->samples);
            EXPECT_EQ(seen->samples, 5);
            EXPECT_FALSE(seen->journal.stop.empty());  // the run's end is known
        }
    }
}

}  // namespace
}  // namespace kurvo
