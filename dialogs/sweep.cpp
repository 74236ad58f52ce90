/*
 * Runs the form that edits sweep generator 0 and the quiet time. Opening turns the driver's codes
 * into text and remembers, for the potentials, the rate and the quiet time, the text beside the
 * value it came from. OK sends the form through check, which turns text back into codes or stops
 * at the first field it refuses, and then hands the result to write. Opening has to come before
 * OK, since check compares the boxes with what opening remembered. The clipboard text bypasses the
 * form and reads the driver again.
 */
#include "dialogs/sweep.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>

#include "base/number_text.h"
#include "dialogs/sweep_rate.h"
#include "state/main_window.h"
#include "state/quiet_time.h"

namespace kurvo {
namespace {

// Every setting of this dialog belongs to sweep generator 0.
constexpr int16_t kSweepChannel = 0;

// The limit is one output code per tick, so halving the tick from 200 to 100 microseconds doubles
// it; hence the advice to raise the interrupt frequency.
const char* const kRateTooHigh = "掃引速度が限界を超えました。割り込み周波数を高くして下さい。";
// A driver that reports no tick (or no scale) leaves the rate and its limit
// undefined: nothing can be checked, so nothing is written.
const char* const kRateUnknown =
    "ドライバの割り込み周期が 0 のため、掃引速度を計算できません。"
    "AD/DA ボードの設定を確認して下さい。";
// The bounds are those of int16_t, the type SweepWrite carries the count in.
const char* const kTimesOutOfRange = "掃引回数は -32768 から 32767 までの値を入力して下さい。";
// Appended to a field's name, so it begins with the particle.
const char* const kNotANumber = "を数値で入力して下さい。";
// What the rate box shows while the rate cannot be computed.
const char* const kUnknownRateText = "不明";
// The bound actually tested is kLongestQuietMs, in check; the two have to agree.
const char* const kQuietOutOfRange = "静止時間は 0 秒から 3600 秒までの値を入力して下さい。";

// Codes less than a millivolt apart can show the same three decimals, which is why open keeps the
// code beside the text.
std::string volts_text(float volts) { return format_number(volts, "#0.000 V"); }

// Milliseconds as seconds with as many decimals as they need, at least one.
std::string quiet_text(int32_t milliseconds)
{
    // 250 shows as 0.25 and 2000 as 2.0; three decimals reach a single millisecond, so the text
    // loses nothing.
    return format_number(milliseconds / 1000.0, "#0.0## 秒");
}

std::string potential_text(AnalogDriver& driver, int16_t code)
{
    return volts_text(driver.ConvertAnalogueFloat(kSweepChannel, code));
}

std::string rate_text(uint16_t rate_code, int16_t tick, double volts_per_code)
{
    // This overload hides the one in sweep_rate.h inside this namespace; the last call still
    // reaches that one through its RateScale argument.
    const std::optional<RateScale> scale = rate_scale(tick, volts_per_code);
    if (!scale) return kUnknownRateText;
    return rate_text(rate_code, *scale);
}

// The output codes of the board: 0 to Extent - 1. A driver whose extent
// does not fit its 16-bit answer is taken at the whole 16-bit range.
struct OutputRange {
    int lowest = -32768;
    int highest = 32767;
};

OutputRange output_range(AnalogDriver& driver)
{
    // An extent of 4096 gives codes 0 to 4095; zero or a negative one falls back on the defaults
    // above.
    const int extent = driver.GetAnalogueExtent(0);
    if (extent <= 0) return {};
    return {0, extent - 1};
}

// A potential is refused when the code the board's linear scale gives for
// it lies outside the board's output codes: the board would put out another
// potential than the one asked for.
bool potential_fits(double volts, int16_t zero_code, double volts_per_code,
                    const OutputRange& range)
{
    // Written as a negation so that NaN is refused along with values beyond a float. An unusable
    // scale then accepts the rest, as no code can be computed. With 0.005 V per code, 0 V at code
    // 2048 and codes 0 to 4095, 10.235 V gives 4095 and fits, while 10.24 V gives 4096, past the
    // 4095.5 limit, and is refused.
    if (!(std::fabs(volts) <= FLT_MAX)) return false;
    if (!(volts_per_code > 0.0) || !std::isfinite(volts_per_code)) return true;
    const double code = zero_code + volts / volts_per_code;
    return code > range.lowest - 0.5 && code < range.highest + 0.5;
}

}  // namespace

bool board_takes_potential(MainWindow& window, double volts)
{
    // The driver's own code for 0 V is the origin of the scale, as it is in check.
    AnalogDriver& driver = window.driver;
    return potential_fits(volts, driver.ConvertAnalogueBinary(kSweepChannel, 0.0f),
                          window.state.volts_per_output_code, output_range(driver));
}

bool board_takes_code(MainWindow& window, long code)
{
    // The comparison is made in long, so a number too wide for int16_t is judged before anyone
    // narrows it.
    const OutputRange range = output_range(window.driver);
    return code >= range.lowest && code <= range.highest;
}

void Sweep::open(MainWindow& window)
{
    AnalogDriver& driver = window.driver;
    // Sets the box and its remembered copy together; check relies on the two being equal until the
    // operator edits the box.
    const auto show = [&driver](std::string& text, Shown& shown, int16_t code) {
        text = potential_text(driver, code);
        shown = {text, code};
    };
    show(TextReady, shown_ready_, driver.GetAnalogueSweepRest(kSweepChannel));
    show(TextBegin, shown_begin_, driver.GetAnalogueSweepBegin(kSweepChannel));
    show(TextLow, shown_low_, driver.GetAnalogueSweepLow(kSweepChannel));
    show(TextHigh, shown_high_, driver.GetAnalogueSweepHigh(kSweepChannel));

    const uint16_t rate_code = driver.GetAnalogueSweepRate(kSweepChannel);
    TextRate = rate_text(rate_code, driver.GetAnalogueTimeTick(0),
                         window.state.volts_per_output_code);
    // The text may be the unknown-rate wording. Remembering it lets OK keep the rate code when the
    // box is left alone, even though that wording is not a number.
    shown_rate_ = {TextRate, rate_code};

    const int16_t times = driver.GetAnalogueSweepTimes(kSweepChannel);
    // Zero and negative counts both mean endless. The box then holds 1, so clearing the check mark
    // leaves a usable count.
    CheckEndless = times <= 0;
    TextTimes = format_number(CheckEndless ? 1 : times, "#0 回");
    times_enabled = !CheckEndless;

    OptionDown = driver.GetAnalogueSweepDir(kSweepChannel) != 0;
    OptionUp = !OptionDown;

    const int16_t begin = driver.GetAnalogueSweepBegin(kSweepChannel);
    const std::optional<int16_t> end = driver.GetAnalogueSweepEnd(kSweepChannel);
    // Without an end from the driver, the begin code stands in for it and the check box is locked
    // on; otherwise equal codes are what checks the box.
    end_box_enabled = end.has_value();
    CheckEndAtBegin = !end || *end == begin;
    show(TextEnd, shown_end_, end.value_or(begin));
    end_enabled = !CheckEndAtBegin;
    const int32_t quiet = quiet_time_ms(window);
    TextQuiet = quiet_text(quiet);
    shown_quiet_ = {TextQuiet, quiet};

    ComboControl = {"チャンネル 0", "チャンネル 1", "チャンネル 2", "チャンネル 3"};
    combo_selection = -1;
    is_open = true;
}

// Only the enabling changes; the typed count stays and comes back into use when the box is
// cleared.
void Sweep::endless_click(MainWindow&) { times_enabled = !CheckEndless; }

void Sweep::end_click(MainWindow&) { end_enabled = !CheckEndAtBegin; }

void Sweep::get_ready(MainWindow& window)
{
    AnalogDriver& driver = window.driver;
    // Changes the box only, nothing in the driver. shown_ready_ keeps the opening text, so check
    // converts the reading like typed input unless the two texts are the same.
    TextReady = volts_text(driver.ConvertAnalogueFloat(kSweepChannel, driver.GetAnalogueNew(0)));
}

bool Sweep::ok(MainWindow& window)
{
    // The refusal also names its field, but only its text is used here.
    const std::variant<SweepWrite, Refusal<Sweep>> checked = check(window);
    if (const auto* refusal = std::get_if<Refusal<Sweep>>(&checked)) {
        window.ui.messages.message_box(refusal->text, window.document.app_title, Buttons::Ok,
                                       Icon::None);
        return false;
    }
    write(window, std::get<SweepWrite>(checked));
    is_open = false;
    return true;
}

std::variant<SweepWrite, Refusal<Sweep>> Sweep::check(MainWindow& window) const
{
    AnalogDriver& driver = window.driver;
    const MeasurementState& s = window.state;
    auto refuse = [](std::string Sweep::*field, const std::string& text) {
        return Refusal<Sweep>{field, text};
    };

    // Everything is checked before the first write, so that a refusal leaves
    // the driver exactly as it was.
    const int16_t tick = driver.GetAnalogueTimeTick(0);
    // An untouched rate skips all the tests below, so it passes even when the driver reports no
    // tick.
    double rate_code = shown_rate_.code;
    if (TextRate != shown_rate_.text) {
        const std::optional<double> requested_rate = typed_number(TextRate);
        if (!requested_rate) return refuse(&Sweep::TextRate, std::string("掃引速度") + kNotANumber);
        const std::optional<RateScale> scale = rate_scale(tick, s.volts_per_output_code);
        if (!scale) return refuse(&Sweep::TextRate, kRateUnknown);
        // Testing the limit first keeps the code within 65535, so the later cast to uint16_t
        // cannot overflow. Negative rates get past this line and are caught by the test for codes
        // below 1.
        if (rate_limit(*scale) < *requested_rate) return refuse(&Sweep::TextRate, kRateTooHigh);
        rate_code = rate_code_for(*requested_rate, *scale);
        // A rate code of 0 holds the sweep at its begin potential for ever.
        if (rate_code < 1.0)
            return refuse(&Sweep::TextRate,
                          "掃引速度には 0 より大きい値を入力して下さい (最も遅い速度は " +
                              rate_text(1, *scale) + ")。");
    }

    const int16_t zero = driver.ConvertAnalogueBinary(kSweepChannel, 0.0f);
    const OutputRange range = output_range(driver);
    // The order matters: entry 1 must be the begin potential and come before the end, which copies
    // it, and the indices 0 to 4 are used again when SweepWrite is filled.
    const struct {
        std::string Sweep::*field;
        const Shown& shown;
        const char* name;
    } potentials[] = {{&Sweep::TextReady, shown_ready_, "待機電位"},
                      {&Sweep::TextBegin, shown_begin_, "開始電位"},
                      {&Sweep::TextLow, shown_low_, "下限電位"},
                      {&Sweep::TextHigh, shown_high_, "上限電位"},
                      {&Sweep::TextEnd, shown_end_, "終了電位"}};
    float volts[5];
    int16_t codes[5];
    for (std::size_t i = 0; i < 5; ++i) {
        const std::string& text = this->*potentials[i].field;
        // The end potential counts only when it is not the begin potential.
        if (potentials[i].field == &Sweep::TextEnd && CheckEndAtBegin) {
            // The text of the end box is not even parsed here, so leftover input in it cannot
            // cause a refusal.
            volts[i] = volts[1];
            codes[i] = codes[1];
            continue;
        }
        const std::optional<double> v = typed_number(text);
        if (!v) return refuse(potentials[i].field, std::string(potentials[i].name) + kNotANumber);
        volts[i] = static_cast<float>(*v);
        // The opening code is kept without a range test. The voltage still comes from the text,
        // but only volts[0] reaches the result, as standby_v.
        if (text == potentials[i].shown.text) {
            codes[i] = static_cast<int16_t>(potentials[i].shown.code);
            continue;
        }
        if (!potential_fits(*v, zero, s.volts_per_output_code, range))
            return refuse(potentials[i].field,
                          std::string(potentials[i].name) + "がボードの出力範囲 (" +
                              potential_text(driver, static_cast<int16_t>(range.lowest)) +
                              " から " +
                              potential_text(driver, static_cast<int16_t>(range.highest)) +
                              ") を超えています。");
        codes[i] = driver.ConvertAnalogueBinary(kSweepChannel, volts[i]);
    }

    // Endless is written as -1, which open reads back as endless. A typed 0 or negative count is
    // accepted too and will also open as endless.
    double times = -1.0;
    if (!CheckEndless) {
        const std::optional<double> typed = typed_number(TextTimes);
        if (!typed) return refuse(&Sweep::TextTimes, std::string("掃引回数") + kNotANumber);
        // Rounding comes before the range test, so 2.5 becomes 3 and 32767.4 is accepted as 32767.
        times = std::round(*typed);
        if (!(times >= -32768.0 && times <= 32767.0))
            return refuse(&Sweep::TextTimes, kTimesOutOfRange);
    }

    double quiet_ms = shown_quiet_.code;
    if (TextQuiet != shown_quiet_.text) {
        const std::optional<double> seconds = typed_number(TextQuiet);
        if (!seconds) return refuse(&Sweep::TextQuiet, std::string("静止時間") + kNotANumber);
        // Whole milliseconds are what is stored: 1.5 seconds becomes 1500. The negated test below
        // refuses NaN as well.
        quiet_ms = std::round(*seconds * 1000.0);
        if (!(quiet_ms >= 0.0 && quiet_ms <= kLongestQuietMs))
            return refuse(&Sweep::TextQuiet, kQuietOutOfRange);
    }

    SweepWrite w;
    w.standby_v = volts[0];
    w.rest = codes[0];
    w.begin = codes[1];
    w.low = codes[2];
    w.high = codes[3];
    w.end = codes[4];
    w.rate = static_cast<uint16_t>(rate_code);
    w.times = static_cast<int16_t>(times);
    // Down is written as -1, though open takes any nonzero direction as down.
    w.dir = OptionDown ? int16_t{-1} : int16_t{0};
    w.quiet_ms = static_cast<int32_t>(quiet_ms);
    return w;
}

void Sweep::write(MainWindow& window, const SweepWrite& w)
{
    // Nothing is checked here; the values must already have passed check or equivalent tests.
    AnalogDriver& driver = window.driver;
    window.state.standby_potential_v = w.standby_v;
    driver.SetAnalogueSweepRest(kSweepChannel, w.rest);
    driver.SetAnalogueSweepBegin(kSweepChannel, w.begin);
    driver.SetAnalogueSweepEnd(kSweepChannel, w.end);
    driver.SetAnalogueSweepLow(kSweepChannel, w.low);
    driver.SetAnalogueSweepHigh(kSweepChannel, w.high);
    driver.SetAnalogueSweepRate(kSweepChannel, w.rate);
    driver.SetAnalogueSweepTimes(kSweepChannel, w.times);
    driver.SetAnalogueSweepDir(kSweepChannel, w.dir);
    set_quiet_time_ms(window, w.quiet_ms);
}

void Sweep::cancel(MainWindow&) { is_open = false; }

void Sweep::copy(MainWindow& window)
{
    window.ui.busy.set_busy(true);
    // Edits not yet confirmed with OK do not appear in this text.
    window.ui.clipboard.set_text(format_settings_text(window));
    window.ui.busy.set_busy(false);
}

void Sweep::help(MainWindow& window, std::string Sweep::*focused)
{
    // A null pointer, the default, matches neither field and gives the dialog's general topic.
    const int context = focused == &Sweep::TextEnd     ? kSweepEndHelpContext
                        : focused == &Sweep::TextQuiet ? kSweepQuietHelpContext
                                                       : kSweepHelpContext;
    window.ui.help.show_help(context);
}

std::string format_settings_text(MainWindow& window)
{
    AnalogDriver& driver = window.driver;
    const int16_t times = driver.GetAnalogueSweepTimes(kSweepChannel);
    std::string text;
    auto line = [&text](const char* name, const std::string& value) {
        text += name + value + "\r\n";
    };
    line("待機電位:", potential_text(driver, driver.GetAnalogueSweepRest(kSweepChannel)));
    line("開始電位:", potential_text(driver, driver.GetAnalogueSweepBegin(kSweepChannel)));
    line("LOW 側:", potential_text(driver, driver.GetAnalogueSweepLow(kSweepChannel)));
    line("HIGH 側:", potential_text(driver, driver.GetAnalogueSweepHigh(kSweepChannel)));
    line("掃引速度:", rate_text(driver.GetAnalogueSweepRate(kSweepChannel),
                                driver.GetAnalogueTimeTick(0), window.state.volts_per_output_code));
    // Uses the same rule as open: only a count above 0 is a number of sweeps.
    line("掃引回数:", times > 0 ? format_number(times, "#0 回") : "エンドレス");
    line("掃引方向: ", driver.GetAnalogueSweepDir(kSweepChannel) == 0 ? "HIGH 側から" : "LOW 側から");
    return text;
}

}  // namespace kurvo
