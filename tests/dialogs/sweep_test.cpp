/*
 * Plays an operator at the sweep dialog against a fake driver and checks what the dialog shows,
 * refuses and sends. A script edits the form's texts and calls its handlers; ok converts the texts
 * to codes, and driver.calls records the resulting setter calls in order. Refused input has to
 * leave that list empty, which shows that the checks come before the first write. Codes are also
 * read back through a newly opened form, because rounding in the texts must not shift the driver's
 * settings. Other tests cover markers on the main window, which open the same dialog and follow
 * the driver's codes afterwards.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/run_control.h"
#include "dialogs/sweep.h"
#include "tests/support/main_window_fixture.h"

namespace kurvo {
namespace {

using Strings = std::vector<std::string>;

// The messages are compared as whole strings, so a change of wording in the dialog has to be made
// here too.
const char* const kRateTooHigh = "掃引速度が限界を超えました。割り込み周波数を高くして下さい。";
const char* const kRateNotANumber = "掃引速度を数値で入力して下さい。";
// One rate code, 0.0000373 V/s, is the slowest sweep.
const char* const kRateNotPositive =
    "掃引速度には 0 より大きい値を入力して下さい (最も遅い速度は 0.00004 V/s)。";

// The fake driver starts with the sweep of the copy example: standby 0 V,
// begin -0.2 V, LOW -0.5 V, HIGH 0.5 V, 0.1 V/s, 3 sweeps, upward, at
// 10/4096 V per code and a 1000 us tick.
class SweepDialog : public testing::MainWindowFixture {
protected:
    // Opens the dialog from its menu item; the script plays the operator.
    void open_from_menu(std::function<void(Sweep&)> script)
    {
        // Replaces the script of an earlier call, so one test can open the dialog several times
        // with different operators.
        ui.on_sweep_dialog = std::move(script);
        run_command(window, Control::IDM_SETUPSWEEP);
    }
    // The form as it opens now, without confirming anything.
    Sweep opened()
    {
        // Opens the form directly, not through the menu, so a script still stored in ui does not
        // run on it.
        Sweep form;
        form.open(window);
        return form;
    }
    Strings messages() const
    {
        Strings texts;
        for (const auto& m : ui.messages) texts.push_back(m.text);
        return texts;
    }
};

TEST_F(SweepDialog, OpensWithTheDriversSettings)
{
    Sweep seen;
    open_from_menu([&](Sweep& form) { seen = form; });
    ASSERT_EQ(ui.dialogs_shown, Strings{"Sweep"});
    EXPECT_TRUE(seen.is_open);
    EXPECT_EQ(seen.TextReady, "0.000 V");
    EXPECT_EQ(seen.TextBegin, "-0.200 V");
    EXPECT_EQ(seen.TextLow, "-0.500 V");
    EXPECT_EQ(seen.TextHigh, "0.500 V");
    EXPECT_EQ(seen.TextRate, "0.100 V/s");
    EXPECT_EQ(seen.TextTimes, "3 回");
    EXPECT_FALSE(seen.CheckEndless);
    EXPECT_TRUE(seen.times_enabled);
    EXPECT_TRUE(seen.OptionUp);
    EXPECT_FALSE(seen.OptionDown);
    // The channels are listed, but the dialog opens with none of them selected.
    EXPECT_EQ(seen.ComboControl,
              (Strings{"チャンネル 0", "チャンネル 1", "チャンネル 2", "チャンネル 3"}));
    EXPECT_EQ(seen.combo_selection, -1);
    EXPECT_TRUE(driver.calls.empty());  // opening and closing by the close box write nothing
}

// A rate code is the rate divided by the limit, times 65535, and rounded: 0.1 V/s gives 2684.3, so
// 2684. A rate that rounds to code 0 would not move, so 0.00001 V/s (0.27 codes) is refused while
// 0.00002 V/s (0.54 codes) is accepted as code 1.
struct RateCase {
    const char* name;
    const char* text;
    bool accepted;
    int rate_code;  // sent when accepted
    const char* message;  // shown when refused
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class SweepRate : public SweepDialog, public ::testing::WithParamInterface<RateCase> {};

TEST_P(SweepRate, IsCheckedAgainstTheLimitAndConverted)
{
    const RateCase& c = GetParam();
    // Starts as true so that a refusal case fails if the script is not run; an accepted case would
    // then miss its driver call.
    bool closed = true;
    open_from_menu([&](Sweep& form) {
        form.TextRate = c.text;
        closed = form.ok(window);
        EXPECT_EQ(form.is_open, !closed);
        if (!closed) form.cancel(window);
    });
    EXPECT_EQ(closed, c.accepted);
    if (c.accepted) {
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(driver.count("SetAnalogueSweepRate(0," + std::to_string(c.rate_code) + ")"), 1);
    } else {
        EXPECT_EQ(messages(), Strings{c.message});
        // The other fields were valid here, and still none of them may have been sent.
        EXPECT_TRUE(driver.calls.empty());
    }
}

// At 10/4096 V per code and 1000 ticks a second the limit is 2.44140625 V/s.
INSTANTIATE_TEST_SUITE_P(
    Examples, SweepRate,
    ::testing::Values(
        RateCase{"AtTheLimit", "2.44140625", true, 65535, ""},
        RateCase{"AboveTheLimit", "2.442", false, 0, kRateTooHigh},
        RateCase{"TenthOfAVoltPerSecond", "0.100 V/s", true, 2684, ""},
        RateCase{"OneVoltPerSecond", "1", true, 26843, ""},
        RateCase{"FullWidth", "０．１", true, 2684, ""},
        RateCase{"SlowestCode", "0.00002", true, 1, ""},
        RateCase{"EmptyIsRefused", "", false, 0, kRateNotANumber},
        RateCase{"NoNumberIsRefused", "速い", false, 0, kRateNotANumber},
        RateCase{"ZeroStandsStill", "0", false, 0, kRateNotPositive},
        RateCase{"BelowOneCodeStandsStill", "0.00001", false, 0, kRateNotPositive},
        RateCase{"NegativeHasNoCode", "-0.1", false, 0, kRateNotPositive},
        RateCase{"HugeNumber", "1e999", false, 0, kRateTooHigh}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(SweepDialog, ConfirmedRateReopensWithTheDigitsThatReadBackAsSet)
{
    // The text gets as many decimals, three at least, as it needs to give the same code again.
    // Code 40 is 0.00149 V/s: "0.001" would read back as 27, "0.0015" gives 40. Code 11 is 0.00041
    // V/s and needs four decimals as well.
    const struct {
        const char* typed;
        int rate_code;
        const char* reopens_as;
    } cases[] = {
        {"0.1", 2684, "0.100 V/s"},  // 2684 codes are 0.099988 V/s
        {"1", 26843, "1.000 V/s"},
        {"0.0015", 40, "0.0015 V/s"},
        {"0.0004", 11, "0.0004 V/s"},
        {"2.44140625", 65535, "2.4414 V/s"},  // "2.441" would read back as 65524
    };
    for (const auto& c : cases) {
        open_from_menu([&](Sweep& form) {
            form.TextRate = c.typed;
            EXPECT_TRUE(form.ok(window));
        });
        EXPECT_EQ(driver.rate, c.rate_code) << c.typed;
        EXPECT_EQ(opened().TextRate, c.reopens_as) << c.typed;
        // The number shown, typed again, sets the same code.
        const std::string shown = c.reopens_as;
        open_from_menu([&](Sweep& form) {
            // The unit is cut off, so the text differs from the one shown and ok has to read the
            // number instead of keeping the old code.
            form.TextRate = shown.substr(0, shown.find(' '));
            EXPECT_TRUE(form.ok(window));
        });
        EXPECT_EQ(driver.rate, c.rate_code) << c.typed;
    }
}

// Three decimals of a rate or a potential can stand for several codes: a
// field the operator did not touch keeps the driver's code exactly, however
// often the dialog is confirmed.
TEST_F(SweepDialog, ConfirmingUnchangedKeepsTheDriversCodes)
{
    // 14 bits over 5 V: 0.305 mV per code, finer than the texts' 1 mV.
    driver.zero = 8192;
    driver.extent = 16384;
    driver.maximum = 5000;
    // The dialog converts with the window's copy of the scale, so this has to follow the changes
    // to the driver above.
    window.state.volts_per_output_code = driver.volts_per_code();
    driver.rest = 8192 + 5;  // 1.5 mV, shown as 0.002 V, which reads back as 7 codes
    driver.begin = 8192 - 5;
    // -1001 codes are -0.3055 V, shown as -0.305 V, which would read back as -999 codes.
    driver.low = 8192 - 1001;
    driver.high = 8192 + 1003;
    driver.rate = 16;  // 0.0000745 V/s, shown as 0.000075 V/s
    for (int i = 0; i < 10; ++i)
        open_from_menu([&](Sweep& form) { EXPECT_TRUE(form.ok(window)); });
    EXPECT_EQ(driver.rest, 8197);
    EXPECT_EQ(driver.begin, 8187);
    EXPECT_EQ(driver.end, 8187);
    EXPECT_EQ(driver.low, 7191);
    EXPECT_EQ(driver.high, 9195);
    EXPECT_EQ(driver.rate, 16);
    EXPECT_TRUE(messages().empty());
    // A field the operator changed is read from its text.
    open_from_menu([&](Sweep& form) {
        form.TextLow = "-0.3";
        EXPECT_TRUE(form.ok(window));
    });
    // -0.3 V is 983.04 codes below zero at this scale. The standby potential, untouched in the
    // same dialog, still keeps its code.
    EXPECT_EQ(driver.low, 8192 - 983);
    EXPECT_EQ(driver.rest, 8197);
}

TEST_F(SweepDialog, WritesEveryValueInOrderWithBeginAlsoAsEnd)
{
    // At 2048 codes for 0 V, 0.5 V is 204.8 codes up, so 2253; 1.25 V is exactly 512, so 2560; -1
    // V is 409.6 down, so 1638; and 2 V is 819.2 up, so 2867.
    open_from_menu([&](Sweep& form) {
        form.TextReady = "0.5 V";
        form.TextBegin = "1.250 V";
        form.TextLow = "-1";
        form.TextHigh = "2";
        form.TextRate = "1";
        form.TextTimes = "5 回";
        EXPECT_TRUE(form.ok(window));
    });
    EXPECT_EQ(driver.calls, (Strings{"SetAnalogueSweepRest(0,2253)", "SetAnalogueSweepBegin(0,2560)",
                                     "SetAnalogueSweepEnd(0,2560)", "SetAnalogueSweepLow(0,1638)",
                                     "SetAnalogueSweepHigh(0,2867)", "SetAnalogueSweepRate(0,26843)",
                                     "SetAnalogueSweepTimes(0,5)", "SetAnalogueSweepDir(0,0)"}));
    // This is the typed number, not the potential of the code sent: 205 codes would be 0.5005 V.
    EXPECT_FLOAT_EQ(window.state.standby_potential_v, 0.5f);
    // The main window mirrors what the driver now holds.
    EXPECT_EQ(window.state.rest_code, 2253);
    EXPECT_EQ(window.state.begin_code, 2560);
    EXPECT_EQ(window.state.low_code, 1638);
    EXPECT_EQ(window.state.high_code, 2867);
}

// A driver count of 0 or below opens with the endless box checked and "1 回" as the text.
// Confirming with the box checked sends -1, whatever count the driver had before.
struct EndlessCase {
    const char* name;
    int16_t driver_times;
    bool opens_endless;
    const char* opens_as;
    bool set_endless;  // the box's state when confirming
    const char* typed;  // nullptr: left as opened
    int sent;
};

void PrintTo(const EndlessCase& c, std::ostream* os) { *os << c.name; }

class SweepEndless : public SweepDialog, public ::testing::WithParamInterface<EndlessCase> {};

TEST_P(SweepEndless, RoundTrip)
{
    const EndlessCase& c = GetParam();
    driver.times = c.driver_times;
    open_from_menu([&](Sweep& form) {
        EXPECT_EQ(form.CheckEndless, c.opens_endless);
        EXPECT_EQ(form.times_enabled, !c.opens_endless);
        EXPECT_EQ(form.TextTimes, c.opens_as);
        // Setting the field stands for the tick in the box and the handler for its click event;
        // assigning the field alone does not switch times_enabled.
        if (form.CheckEndless != c.set_endless) {
            form.CheckEndless = c.set_endless;
            form.endless_click(window);
            EXPECT_EQ(form.times_enabled, !c.set_endless);
            EXPECT_EQ(form.TextTimes, c.opens_as);  // the text stays
        }
        if (c.typed) form.TextTimes = c.typed;
        // With the box checked the count text is not examined, so even 99999, too large for
        // sixteen bits, does not stop the confirm. With the box cleared a typed 0 is sent as it
        // is, although the dialog shows a stored 0 as endless.
        EXPECT_TRUE(form.ok(window));
    });
    EXPECT_EQ(driver.count("SetAnalogueSweepTimes(0," + std::to_string(c.sent) + ")"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, SweepEndless,
    ::testing::Values(
        EndlessCase{"CountKept", 3, false, "3 回", false, nullptr, 3},
        EndlessCase{"ZeroOpensEndless", 0, true, "1 回", true, nullptr, -1},
        EndlessCase{"NegativeOpensEndless", -5, true, "1 回", true, nullptr, -1},
        EndlessCase{"EndlessWhateverTheText", 3, false, "3 回", true, "99999", -1},
        EndlessCase{"EndlessCleared", -1, true, "1 回", false, "7 回", 7},
        EndlessCase{"ZeroCountSendsZero", 3, false, "3 回", false, "0", 0},
        EndlessCase{"FullWidthCount", 3, false, "3 回", false, "５ 回", 5},
        EndlessCase{"CountRounded", 3, false, "3 回", false, "2.5", 3},
        EndlessCase{"HighestCount", 3, false, "3 回", false, "32767", 32767},
        EndlessCase{"LowestCount", 3, false, "3 回", false, "-32768", -32768}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(SweepDialog, CountsBeyondSixteenBitsOrWithoutANumberAreRefused)
{
    // The first two rows are the nearest whole counts outside int16_t; 32767 and -32768 themselves
    // are accepted in SweepEndless. An empty text and a unit without digits get the other message,
    // since there is no value to compare.
    const struct {
        const char* typed;
        const char* message;
    } cases[] = {{"32768", "掃引回数は -32768 から 32767 までの値を入力して下さい。"},
                 {"-32769", "掃引回数は -32768 から 32767 までの値を入力して下さい。"},
                 {"1e10", "掃引回数は -32768 から 32767 までの値を入力して下さい。"},
                 {"", "掃引回数を数値で入力して下さい。"},
                 {"回", "掃引回数を数値で入力して下さい。"}};
    for (const auto& c : cases) {
        ui.messages.clear();
        open_from_menu([&](Sweep& form) {
            form.TextTimes = c.typed;
            EXPECT_FALSE(form.ok(window)) << c.typed;
            EXPECT_TRUE(form.is_open);
        });
        EXPECT_EQ(messages(), Strings{c.message}) << c.typed;
    }
    EXPECT_TRUE(driver.calls.empty());
}

// A driver direction other than 0 opens as down, and down is sent as -1, so a stored 5 becomes -1
// on confirming.
struct DirectionCase {
    const char* name;
    int16_t driver_dir;
    bool opens_down;
    bool choose_down;
    int sent;
};

void PrintTo(const DirectionCase& c, std::ostream* os) { *os << c.name; }

class SweepDirection : public SweepDialog, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(SweepDirection, RoundTrip)
{
    const DirectionCase& c = GetParam();
    driver.dir = c.driver_dir;
    open_from_menu([&](Sweep& form) {
        EXPECT_EQ(form.OptionDown, c.opens_down);
        EXPECT_EQ(form.OptionUp, !c.opens_down);
        // Both options are set by hand, because assigning one field does not clear the other as a
        // real pair of option buttons would.
        form.OptionDown = c.choose_down;
        form.OptionUp = !c.choose_down;
        form.ok(window);
    });
    EXPECT_EQ(driver.count("SetAnalogueSweepDir(0," + std::to_string(c.sent) + ")"), 1);
}

INSTANTIATE_TEST_SUITE_P(Directions, SweepDirection,
                         ::testing::Values(DirectionCase{"UpKept", 0, false, false, 0},
                                           DirectionCase{"DownKept", -1, true, true, -1},
                                           DirectionCase{"FiveIsDown", 5, true, true, -1},
                                           DirectionCase{"UpToDown", 0, false, true, -1},
                                           DirectionCase{"DownToUp", -1, true, false, 0}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(SweepDialog, RefusedRateKeepsTheEntriesAndWritesNothing)
{
    open_from_menu([&](Sweep& form) {
        form.TextBegin = "0.3";
        form.TextRate = "2.442";
        EXPECT_FALSE(form.ok(window));
        EXPECT_EQ(form.TextBegin, "0.3");
        EXPECT_EQ(form.TextRate, "2.442");
        // The operator lowers the rate and confirms again.
        form.TextRate = "2.44140625";
        EXPECT_TRUE(form.ok(window));
    });
    EXPECT_EQ(messages(), Strings{kRateTooHigh});
    EXPECT_EQ(driver.count("SetAnalogueSweepRate(0,65535)"), 1);
    // 0.3 V is 122.88 codes, so 2048 + 123: the begin typed before the refusal is what the second
    // confirm sends.
    EXPECT_EQ(driver.begin, 2171);
}

// A driver that reports no usable tick or scale leaves the rate undefined:
// the dialog shows that, and refuses to write instead of dividing by zero.
TEST_F(SweepDialog, UnknownRateScaleIsShownAndRefused)
{
    struct Case {
        int16_t tick;
        double volts_per_code;
    };
    // A zero tick, a negative tick and a zero scale each make the rate limit unusable on their
    // own.
    for (const Case c : {Case{0, 10.0 / 4096}, Case{-1000, 10.0 / 4096}, Case{1000, 0.0}}) {
        driver.calls.clear();
        ui.messages.clear();
        driver.time_tick = c.tick;
        window.state.volts_per_output_code = c.volts_per_code;
        open_from_menu([&](Sweep& form) {
            EXPECT_EQ(form.TextRate, "不明");
            // A readable rate is typed, so the refusal comes from the missing scale and not from
            // the text shown on opening.
            form.TextRate = "0.1";
            EXPECT_FALSE(form.ok(window));
            // Copying still works without a rate scale. It adds no message of its own, and the
            // rate line carries the word for unknown.
            form.copy(window);
        });
        EXPECT_EQ(messages(), Strings{"ドライバの割り込み周期が 0 のため、掃引速度を計算できません。"
                                      "AD/DA ボードの設定を確認して下さい。"})
            << c.tick;
        EXPECT_TRUE(driver.calls.empty());
        EXPECT_NE(ui.clipboard_text.find("掃引速度:不明\r\n"), std::string::npos);
    }
}

TEST_F(SweepDialog, PotentialsTheBoardCannotPutOutAreRefusedWithItsRange)
{
    struct Case {
        const char* high;
        bool accepted;
    };
    // 12 bits, codes 0 to 4095 around code 2048: -5.000 V to 4.998 V; a
    // potential within half a code of the ends is the end's code.
    for (const Case c : {Case{"4.998", true}, Case{"4.999", false}, Case{"5", false}, Case{"7", false},
                         Case{"-5.001", true}, Case{"-5.002", false}, Case{"-12", false},
                         Case{"100", false}, Case{"1e39", false}, Case{"-1e999", false}}) {
        driver.calls.clear();
        ui.messages.clear();
        open_from_menu([&](Sweep& form) {
            form.TextHigh = c.high;
            EXPECT_EQ(form.ok(window), c.accepted) << c.high;
        });
        // An accepted potential goes through to the driver; a refused one holds back the other
        // settings as well.
        EXPECT_EQ(driver.calls.empty(), !c.accepted) << c.high;
        EXPECT_EQ(messages(), c.accepted ? Strings{}
                                         : Strings{"上限電位がボードの出力範囲 (-5.000 V から "
                                                   "4.998 V) を超えています。"})
            << c.high;
    }
    // The range is the board's: 10 bits, codes 0 to 1023, -5.000 V to 4.990 V.
    ui.messages.clear();
    driver.extent = 1024;
    driver.zero = 512;
    window.state.volts_per_output_code = driver.volts_per_code();
    open_from_menu([&](Sweep& form) {
        // 4.996 V would pass with 12 bits. Here a code is 9.77 mV, so it is 511.6 codes, rounds to
        // 512 and would be code 1024.
        form.TextReady = "4.996";
        EXPECT_FALSE(form.ok(window));
    });
    EXPECT_EQ(messages(),
              Strings{"待機電位がボードの出力範囲 (-5.000 V から 4.990 V) を超えています。"});
}

TEST_F(SweepDialog, FullWidthPotentialsReadAsTypedAndEmptyOnesAreRefused)
{
    open_from_menu([&](Sweep& form) {
        form.TextBegin = "－０．３";
        form.TextHigh = "\u3000０．８ Ｖ";
        EXPECT_TRUE(form.ok(window));
    });
    // 0.3 V is 122.88 codes and 0.8 V is 327.68. The ideographic space in front and the full-width
    // unit behind do not disturb the reading.
    EXPECT_EQ(driver.begin, 2048 - 123);
    EXPECT_EQ(driver.high, 2048 + 328);

    // Pointers to members let one loop put a bad text into each potential field in turn and check
    // that the message names that field.
    const std::pair<std::string Sweep::*, const char*> fields[] = {
        {&Sweep::TextReady, "待機電位を数値で入力して下さい。"},
        {&Sweep::TextBegin, "開始電位を数値で入力して下さい。"},
        {&Sweep::TextLow, "下限電位を数値で入力して下さい。"},
        {&Sweep::TextHigh, "上限電位を数値で入力して下さい。"},
    };
    for (const auto& [field, message] : fields) {
        driver.calls.clear();
        ui.messages.clear();
        open_from_menu([&](Sweep& form) {
            form.*field = "V";
            EXPECT_FALSE(form.ok(window));
        });
        EXPECT_EQ(messages(), Strings{message});
        EXPECT_TRUE(driver.calls.empty());
    }
}

TEST_F(SweepDialog, CopyPutsTheDriversSettingsNotTheEditsOnTheClipboard)
{
    open_from_menu([&](Sweep& form) {
        form.TextBegin = "1.000 V";  // not confirmed
        form.TextRate = "2";
        form.copy(window);
        form.cancel(window);
    });
    // The unconfirmed 1.000 V and 2 V/s do not appear; these are the driver's settings, written
    // with CR LF line ends.
    EXPECT_EQ(ui.clipboard_text,
              "待機電位:0.000 V\r\n"
              "開始電位:-0.200 V\r\n"
              "LOW 側:-0.500 V\r\n"
              "HIGH 側:0.500 V\r\n"
              "掃引速度:0.100 V/s\r\n"
              "掃引回数:3 回\r\n"
              "掃引方向: HIGH 側から\r\n");
    EXPECT_EQ(ui.clipboard_writes, 1);
    // The busy state is switched on once and must be off again when the copy is done.
    EXPECT_EQ(ui.busy_history, (std::vector<bool>{true, false}));
    EXPECT_TRUE(driver.calls.empty());

    // Any direction but 0 counts as down, which the text words as a sweep from the LOW side. The
    // text is built from the window alone, so no form has to be open.
    driver.times = 0;
    driver.dir = -1;
    const std::string text = format_settings_text(window);
    EXPECT_NE(text.find("\r\n掃引回数:エンドレス\r\n掃引方向: LOW 側から\r\n"), std::string::npos);
}

TEST_F(SweepDialog, GetReadyShowsTheReadingAndSendsNothingUntilOk)
{
    // 2458 is 410 codes above 0 V, or 1.00098 V, which the box shows with three decimals.
    driver.inputs[0] = 2458;  // 1.001 V
    const float standby_before = window.state.standby_potential_v;
    open_from_menu([&](Sweep& form) {
        form.get_ready(window);
        EXPECT_EQ(form.TextReady, "1.001 V");
        form.cancel(window);
        EXPECT_FALSE(form.is_open);
    });
    EXPECT_TRUE(driver.calls.empty());
    // Taking the reading fills in the text box and nothing else; a cancel has to leave the stored
    // standby potential alone too.
    EXPECT_EQ(window.state.standby_potential_v, standby_before);

    open_from_menu([&](Sweep& form) {
        form.get_ready(window);
        form.ok(window);
    });
    // The text 1.001 V is 410.01 codes and so gives back the code that was read.
    EXPECT_EQ(driver.count("SetAnalogueSweepRest(0,2458)"), 1);
    EXPECT_FLOAT_EQ(window.state.standby_potential_v, 1.001f);  // as the box shows it
}

TEST_F(SweepDialog, HelpOpensItsTopic)
{
    open_from_menu([&](Sweep& form) { form.help(window); });
    EXPECT_EQ(ui.help_contexts, std::vector<int>{1002});
}

TEST_F(SweepDialog, MarkerDoubleClicksOpenItAndTheMarkersFollow)
{
    // The standby marker is missing from the list because a double click on it opens no dialog, as
    // the end of the test checks.
    for (Control marker : {Control::ImageBegin, Control::ImageLow, Control::ImageHigh}) {
        ui.dialogs_shown.clear();
        ui.on_sweep_dialog = [&](Sweep& form) {
            form.TextLow = "-1";
            form.ok(window);
        };
        double_click_marker(window, marker);
        EXPECT_EQ(ui.dialogs_shown, Strings{"Sweep"}) << static_cast<int>(marker);
        // The window's code follows the low of -1 V that the script confirmed, so the marker is
        // updated after the dialog and not just at startup.
        EXPECT_EQ(window.state.low_code, 1638);
    }
    ui.dialogs_shown.clear();
    double_click_marker(window, Control::ImageRest);
    EXPECT_TRUE(ui.dialogs_shown.empty());
}

TEST_F(SweepDialog, DroppedMarkerShowsItsNewValueInTheDialog)
{
    std::string begin_shown;
    ui.on_sweep_dialog = [&](Sweep& form) { begin_shown = form.TextBegin; };
    // The second marker named takes the value of the first, so begin gets the code of HIGH. This
    // is done before the dialog opens, since the script already sees the new text.
    drop_marker_on_marker(window, Control::ImageHigh, Control::ImageBegin);
    EXPECT_EQ(begin_shown, "0.500 V");
    EXPECT_EQ(window.state.begin_code, driver.high);
}

TEST_F(SweepDialog, CancelWritesNothingButTheMarkersAreReread)
{
    // Assigning the fake's field is no setter call, so driver.calls stays empty and the window
    // still holds the old code.
    driver.low = 1700;  // changed behind the window's back
    open_from_menu([&](Sweep& form) {
        form.TextReady = "1";
        form.TextBegin = "1";
        form.TextLow = "1";
        form.TextHigh = "1";
        form.TextRate = "1";
        form.CheckEndless = true;
        form.endless_click(window);
        form.OptionDown = true;
        form.OptionUp = false;
        form.cancel(window);
        EXPECT_FALSE(form.is_open);
    });
    EXPECT_TRUE(driver.calls.empty());
    EXPECT_EQ(window.state.standby_potential_v, 0.0f);
    // The window reads the driver again after a cancel as well; otherwise its marker would stay at
    // the old potential.
    EXPECT_EQ(window.state.low_code, 1700);
}

TEST_F(SweepDialog, TheEndPotentialIsTheBeginUnlessTheBoxIsCleared)
{
    // Makes the fake a board that can report its end potential; without it the end box is disabled
    // and the end follows the begin.
    driver.reports_end = true;
    Sweep seen = opened();
    EXPECT_TRUE(seen.CheckEndAtBegin);  // the driver's end is its begin: the default
    EXPECT_TRUE(seen.end_box_enabled);
    EXPECT_FALSE(seen.end_enabled);
    EXPECT_EQ(seen.TextEnd, "-0.200 V");

    open_from_menu([&](Sweep& form) {
        // The field carries the choice, and end_click makes the end text editable to match it.
        form.CheckEndAtBegin = false;
        form.end_click(window);
        EXPECT_TRUE(form.end_enabled);
        form.TextEnd = "0.5 V";
        EXPECT_TRUE(form.ok(window));
    });
    // 0.5 V gives 2253, while begin stays at -0.2 V. The two codes now differ, and the next form
    // opens with the box cleared.
    EXPECT_EQ(driver.count("SetAnalogueSweepEnd(0,2253)"), 1);
    seen = opened();
    EXPECT_FALSE(seen.CheckEndAtBegin);
    EXPECT_TRUE(seen.end_enabled);
    EXPECT_EQ(seen.TextEnd, "0.500 V");

    // Checked again, the end is the begin once more, whatever the box holds.
    driver.calls.clear();
    open_from_menu([&](Sweep& form) {
        form.CheckEndAtBegin = true;
        form.end_click(window);
        EXPECT_FALSE(form.end_enabled);
        // The end text still holds the old 0.500 V, so an end sent from it would be 2253 and not
        // the 2150 that 0.25 V gives.
        form.TextBegin = "0.25";
        EXPECT_TRUE(form.ok(window));
    });
    EXPECT_EQ(driver.count("SetAnalogueSweepEnd(0,2150)"), 1);
    EXPECT_EQ(driver.end, driver.begin);
}

TEST_F(SweepDialog, AnEndPotentialTheBoardCannotPutOutIsRefused)
{
    driver.reports_end = true;
    open_from_menu([&](Sweep& form) {
        // end_click is left out on purpose: ok goes by the box's field, not by whether the end
        // text is enabled.
        form.CheckEndAtBegin = false;
        form.TextEnd = "80";
        EXPECT_FALSE(form.ok(window));
    });
    EXPECT_EQ(messages(),
              Strings{"終了電位がボードの出力範囲 (-5.000 V から 4.998 V) を超えています。"});
    EXPECT_TRUE(driver.calls.empty());
    // While the box is checked the end box's text does not count.
    open_from_menu([&](Sweep& form) {
        // The refused confirm wrote nothing, so this form opens with the box checked again and 80
        // V, far beyond the range, is not looked at.
        form.TextEnd = "80";
        EXPECT_TRUE(form.ok(window));
    });
}

TEST_F(SweepDialog, ABoardThatCannotTellItsEndKeepsTheEndAtTheBegin)
{
    // 2400 would be 0.859 V. The dialog must not show it; it shows the begin's text instead.
    driver.end = 2400;  // set once, but the board cannot say so
    Sweep seen = opened();
    EXPECT_TRUE(seen.CheckEndAtBegin);
    EXPECT_FALSE(seen.end_box_enabled);
    EXPECT_FALSE(seen.end_enabled);
    EXPECT_EQ(seen.TextEnd, "-0.200 V");
    open_from_menu([&](Sweep& form) { EXPECT_TRUE(form.ok(window)); });
    // Confirming sends the begin as the end, so the 2400 is replaced even though the operator
    // touched nothing.
    EXPECT_EQ(driver.end, driver.begin);
}

TEST_F(SweepDialog, TheQuietTimeIsKeptByTheBoardOrElseByTheProgram)
{
    EXPECT_EQ(opened().TextQuiet, "0.0 秒");
    // A board without a quiet time: the program keeps it (kurvo.INI at shutdown).
    open_from_menu([&](Sweep& form) {
        form.TextQuiet = "2.5";
        EXPECT_TRUE(form.ok(window));
    });
    // The seconds are kept in the window's state, and the next form reads them from there.
    EXPECT_FLOAT_EQ(window.state.QuietTime, 2.5f);
    EXPECT_EQ(opened().TextQuiet, "2.5 秒");

    // From here on the fake is a board with a quiet time of its own, and the dialog opens with
    // that in place of the program's 2.5 s.
    driver.quiet_ms = 0;
    driver.calls.clear();
    open_from_menu([&](Sweep& form) {
        form.TextQuiet = "1.234 秒";
        EXPECT_TRUE(form.ok(window));
    });
    // The board takes milliseconds, so 1.234 s is sent as 1234. This is the last of the calls,
    // after the other sweep settings.
    EXPECT_EQ(driver.calls.back(), "SetAnalogueSweepQuiet(0,1234)");
    EXPECT_EQ(opened().TextQuiet, "1.234 秒");
    EXPECT_FLOAT_EQ(window.state.QuietTime, 2.5f);  // not the program's any more
}

TEST_F(SweepDialog, QuietTimesOutsideAnHourAreRefused)
{
    // Both bounds are allowed: 0 is the default and 3600 is accepted below, but one millisecond
    // more is refused. 1e39 has to get the same message although it does not fit a float.
    for (const char* quiet : {"-1", "3600.001", "1e39"}) {
        ui.messages.clear();
        driver.calls.clear();
        open_from_menu([&](Sweep& form) {
            form.TextQuiet = quiet;
            EXPECT_FALSE(form.ok(window)) << quiet;
        });
        EXPECT_EQ(messages(), Strings{"静止時間は 0 秒から 3600 秒までの値を入力して下さい。"})
            << quiet;
        EXPECT_TRUE(driver.calls.empty()) << quiet;
    }
    open_from_menu([&](Sweep& form) {
        form.TextQuiet = "3600";
        EXPECT_TRUE(form.ok(window));
    });
}

TEST_F(SweepDialog, TheEndAndQuietFieldsHaveTopicsOfTheirOwn)
{
    open_from_menu([&](Sweep& form) {
        // The field's member pointer picks the topic. The rate has none of its own and falls back
        // to the dialog's general topic, the one help opens without a field.
        form.help(window, &Sweep::TextEnd);
        form.help(window, &Sweep::TextQuiet);
        form.help(window, &Sweep::TextRate);
    });
    EXPECT_EQ(ui.help_contexts, (std::vector<int>{1003, 1004, 1002}));
}

TEST_F(SweepDialog, ADroppedBeginTakesAnEndThatWasAtTheBeginAlong)
{
    driver.reports_end = true;
    drop_marker_on_marker(window, Control::ImageHigh, Control::ImageBegin);
    // End equalled begin before the drop, so it moves to the code of HIGH together with begin.
    EXPECT_EQ(driver.end, driver.high);
    // An end of its own stays where it is.
    driver.end = 1900;
    drop_marker_on_marker(window, Control::ImageLow, Control::ImageBegin);
    // Begin stood at the code of HIGH and end at 1900, so they were apart before this drop and
    // just the begin moves.
    EXPECT_EQ(driver.begin, driver.low);
    EXPECT_EQ(driver.end, 1900);
}

}  // namespace
}  // namespace kurvo
