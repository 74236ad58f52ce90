/*
 * Plays an operator at the recording dialog and checks what its confirm, cancel and click handlers
 * leave in the window's measurement state. A test hands a script to the fixture, the menu command
 * opens the form, and the script edits the form's fields and calls its handlers while the dialog
 * is up. Results are then read from window.state and from the messages that ui collected.
 * Recording takes snapshots of that state, so a test can show that a refused or cancelled dialog
 * changed none of its eight values. The parameterized suites hold the conversions from typed text
 * to timer ticks and output codes.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "dialogs/formkurv.h"
#include "tests/support/main_window_fixture.h"

namespace kurvo {
namespace {

using Strings = std::vector<std::string>;

// The five settings and the three values derived from them.
struct Recording {
    // The order counts: of() and the literal in OkWritesAllFiveAndTheDerivedValues fill the
    // members by position, so two swapped int16_t members would still compile.
    int16_t WithExtChannel, TriggerEvent;
    float TimeInterval, xDelta, yDelta;
    int16_t record_tick_count, x_delta_codes, y_delta_codes;

    // The step settings are not copied, so two equal snapshots say nothing about StepRecording or
    // StepDelta.
    static Recording of(const MeasurementState& s)
    {
        return {s.WithExtChannel, s.TriggerEvent,      s.TimeInterval,  s.xDelta,
                s.yDelta,         s.record_tick_count, s.x_delta_codes, s.y_delta_codes};
    }
    // Compares the floats exactly, without a tolerance. A setting that a refusal or a cancel left
    // alone has to come back identical, not merely close.
    friend bool operator==(const Recording&, const Recording&) = default;
};

class RecordingDialog : public testing::MainWindowFixture {
protected:
    void open_from_menu(std::function<void(FormKurvoDlg&)> script)
    {
        // The script has to be in place before the command runs: it is called while run_command
        // has the dialog open, so what it captured by reference is filled in when this function
        // returns.
        ui.on_recording_dialog = std::move(script);
        run_command(window, Control::ID_SETUP_RECORD);
    }
    // Types the three fields and confirms; returns whether the dialog closed.
    bool confirm(const char* interval, const char* x = " .01", const char* y = " .01")
    {
        // Stays false if the script is not run, so a dialog that failed to open counts as not
        // confirmed.
        bool closed = false;
        open_from_menu([&](FormKurvoDlg& form) {
            form.TextOnTimeInterval = interval;
            form.TextOnDataX = x;
            form.TextOnDataY = y;
            closed = form.ok(window);
            // ok must report what it did: a refusal leaves the form open for another try, a
            // success closes it.
            EXPECT_EQ(form.is_open, !closed);
        });
        return closed;
    }
    // The texts in the order shown. They pile up over the dialogs of one test, which is why the
    // loops clear ui.messages before they confirm again.
    Strings messages() const
    {
        Strings texts;
        for (const auto& m : ui.messages) texts.push_back(m.text);
        return texts;
    }
};

TEST_F(RecordingDialog, OpensWithTheStateAsNumberTexts)
{
    FormKurvoDlg seen;
    // The copy is taken inside the script before any click, so it holds the form exactly as
    // opened.
    open_from_menu([&](FormKurvoDlg& form) { seen = form; });
    // Asserted, because without a dialog the checks below would read a default-constructed form.
    ASSERT_EQ(ui.dialogs_shown, Strings{"FormKurvoDlg"});
    EXPECT_TRUE(seen.is_open);
    // A positive number is written with a leading blank and without a zero before the point; a
    // negative one has its sign in the place of the blank, as "-2.5" below.
    EXPECT_EQ(seen.TextOnTimeInterval, " 1");
    EXPECT_EQ(seen.TextOnDataX, " .01");
    EXPECT_EQ(seen.TextOnDataY, " .01");
    EXPECT_EQ(seen.CheckExtChannel, CheckState::Cleared);
    EXPECT_FALSE(seen.ext_channel_can_grey);
}

// TriggerEvent is read as a truth value, so 5 opens on data just as -1 does. WithExtChannel is
// read more strictly: 0 is cleared, 1 is checked, and the other values tried, 7 and -1, are
// greyed.
struct OpeningCase {
    const char* name;
    int16_t trigger_event;
    int16_t with_ext_channel;
    bool on_data;
    CheckState ext;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure;
// without it the struct would be printed as raw bytes.
void PrintTo(const OpeningCase& c, std::ostream* os) { *os << c.name; }

class RecordingOpening : public RecordingDialog,
                         public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(RecordingOpening, SelectsTheMethodAndEnablesItsRows)
{
    const OpeningCase& c = GetParam();
    window.state.TriggerEvent = c.trigger_event;
    window.state.WithExtChannel = c.with_ext_channel;
    window.state.TimeInterval = -2.5f;
    FormKurvoDlg seen;
    open_from_menu([&](FormKurvoDlg& form) { seen = form; });
    EXPECT_EQ(seen.OptionOnData, c.on_data);
    EXPECT_EQ(seen.OptionOnTime, !c.on_data);
    EXPECT_EQ(seen.data_rows_enabled, c.on_data);
    EXPECT_EQ(seen.time_row_enabled, !c.on_data);
    EXPECT_EQ(seen.CheckExtChannel, c.ext);
    // The box offers its third state just when it opened greyed. With a stored 0 or 1 the operator
    // cannot bring it back to grey.
    EXPECT_EQ(seen.ext_channel_can_grey, c.ext == CheckState::Greyed);
    EXPECT_EQ(seen.TextOnTimeInterval, "-2.5");  // shown whichever method is chosen
}

INSTANTIATE_TEST_SUITE_P(
    StoredValues, RecordingOpening,
    ::testing::Values(OpeningCase{"OnChange", -1, 0, true, CheckState::Cleared},
                      OpeningCase{"OnTime", 0, 1, false, CheckState::Checked},
                      OpeningCase{"HandEditedTriggerCountsAsTrue", 5, 0, true, CheckState::Cleared},
                      OpeningCase{"HandEditedExtChannelIsGreyed", 0, 7, false, CheckState::Greyed},
                      OpeningCase{"NegativeExtChannelIsGreyed", -1, -1, true, CheckState::Greyed}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(RecordingDialog, OptionClicksSwitchTheRows)
{
    open_from_menu([&](FormKurvoDlg& form) {
        // The form opens on data here, so time_click comes first to make a real change, which
        // data_click then has to undo.
        form.time_click(window);
        EXPECT_TRUE(form.OptionOnTime);
        EXPECT_FALSE(form.OptionOnData);
        EXPECT_TRUE(form.time_row_enabled);
        EXPECT_FALSE(form.data_rows_enabled);
        form.data_click(window);
        EXPECT_FALSE(form.OptionOnTime);
        EXPECT_TRUE(form.OptionOnData);
        EXPECT_FALSE(form.time_row_enabled);
        EXPECT_TRUE(form.data_rows_enabled);
    });
}

// ticks is the interval divided by 0.05 s and rounded: 0.075 s gives 1.5, so 2, and 0.2 s gives 4.
// An interval of 0.01 s is a fifth of a tick and is raised to 1, while -1 s keeps its sign and
// gives -20. stored is the typed number itself, not the interval rounded to whole ticks.
struct TickCase {
    const char* name;
    const char* interval;
    float stored;
    int16_t ticks;
};

void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }

class RecordingTicks : public RecordingDialog, public ::testing::WithParamInterface<TickCase> {};

TEST_P(RecordingTicks, IntervalGivesTheTickCount)
{
    const TickCase& c = GetParam();
    // A count that none of the cases yields, so the check below cannot pass on a leftover value.
    window.state.record_tick_count = 999;
    ASSERT_TRUE(confirm(c.interval));  // on change: the interval is still stored
    EXPECT_EQ(window.state.TriggerEvent, kTrue);
    EXPECT_FLOAT_EQ(window.state.TimeInterval, c.stored);
    EXPECT_EQ(window.state.record_tick_count, c.ticks);
}

// At the 50 ms timer.
INSTANTIATE_TEST_SUITE_P(
    Intervals, RecordingTicks,
    ::testing::Values(TickCase{"HundredthRaisedToOne", "0.01", 0.01f, 1},
                      TickCase{"OneAndAHalfRoundedUp", "0.075", 0.075f, 2},
                      TickCase{"OneSecond", " 1", 1.0f, 20},
                      TickCase{"NegativeStaysNegative", "-1", -1.0f, -20},
                      TickCase{"FullWidth", "０．２", 0.2f, 4},
                      TickCase{"FullWidthWithUnit", "\u3000１．５秒", 1.5f, 30},
                      TickCase{"LongestInterval", "1638.37", 1638.37f, 32767},
                      TickCase{"LongestNegative", "-1638.42", -1638.42f, -32768}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(RecordingDialog, IntervalsBeyondTheTickCountAreRefused)
{
    const Recording before = Recording::of(window.state);
    // The rounded tick count decides, not the whole seconds named in the message: 1638.37 s is
    // 32767.4 ticks and passes, 1638.375 s is 32767.5, rounds to 32768 and no longer fits int16_t.
    // At the other end -1638.45 s is -32769 ticks. 1e39 is too large even for the float setting.
    for (const char* interval : {"1638.375", "-1638.45", "1e6", "1e39"}) {
        ui.messages.clear();
        EXPECT_FALSE(confirm(interval)) << interval;
        EXPECT_EQ(messages(), Strings{"測定間隔は -1638 秒から 1638 秒までの値を入力して下さい。"})
            << interval;
    }
    EXPECT_EQ(Recording::of(window.state), before);
}

TEST_F(RecordingDialog, AFieldWithoutANumberIsRefusedByName)
{
    const Recording before = Recording::of(window.state);
    // One field is bad in each row, and the message must name that one. A unit without digits is
    // no number, although digits followed by a unit are. The Y row starts with a long vowel mark,
    // which is not taken for a minus; the full-width minus accepted further down is another
    // character.
    const struct {
        const char* interval;
        const char* x;
        const char* y;
        const char* message;
    } cases[] = {
        {"", " .01", " .01", "測定間隔を数値で入力して下さい。"},
        {"秒", " .01", " .01", "測定間隔を数値で入力して下さい。"},
        {" 1", "V", " .01", "Ｘ変化量域値を数値で入力して下さい。"},
        {" 1", " .01", "ー０．１", "Ｙ変化量域値を数値で入力して下さい。"},
    };
    for (const auto& c : cases) {
        ui.messages.clear();
        EXPECT_FALSE(confirm(c.interval, c.x, c.y)) << c.message;
        EXPECT_EQ(messages(), Strings{c.message});
    }
    EXPECT_EQ(Recording::of(window.state), before);
    // Full-width thresholds are numbers.
    ASSERT_TRUE(confirm(" 1", "０．０５", "－０．１"));
    EXPECT_FLOAT_EQ(window.state.xDelta, 0.05f);
    EXPECT_FLOAT_EQ(window.state.yDelta, -0.1f);
    // 0.05 V is 20.48 codes.
    EXPECT_EQ(window.state.x_delta_codes, 20);
}

// codes is the threshold divided by the volts per code and rounded: 0.01 V is 4.096 codes, so 4,
// and 1 V is 409.6, so 410. Zero and negative thresholds are held at 1 code.
struct ThresholdCase {
    const char* name;
    const char* typed;
    int16_t codes;
};

void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.name; }

class RecordingThresholds : public RecordingDialog,
                            public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(RecordingThresholds, ThresholdsInCodesFromZeroVolts)
{
    const ThresholdCase& c = GetParam();
    // The same text goes into both fields, so X and Y are shown to share one conversion.
    ASSERT_TRUE(confirm(" 1", c.typed, c.typed));
    EXPECT_EQ(window.state.x_delta_codes, c.codes);
    EXPECT_EQ(window.state.y_delta_codes, c.codes);
}

// 10/4096 V per code.
INSTANTIATE_TEST_SUITE_P(Thresholds, RecordingThresholds,
                         ::testing::Values(ThresholdCase{"ZeroIsOneCode", "0", 1},
                                           ThresholdCase{"NegativeIsOneCode", "-0.5", 1},
                                           ThresholdCase{"Hundredth", " .01", 4},
                                           ThresholdCase{"OneVolt", " 1", 410}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(RecordingDialog, ThresholdCodesBeyondSixteenBitsAreHeld)
{
    // With this zero the code for 100 V is -30000 + 40960 = 10960, which fits sixteen bits. It is
    // the distance from 0 V that does not fit, and that is held at 32767 instead of wrapping to a
    // negative count.
    driver.zero = -30000;  // 100 V lands 40960 codes above 0 V
    ASSERT_TRUE(confirm(" 1", "100", "-100"));
    EXPECT_EQ(window.state.x_delta_codes, 32767);
    EXPECT_EQ(window.state.y_delta_codes, 1);

    const Recording before = Recording::of(window.state);
    EXPECT_FALSE(confirm(" 1", "1e39"));
    // Holding the code is no help here, since 1e39 does not fit the float setting either. A single
    // message in the list also shows that the confirm above gave none.
    EXPECT_EQ(messages(), Strings{"変化量域値が大きすぎます。"});
    EXPECT_EQ(Recording::of(window.state), before);
}

TEST_F(RecordingDialog, OkWritesAllFiveAndTheDerivedValues)
{
    open_from_menu([&](FormKurvoDlg& form) {
        form.time_click(window);
        form.TextOnTimeInterval = "0.5";
        form.TextOnDataX = "0.05 V";
        form.TextOnDataY = "0.1";
        form.CheckExtChannel = CheckState::Checked;
        EXPECT_TRUE(form.ok(window));
    });
    // 0.5 s is 10 ticks, 0.05 V is 20.48 codes and 0.1 V is 40.96, hence 10, 20 and 41. The
    // thresholds are stored although the time method was chosen.
    EXPECT_EQ(Recording::of(window.state), (Recording{1, kFalse, 0.5f, 0.05f, 0.1f, 10, 20, 41}));
    EXPECT_TRUE(messages().empty());
}

TEST_F(RecordingDialog, CancelAfterChangingEverythingWritesNothing)
{
    const Recording before = Recording::of(window.state);
    // Clicks, typed texts and the box are all used before the cancel, so a handler that wrote to
    // the state at once would show in the comparison.
    open_from_menu([&](FormKurvoDlg& form) {
        form.time_click(window);
        form.TextOnTimeInterval = "5";
        form.TextOnDataX = "1";
        form.TextOnDataY = "1";
        form.CheckExtChannel = CheckState::Checked;
        form.cancel(window);
        EXPECT_FALSE(form.is_open);
    });
    EXPECT_EQ(Recording::of(window.state), before);
}

TEST_F(RecordingDialog, UnchangedFormConfirmsTheSameValues)
{
    window.state.TriggerEvent = kFalse;
    window.state.TimeInterval = 0.3f;
    // ok computes the derived values afresh, so they have to agree with the settings beforehand:
    // 0.3 s is 6 ticks and the default 0.01 V is 4 codes. Otherwise the comparison would fail for
    // a correct dialog.
    window.state.record_tick_count = 6;
    window.state.x_delta_codes = 4;
    window.state.y_delta_codes = 4;
    const Recording before = Recording::of(window.state);
    open_from_menu([&](FormKurvoDlg& form) { form.ok(window); });
    EXPECT_EQ(Recording::of(window.state), before);
}

// WithExtChannel other than 0 or 1 (a hand-edited settings file) opens
// greyed; it stays as stored unless the operator sets the box.
TEST_F(RecordingDialog, HandEditedExtChannelIsKeptWhileTheBoxStaysGrey)
{
    struct Case {
        CheckState confirmed_as;
        int16_t stored;
    };
    // Grey means leave the number alone, so 7 survives the confirm; a checked or cleared box
    // replaces it with 1 or 0.
    for (const Case c : {Case{CheckState::Greyed, 7}, Case{CheckState::Checked, 1},
                         Case{CheckState::Cleared, 0}}) {
        window.state.WithExtChannel = 7;
        open_from_menu([&](FormKurvoDlg& form) {
            form.CheckExtChannel = c.confirmed_as;
            form.ok(window);
        });
        EXPECT_EQ(window.state.WithExtChannel, c.stored);
    }
    window.state.WithExtChannel = 7;
    open_from_menu([&](FormKurvoDlg& form) {
        form.CheckExtChannel = CheckState::Checked;
        form.cancel(window);
    });
    EXPECT_EQ(window.state.WithExtChannel, 7);
}

TEST_F(RecordingDialog, HandEditedTriggerEventIsKeptUntilConfirmed)
{
    // Opening must not tidy the number up. The 5 is read as true, survives a cancel, and becomes
    // kTrue when ok writes the method.
    window.state.TriggerEvent = 5;
    open_from_menu([&](FormKurvoDlg& form) { form.cancel(window); });
    EXPECT_EQ(window.state.TriggerEvent, 5);
    open_from_menu([&](FormKurvoDlg& form) { form.ok(window); });
    EXPECT_EQ(window.state.TriggerEvent, kTrue);
}

// Recording at each potential step is offered by a board that times its
// readings; another board opens with the method it records by instead, and
// says why the step is not offered.
TEST_F(RecordingDialog, StepRecordingIsOfferedByABoardThatTimesItsReadings)
{
    window.state.StepRecording = kTrue;
    window.state.StepDelta = 0.002f;
    for (const bool times : {true, false}) {
        SCOPED_TRACE(times);
        window.state.board_times_readings = times;
        FormKurvoDlg seen;
        open_from_menu([&](FormKurvoDlg& form) {
            seen = form;
            // Without a board that times its readings the click has to change nothing: the step
            // option stays off and the data option stays chosen.
            form.step_click(window);
            EXPECT_EQ(form.OptionOnStep, times);
            EXPECT_EQ(form.OptionOnData, !times);
            form.cancel(window);
        });
        EXPECT_EQ(seen.step_available, times);
        EXPECT_EQ(seen.OptionOnStep, times);
        EXPECT_EQ(seen.OptionOnData, !times);  // TriggerEvent records instead
        EXPECT_EQ(seen.step_row_enabled, times);
        EXPECT_EQ(seen.data_rows_enabled, !times);
        EXPECT_FALSE(seen.time_row_enabled);
        EXPECT_EQ(seen.TextOnStep, " .002");
        EXPECT_EQ(window.state.StepRecording, kTrue);  // cancelled: as it was
    }
}

TEST_F(RecordingDialog, OkWritesTheStepWhicheverMethodIsChosen)
{
    window.state.board_times_readings = true;
    open_from_menu([&](FormKurvoDlg& form) {
        form.step_click(window);
        EXPECT_FALSE(form.time_row_enabled || form.data_rows_enabled);
        form.TextOnStep = "0.0005";
        EXPECT_TRUE(form.ok(window));
    });
    EXPECT_EQ(window.state.StepRecording, kTrue);
    EXPECT_EQ(window.state.TriggerEvent, kFalse);  // neither of the others
    EXPECT_FLOAT_EQ(window.state.StepDelta, 0.0005f);
    // 0.0005 V is 0.2048 of an output code, and one code counts 65535 units, so about 13421.57 is
    // expected. The fraction is kept, unlike in the whole-code thresholds.
    EXPECT_NEAR(window.state.step_units, 0.0005 / (10.0 / 4096) * 65535, 0.01);

    open_from_menu([&](FormKurvoDlg& form) {
        form.data_click(window);
        // The step text is read and stored even while recording is on data, so the number is there
        // when the method is chosen again.
        form.TextOnStep = "0.003";
        EXPECT_TRUE(form.ok(window));
    });
    EXPECT_EQ(window.state.StepRecording, kFalse);
    EXPECT_EQ(window.state.TriggerEvent, kTrue);
    EXPECT_FLOAT_EQ(window.state.StepDelta, 0.003f);

    // The confirm above left the form on data, so an unusable step text stops ok even though the
    // step method is not the chosen one.
    const struct {
        const char* text;
        const char* message;
    } refused[] = {{"abc", "電位ステップを数値で入力して下さい。"},
                   {"1e39", "電位ステップが大きすぎます。"}};
    for (const auto& c : refused) {
        ui.messages.clear();
        open_from_menu([&](FormKurvoDlg& form) {
            form.TextOnStep = c.text;
            EXPECT_FALSE(form.ok(window));
        });
        EXPECT_EQ(messages(), Strings{c.message});
        EXPECT_FLOAT_EQ(window.state.StepDelta, 0.003f);
    }
}

TEST_F(RecordingDialog, HelpOpensItsTopic)
{
    open_from_menu([&](FormKurvoDlg& form) { form.help(window); });
    EXPECT_EQ(ui.help_contexts, std::vector<int>{1000});
}

}  // namespace
}  // namespace kurvo
