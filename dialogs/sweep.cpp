#include "dialogs/sweep.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>

#include "base/number_text.h"
#include "dialogs/sweep_rate.h"
#include "state/main_window.h"

namespace kurvo {
namespace {

// Every setting of this dialog belongs to sweep generator 0.
constexpr int16_t kSweepChannel = 0;

const char* const kRateTooHigh = "掃引速度が限界を超えました。割り込み周波数を高くして下さい。";
// A driver that reports no tick (or no scale) leaves the rate and its limit
// undefined: nothing can be checked, so nothing is written.
const char* const kRateUnknown =
    "ドライバの割り込み周期が 0 のため、掃引速度を計算できません。"
    "AD/DA ボードの設定を確認して下さい。";
const char* const kTimesOutOfRange = "掃引回数は -32768 から 32767 までの値を入力して下さい。";
const char* const kNotANumber = "を数値で入力して下さい。";
// What the rate box shows while the rate cannot be computed.
const char* const kUnknownRateText = "不明";

std::string volts_text(float volts) { return format_number(volts, "#0.000 V"); }

std::string potential_text(AnalogDriver& driver, int16_t code)
{
    return volts_text(driver.ConvertAnalogueFloat(kSweepChannel, code));
}

std::string rate_text(uint16_t rate_code, int16_t tick, double volts_per_code)
{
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
    if (!(std::fabs(volts) <= FLT_MAX)) return false;
    if (!(volts_per_code > 0.0) || !std::isfinite(volts_per_code)) return true;
    const double code = zero_code + volts / volts_per_code;
    return code > range.lowest - 0.5 && code < range.highest + 0.5;
}

}  // namespace

bool board_takes_potential(MainWindow& window, double volts)
{
    AnalogDriver& driver = window.driver;
    return potential_fits(volts, driver.ConvertAnalogueBinary(kSweepChannel, 0.0f),
                          window.state.volts_per_output_code, output_range(driver));
}

bool board_takes_code(MainWindow& window, long code)
{
    const OutputRange range = output_range(window.driver);
    return code >= range.lowest && code <= range.highest;
}

void Sweep::open(MainWindow& window)
{
    AnalogDriver& driver = window.driver;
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
    shown_rate_ = {TextRate, rate_code};

    const int16_t times = driver.GetAnalogueSweepTimes(kSweepChannel);
    CheckEndless = times <= 0;
    TextTimes = format_number(CheckEndless ? 1 : times, "#0 回");
    times_enabled = !CheckEndless;

    OptionDown = driver.GetAnalogueSweepDir(kSweepChannel) != 0;
    OptionUp = !OptionDown;

    ComboControl = {"チャンネル 0", "チャンネル 1", "チャンネル 2", "チャンネル 3"};
    combo_selection = -1;
    is_open = true;
}

void Sweep::endless_click(MainWindow&) { times_enabled = !CheckEndless; }

void Sweep::get_ready(MainWindow& window)
{
    AnalogDriver& driver = window.driver;
    TextReady = volts_text(driver.ConvertAnalogueFloat(kSweepChannel, driver.GetAnalogueNew(0)));
}

bool Sweep::ok(MainWindow& window)
{
    AnalogDriver& driver = window.driver;
    MeasurementState& s = window.state;
    auto refuse = [&window](const std::string& text) {
        window.ui.messages.message_box(text, window.document.app_title, Buttons::Ok, Icon::None);
        return false;
    };

    // Everything is checked before the first write, so that a refusal leaves
    // the driver exactly as it was.
    const int16_t tick = driver.GetAnalogueTimeTick(0);
    double rate_code = shown_rate_.code;
    if (TextRate != shown_rate_.text) {
        const std::optional<double> requested_rate = typed_number(TextRate);
        if (!requested_rate) return refuse(std::string("掃引速度") + kNotANumber);
        const std::optional<RateScale> scale = rate_scale(tick, s.volts_per_output_code);
        if (!scale) return refuse(kRateUnknown);
        if (rate_limit(*scale) < *requested_rate) return refuse(kRateTooHigh);
        rate_code = rate_code_for(*requested_rate, *scale);
        // A rate code of 0 holds the sweep at its begin potential for ever.
        if (rate_code < 1.0)
            return refuse("掃引速度には 0 より大きい値を入力して下さい (最も遅い速度は " +
                          rate_text(1, *scale) + ")。");
    }

    const int16_t zero = driver.ConvertAnalogueBinary(kSweepChannel, 0.0f);
    const OutputRange range = output_range(driver);
    const struct {
        const std::string& text;
        const Shown& shown;
        const char* name;
    } potentials[] = {{TextReady, shown_ready_, "待機電位"},
                      {TextBegin, shown_begin_, "開始電位"},
                      {TextLow, shown_low_, "下限電位"},
                      {TextHigh, shown_high_, "上限電位"}};
    float volts[4];
    int16_t codes[4];
    for (std::size_t i = 0; i < 4; ++i) {
        const std::optional<double> v = typed_number(potentials[i].text);
        if (!v) return refuse(std::string(potentials[i].name) + kNotANumber);
        volts[i] = static_cast<float>(*v);
        if (potentials[i].text == potentials[i].shown.text) {
            codes[i] = static_cast<int16_t>(potentials[i].shown.code);
            continue;
        }
        if (!potential_fits(*v, zero, s.volts_per_output_code, range))
            return refuse(std::string(potentials[i].name) + "がボードの出力範囲 (" +
                          potential_text(driver, static_cast<int16_t>(range.lowest)) + " から " +
                          potential_text(driver, static_cast<int16_t>(range.highest)) +
                          ") を超えています。");
        codes[i] = driver.ConvertAnalogueBinary(kSweepChannel, volts[i]);
    }

    double times = -1.0;
    if (!CheckEndless) {
        const std::optional<double> typed = typed_number(TextTimes);
        if (!typed) return refuse(std::string("掃引回数") + kNotANumber);
        times = std::round(*typed);
        if (!(times >= -32768.0 && times <= 32767.0)) return refuse(kTimesOutOfRange);
    }

    s.standby_potential_v = volts[0];
    driver.SetAnalogueSweepRest(kSweepChannel, codes[0]);
    // The sweep always ends where it began.
    driver.SetAnalogueSweepBegin(kSweepChannel, codes[1]);
    driver.SetAnalogueSweepEnd(kSweepChannel, codes[1]);
    driver.SetAnalogueSweepLow(kSweepChannel, codes[2]);
    driver.SetAnalogueSweepHigh(kSweepChannel, codes[3]);
    driver.SetAnalogueSweepRate(kSweepChannel, static_cast<uint16_t>(rate_code));
    driver.SetAnalogueSweepTimes(kSweepChannel, static_cast<int16_t>(times));
    driver.SetAnalogueSweepDir(kSweepChannel, OptionDown ? int16_t{-1} : int16_t{0});
    is_open = false;
    return true;
}

void Sweep::cancel(MainWindow&) { is_open = false; }

void Sweep::copy(MainWindow& window)
{
    window.ui.busy.set_busy(true);
    window.ui.clipboard.set_text(format_settings_text(window));
    window.ui.busy.set_busy(false);
}

void Sweep::help(MainWindow& window) { window.ui.help.show_help(kSweepHelpContext); }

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
    line("掃引回数:", times > 0 ? format_number(times, "#0 回") : "エンドレス");
    line("掃引方向: ", driver.GetAnalogueSweepDir(kSweepChannel) == 0 ? "HIGH 側から" : "LOW 側から");
    return text;
}

}  // namespace kurvo
