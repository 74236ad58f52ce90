/*
 * Runs one complete sweep on the simulated board without a screen and saves it through the
 * program's own commands. Arguments are first parsed into a SimulateOptions by readers that report
 * a problem as text and success as an empty string. run_simulation then works on copies of the
 * settings in a private folder: it starts the window, applies cell, method file and options in
 * that order, and moves a simulated clock tick by tick until the sweep ends. The rate limit
 * depends on the board, so it is checked after startup; configured_rate_limit opens a board of its
 * own to find it without a run.
 */
#include "app/headless_run.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "app/acquisition.h"
#include "app/commands.h"
#include "app/document.h"
#include "app/headless_window.h"
#include "app/method_file.h"
#include "app/sample_store.h"
#include "app/series_plan.h"
#include "app/sample_store.h"
#include "app/window_lifecycle.h"
#include "base/number_text.h"
#include "base/simulated_clock.h"
#include "boards/simulated/cell_choices.h"
#include "boards/simulated/simulated_board.h"
#include "dialogs/sweep_rate.h"
#include "state/derived_settings.h"
#include "state/main_window.h"
#include "state/quiet_time.h"
#include "state/settings.h"

namespace kurvo {

namespace {

constexpr double kLowestV = -5.0;
constexpr double kHighestV = 5.0;
// The count is later cast to int16_t, whose largest value this is.
constexpr int kMostCycles = 32767;
// A sweep that has not ended after a simulated day never will.
constexpr int64_t kMostTimerTicks = int64_t{24} * 3600 * 1000 / kTimerIntervalMs;

// Succeeds only when the whole text is one finite number. from_chars takes no leading plus, so one
// is dropped first; it does accept "inf" and "nan", which isfinite turns away. "0.1V" fails
// because text is left over. The value may have been changed even when this returns false.
bool read_number(std::string_view text, double& value)
{
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && !text.empty() &&
           std::isfinite(value);
}

std::string not_a_number(std::string_view option, std::string_view text)
{
    return std::string(option) + " の値 \"" + std::string(text) + "\" は数値ではありません。";
}

// Serves both the help text and the unknown-cell message, so the two lists agree.
std::string preset_names()
{
    std::string names;
    for (const CellChoice& choice : cell_choices()) {
        if (!names.empty()) names += ", ";
        names += choice.key;
    }
    return names;
}

std::string read_preset(const std::string&, const std::string& value, SimulateOptions& o)
{
    o.preset = value;
    // The pointer is only compared here, because the list it points into is a temporary.
    if (find_cell_choice(cell_choices(), value) != nullptr) return {};
    return "セル \"" + value + "\" はありません。使えるのは " + preset_names() + " です。";
}

// --standby, --begin, --low and --high.
template <std::optional<double> SimulateOptions::*field>
std::string read_potential(const std::string& name, const std::string& value, SimulateOptions& o)
{
    double volts = 0.0;
    if (!read_number(value, volts)) return not_a_number(name, value);
    // Stored before the range test; the message returned for a value out of range ends the parse,
    // so the value goes no further.
    o.*field = volts;
    if (volts >= kLowestV && volts <= kHighestV) return {};
    return name + " の電位 " + value + " V はボードの範囲 (-5〜+5 V) の外です。";
}

// How fast the board can sweep is known once it has started (check_rate).
std::string read_rate(const std::string& name, const std::string& value, SimulateOptions& o)
{
    double rate = 0.0;
    if (!read_number(value, rate)) return not_a_number(name, value);
    o.rate_v_per_s = rate;
    if (rate > 0.0) return {};
    return name + " の掃引速度 " + value + " V/s は 0 より大きくしてください。";
}

std::string read_cycles(const std::string& name, const std::string& value, SimulateOptions& o)
{
    int count = 0;
    // No plus sign is stripped here, so "+3" is refused; a number too large for int sets the error
    // and leaves count at 0.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), count);
    o.cycles = count;
    if (error == std::errc{} && end == value.data() + value.size() && !value.empty() &&
        count >= 1 && count <= kMostCycles) {
        return {};
    }
    return name + " は 1〜32767 の整数です (\"" + value + "\")。";
}

std::string read_seed(const std::string& name, const std::string& value, SimulateOptions& o)
{
    uint64_t seed = 0;
    // For an unsigned type from_chars takes no minus sign, so "-1" fails instead of wrapping
    // round.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seed);
    if (error != std::errc{} || end != value.data() + value.size() || value.empty())
        return name + " は 0〜18446744073709551615 の整数です (\"" + value + "\")。";
    o.seed = seed;
    return {};
}

std::string read_direction(const std::string& name, const std::string& value, SimulateOptions& o)
{
    if (value != "up" && value != "down") {
        return name + " は up か down です (\"" + value + "\")。";
    }
    // Down is the true case; apply_sweep turns it into direction -1 and up into 0.
    o.falling_first = value == "down";
    return {};
}

std::string read_quiet(const std::string& name, const std::string& value, SimulateOptions& o)
{
    double seconds = 0.0;
    if (!read_number(value, seconds)) return not_a_number(name, value);
    o.quiet_s = seconds;
    // At most 3600 s, so the later milliseconds, 3600000, fit int32_t.
    if (seconds >= 0.0 && seconds <= 3600.0) return {};
    return name + " の静止時間 " + value + " 秒は 0 以上 3600 以下にしてください。";
}

std::string read_method(const std::string&, const std::string& value, SimulateOptions& o)
{
    o.method_file = value;
    return {};
}

std::string read_interval(const std::string& name, const std::string& value, SimulateOptions& o)
{
    double seconds = 0.0;
    if (!read_number(value, seconds)) return not_a_number(name, value);
    o.interval_s = seconds;
    // The program counts the interval in 16-bit timer ticks.
    if (seconds > 0.0 && std::round(seconds * 1000.0 / kTimerIntervalMs) <= INT16_MAX) return {};
    return name + " の時間 " + value + " 秒は 0 より大きく 1638 以下にしてください。";
}

std::string read_change(const std::string& name, const std::string& value, SimulateOptions& o)
{
    // Only the first comma splits the value: "0.1,0.2,0.3" leaves "0.2,0.3" for y, which is not a
    // number. Without a comma neither half is read.
    const std::size_t comma = value.find(',');
    double x = 0.0, y = 0.0;
    const std::string_view text(value);
    if (comma == std::string::npos || !read_number(text.substr(0, comma), x) ||
        !read_number(text.substr(comma + 1), y)) {
        return name + " は X,Y の二つの数値 (V) です (\"" + value + "\")。";
    }
    // Set as a pair, which lets apply_recording read y whenever x is there.
    o.x_delta_v = x;
    o.y_delta_v = y;
    if (x > 0.0 && y > 0.0) return {};
    return name + " の値は 0 より大きくしてください (\"" + value + "\")。";
}

std::string read_rates(const std::string& name, const std::string& value, SimulateOptions& o)
{
    const RateList list = read_rate_list(value);
    if (!list.error.empty()) return name + ": " + list.error;
    o.rates = list.rates;
    // The board's limit is known once it is set up (configured_rate_limit).
    const std::string problem =
        series_rates_problem(o.rates, std::numeric_limits<double>::infinity());
    return problem.empty() ? std::string() : name + ": " + problem;
}

std::string read_output_dir(const std::string& name, const std::string& value, SimulateOptions& o)
{
    if (value.empty()) return name + " には出力フォルダが必要です。";
    o.output_dir = value;
    return {};
}

std::string read_step(const std::string& name, const std::string& value, SimulateOptions& o)
{
    double volts = 0.0;
    if (!read_number(value, volts)) return not_a_number(name, value);
    o.step_v = volts;
    if (volts > 0.0 && volts <= 1.0) return {};
    return name + " の電位ステップ " + value + " V は 0 より大きく 1 V 以下にしてください。";
}

std::string read_capacity(const std::string& name, const std::string& value, SimulateOptions& o)
{
    int count = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), count);
    o.capacity = count;
    if (error == std::errc{} && end == value.data() + value.size() && !value.empty() &&
        count >= kDefaultSampleCapacity && count <= kLargestSampleCapacity) {
        return {};
    }
    return name + " は " + std::to_string(kDefaultSampleCapacity) + "〜" +
           std::to_string(kLargestSampleCapacity) + " の整数です (\"" + value + "\")。";
}

// One option and the function that reads its value. A reader stores into the options and returns
// an empty string, or a finished message for the operator. The name is passed in so that one
// reader can serve several options.
struct ValueOption {
    const char* name;
    std::string (*read)(const std::string& name, const std::string& value, SimulateOptions& o);
};

// The options that take a value, each with the reader of its value.
constexpr ValueOption kValueOptions[] = {
    {"--preset", read_preset},
    {"--standby", read_potential<&SimulateOptions::standby_v>},
    {"--begin", read_potential<&SimulateOptions::begin_v>},
    {"--end", read_potential<&SimulateOptions::end_v>},
    {"--low", read_potential<&SimulateOptions::low_v>},
    {"--high", read_potential<&SimulateOptions::high_v>},
    {"--rate", read_rate},
    {"--cycles", read_cycles},
    {"--direction", read_direction},
    {"--quiet", read_quiet},
    {"--method", read_method},
    {"--interval", read_interval},
    {"--change", read_change},
    {"--seed", read_seed},
    {"--rates", read_rates},
    {"--output-dir", read_output_dir},
    {"--step", read_step},
    {"--capacity", read_capacity},
};

// A fresh folder below the system's temporary folder, removed with all it
// holds when done.
class PrivateFolder {
public:
    // mkdtemp replaces the six X's in the string itself, so the name is known only after the call.
    // On failure path_ stays empty, which run_simulation tests.
    PrivateFolder()
    {
        std::string name =
            (std::filesystem::temp_directory_path() / "kurvo-simulate-XXXXXX").string();
        if (::mkdtemp(name.data()) != nullptr) path_ = name;
    }
    ~PrivateFolder()
    {
        // An exception must not leave a destructor, so a failed removal is ignored.
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the folder while the first object still uses it.
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string shortest_text(double value)
{
    // The shortest form of a double takes at most 24 characters. to_chars writes no terminator, so
    // the end pointer sets the length.
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The fastest rate as the shortest text that is no faster and still reads
// as one output code per tick: a rate the board takes.
std::string fastest_rate_text(const RateScale& scale)
{
    // Cutting instead of rounding keeps the text at or below the limit. With a limit of
    // 2.44140625, three decimals give 2.441 and four give 2.4414; the first text that converts
    // back to kFullRateCode is taken. If none does, the nine-decimal text is returned.
    const double fastest = rate_limit(scale);
    std::string text;
    for (int decimals = 3; decimals <= 9; ++decimals) {
        const double shift = std::pow(10.0, decimals);
        text = format_number(std::floor(fastest * shift) / shift,
                             "#0." + std::string(static_cast<std::size_t>(decimals), '0') +
                                 " V/s");
        if (rate_code_for(leading_number(text), scale) == kFullRateCode) break;
    }
    return text;
}

// A rate above one output code per tick of the board's converter and tick,
// or below the least step, would run at another rate than the one asked
// for; the sweep dialog refuses the same rates.
std::string check_rate(const SimulateOptions& o, MainWindow& window)
{
    // An empty string means the rate can be used. Without --rate, the rate already set on the
    // board is not checked.
    if (!o.rate_v_per_s) return {};
    const std::optional<RateScale> scale =
        rate_scale(window.driver.GetAnalogueTimeTick(0), window.state.volts_per_output_code);
    if (!scale) return "ボードの割り込み周期が 0 のため、掃引速度を計算できません。";
    const std::string asked = "--rate の掃引速度 " + shortest_text(*o.rate_v_per_s) + " V/s ";
    if (rate_limit(*scale) < *o.rate_v_per_s) {
        return asked + "はボードの限界を超えています。このボードの変換器と割り込み周期では " +
               fastest_rate_text(*scale) + " までです。";
    }
    // Less than one rate code would be cut to 0 by the cast in apply_sweep.
    if (rate_code_for(*o.rate_v_per_s, *scale) < 1.0) {
        return asked + "はこのボードには遅すぎます。最も遅い速度は " + rate_text(1, *scale) +
               " です。";
    }
    return {};
}

// Writes the given options over what startup and the method file have set. An option left out
// changes nothing, except that --begin alone moves the end too.
void apply_sweep(const SimulateOptions& o, MainWindow& window)
{
    MeasurementState& s = window.state;
    AnalogDriver& driver = window.driver;
    // In the order and the way the sweep dialog confirms its fields.
    if (o.standby_v) {
        s.standby_potential_v = static_cast<float>(*o.standby_v);
        driver.SetAnalogueSweepRest(0, driver.ConvertAnalogueBinary(0, s.standby_potential_v));
    }
    const auto code = [&](double volts) {
        return driver.ConvertAnalogueBinary(0, static_cast<float>(volts));
    };
    if (o.begin_v) {
        driver.SetAnalogueSweepBegin(0, code(*o.begin_v));
        // With --begin 0.2 and no --end, the sweep begins and ends at 0.2 V.
        if (!o.end_v) driver.SetAnalogueSweepEnd(0, code(*o.begin_v));
    }
    if (o.end_v) driver.SetAnalogueSweepEnd(0, code(*o.end_v));
    if (o.low_v) driver.SetAnalogueSweepLow(0, code(*o.low_v));
    if (o.high_v) driver.SetAnalogueSweepHigh(0, code(*o.high_v));
    if (o.rate_v_per_s) {
        // check_rate has made sure there is a scale and the code fits.
        const std::optional<RateScale> scale =
            rate_scale(driver.GetAnalogueTimeTick(0), s.volts_per_output_code);
        driver.SetAnalogueSweepRate(
            0, static_cast<uint16_t>(rate_code_for(*o.rate_v_per_s, scale.value())));
    }
    if (o.cycles) driver.SetAnalogueSweepTimes(0, static_cast<int16_t>(*o.cycles));
    if (o.falling_first) driver.SetAnalogueSweepDir(0, *o.falling_first ? int16_t{-1} : int16_t{0});
    // Rounded, since a product just under a whole millisecond would lose one when cut; 2.5 s gives
    // 2500.
    if (o.quiet_s) set_quiet_time_ms(window, static_cast<int32_t>(std::lround(*o.quiet_s * 1000.0)));
    // The main window re-reads the potentials after the dialog.
    s.begin_code = driver.GetAnalogueSweepBegin(0);
    // Taken from the driver, so potentials that no option has set are covered too.
    s.low_code = driver.GetAnalogueSweepLow(0);
    s.high_code = driver.GetAnalogueSweepHigh(0);
    s.rest_code = driver.GetAnalogueSweepRest(0);
}

SimulateResult failure(std::string why)
{
    // A fresh result: samples, cycles and warnings gathered so far are not carried over.
    SimulateResult result;
    result.error = std::move(why);
    return result;
}

// Chooses what makes a sample be recorded, from at most one of --interval, --change and --step,
// and then rebuilds the values derived from those settings.
void apply_recording(const SimulateOptions& o, MainWindow& window)
{
    MeasurementState& s = window.state;
    if (o.interval_s) {
        s.TriggerEvent = kFalse;
        s.TimeInterval = static_cast<float>(*o.interval_s);
    }
    if (o.x_delta_v) {
        s.TriggerEvent = kTrue;
        s.xDelta = static_cast<float>(*o.x_delta_v);
        s.yDelta = static_cast<float>(*o.y_delta_v);
    }
    // As the recording dialog confirms a method: step recording on or off.
    if (o.interval_s || o.x_delta_v) s.StepRecording = kFalse;
    // TriggerEvent is left as it was; only step recording is switched on.
    if (o.step_v) {
        s.StepRecording = kTrue;
        s.StepDelta = static_cast<float>(*o.step_v);
    }
    if (o.extra_channels) s.WithExtChannel = *o.extra_channels ? int16_t{1} : int16_t{0};
    compute_record_tick_count(s);
    compute_delta_codes(s, window.driver);
    compute_step_units(s);
}

// As a start with that setting would have made the store.
void make_store(const SimulateOptions& o, MainWindow& window)
{
    if (!o.capacity) return;
    // create_sample_store gets only the state, so the capacity must be in it first.
    window.state.sample_capacity = *o.capacity;
    create_sample_store(window.state);
    clear_measurement(window);
}

}  // namespace

// The cell names are filled in from cell_choices; the limits are plain text here and must be
// changed along with the constants and readers.
std::string simulate_help()
{
    return "使い方: kurvo-simulate [オプション] 出力ファイル\n"
           "        kurvo-simulate [オプション] --rates 速度,... --output-dir フォルダ [名前]\n"
           "\n"
           "模擬ボードで掃引を一回最後まで実行し、KURVO の「名前を付けて保存」と同じ\n"
           "データファイルを書きます。ウィンドウは開かず、時間は模擬時間で進みます。\n"
           "--rates では速度ごとに一回ずつ掃引し、フォルダに 名前_0.100Vs.esv のように\n"
           "速度を付けた名前 (名前の既定は CV) で書きます。どの掃引も静止した溶液から\n"
           "始めます。同じ名前のファイルがあれば何も書きません。\n"
           "\n"
           "オプション (指定しない値は、同じ設定フォルダで KURVO を起動したときの値):\n"
           "  --preset 名前         セル: " + preset_names() + "\n"
           "                        analog.ini のセルと同じならその値のまま、別のセルなら\n"
           "                        そのセルの既定値で始めます。電流レンジと交流振幅レンジは\n"
           "                        どちらの場合も analog.ini の値のままです\n"
           "  --standby 電位        待機電位 (V)\n"
           "  --begin 電位          開始電位 (V)。--end がなければ終了電位も同じになります\n"
           "  --end 電位            終了電位 (V)。最後のサイクルのあと、この電位で終わります\n"
           "  --low 電位            LOW 電位 (V)\n"
           "  --high 電位           HIGH 電位 (V)\n"
           "  --rate 速度           掃引速度 (V/s)。0 より大きく、ボードの限界 (1 割り込み周期に\n"
           "                        変換器の 1 目盛り、工場設定のボードで 2.4414 V/s) まで\n"
           "  --cycles 回数         掃引回数 (1〜32767)\n"
           "  --direction up|down   はじめの掃引方向: up 上昇 (HIGH へ)、down 下降 (LOW へ)\n"
           "  --quiet 秒            静止時間: 掃引の前に開始電位で待つ秒数 (0〜3600)。\n"
           "                        その間は記録しません\n"
           "  --method ファイル     測定条件ファイルを読み込む (ほかのオプションはそのあと)\n"
           "  --interval 秒         一定時間ごとに記録する (0 より大きく 1638 以下)\n"
           "  --change X,Y          変化で記録する。X、Y は x 軸、y 軸の分解能 (V)\n"
           "  --step 電位           電位ステップごとに記録する (V。0 より大きく 1 以下)\n"
           "  --capacity 個数       記録できるサンプルの数 (8192〜2000000)\n"
           "  --extra, --no-extra   チャンネル 2、3 (振幅と位相) も記録する / しない\n"
           "  --seed N              ボードのノイズの種 (0〜18446744073709551615)。同じ種なら\n"
           "                        同じファイルになります (ヘッダの日時を除く)。指定しない\n"
           "                        ときは時計から選ぶので、実行ごとにノイズが変わります\n"
           "  --rates 速度,...      連続測定の掃引速度 (V/s、0.001 V/s 刻み)\n"
           "  --output-dir フォルダ 連続測定のファイルを書くフォルダ\n"
           "  --help                この説明を表示する\n"
           "\n"
           "電位の範囲は -5〜+5 V です。値は --rate 0.1 とも --rate=0.1 とも書けます。\n"
           "設定フォルダは $KURVO_CONFIG_DIR (なければ $XDG_CONFIG_HOME/kurvo、\n"
           "~/.config/kurvo) です。ボードとセルの設定と掃引はそこの analog.ini から、\n"
           "記録の設定とファイル番号は kurvo.INI から読みます。どちらも書き換えません。\n"
           "\n"
           "記録領域 (8192 サンプル。--capacity か kurvo.INI の SampleCapacity で変わります) が\n"
           "あふれたときは、記録できた分を書き込み、標準エラーにそう表示します。\n"
           "analog.ini の掃引がエンドレス (Count が 0 以下) のときは、記録領域が\n"
           "いっぱいになったところで (模擬時間の 24 時間でいっぱいにならなければそこで) 掃引を\n"
           "終えて書き込み、標準エラーにそう表示します。\n"
           "\n"
           "終了コード: 0 書き込み完了、1 測定条件ファイル、実行または保存の失敗、\n"
           "2 オプションの誤り (ボードの限界を超える掃引速度を含む)\n";
}

// Works through the arguments from left to right and stops at the first error, returning its
// message; empty means success. A repeated option keeps its last value. Combinations of options
// are tested only after the loop, so their order on the command line does not matter.
std::string parse_simulate_options(const std::vector<std::string>& args, SimulateOptions& o)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after --help, so an error in a later argument is still reported.
            o.help = true;
            continue;
        }
        if (arg == "--extra" || arg == "--no-extra") {
            o.extra_channels = arg == "--extra";
            continue;
        }
        // "--name value" or "--name=value".
        const std::string name = arg.substr(0, arg.find('='));
        const ValueOption* option = nullptr;
        for (const ValueOption& candidate : kValueOptions) {
            if (name == candidate.name) option = &candidate;
        }
        if (option != nullptr) {
            std::string value;
            if (name.size() < arg.size()) {
                // For "--rate=0.1" the name has 6 characters, so the value starts at index 7:
                // "0.1".
                value = arg.substr(name.size() + 1);
            } else if (i + 1 < args.size()) {
                // The next argument is taken whatever it looks like, so "--low -0.5" gives a
                // negative potential rather than an unknown option.
                value = args[++i];
            } else {
                return name + " には値が必要です。";
            }
            if (std::string error = option->read(name, value, o); !error.empty()) return error;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // Needs more than the dash itself: a lone "-" counts as an output name.
            return "オプション \"" + arg + "\" はありません。";
        } else if (!o.output.empty()) {
            return "出力ファイルは一つだけ指定してください (\"" + o.output + "\" と \"" + arg +
                   "\")。";
        } else {
            o.output = arg;
        }
    }
    // Help overrides the checks below, so no output file is needed with it.
    if (o.help) return {};
    // A series needs both options. The free argument is then a name stem, "CV" by default, instead
    // of an output file.
    if (!o.rates.empty() || o.output_dir) {
        if (o.rates.empty() || !o.output_dir)
            return "--rates と --output-dir は一緒に指定してください。";
        if (o.rate_v_per_s) return "--rate と --rates は同時に指定できません。";
        if (o.output.empty()) o.output = "CV";
        if (std::string problem = series_stem_problem(o.output); !problem.empty()) return problem;
    }
    if (o.output.empty()) return "出力ファイルを指定してください。";
    // --change counts once, through x_delta_v, because it sets x and y together.
    if ((o.interval_s ? 1 : 0) + (o.x_delta_v ? 1 : 0) + (o.step_v ? 1 : 0) > 1)
        return "--interval、--change と --step は一つだけ指定できます。";
    return {};
}

// Answers from a board opened on a copy of analog.ini, so the configured file is left alone. The
// result is nullopt when the board gives no rate scale.
std::optional<double> configured_rate_limit(const std::filesystem::path& config_folder)
{
    const PrivateFolder work;
    std::error_code no_file;
    // A missing analog.ini is no error; the board then opens without one.
    std::filesystem::copy_file(config_folder / "analog.ini", work.path() / "analog.ini", no_file);
    SimulatedClock clock(0);
    SimulatedBoard board(clock, work.path(), 0);
    board.OpenAnalogue(0);
    // The maximum comes in thousandths of a volt: 5000 over an extent of 2048 gives 5 / 2048 =
    // 0.00244140625 V per code.
    const double volts_per_code =
        static_cast<double>(board.GetAnalogueMaximum(0)) / 1000.0 / board.GetAnalogueExtent(0);
    const std::optional<RateScale> scale = rate_scale(board.GetAnalogueTimeTick(0), volts_per_code);
    board.CloseAnalogue(0);
    if (!scale) return std::nullopt;
    return rate_limit(*scale);
}

// Returns an error, or the figures of the saved run. The order matters: startup loads the
// configured state, the cell and the method file come next, and the explicit options are applied
// last so that they win. Warnings tell of a run that was saved but ended early or did not fit the
// store or the cycle table.
SimulateResult run_simulation(const SimulateOptions& options,
                              const std::filesystem::path& config_folder, std::time_t start)
{
    // The board keeps its sweep program in its INI file, the program its
    // file number in its own, and a run keeps a journal: all go to a folder
    // of the run's own, which goes afterwards, so that the program finds its
    // settings as it left them and nothing to recover. The run starts from
    // copies of the configured INI files.
    const PrivateFolder work;
    if (work.path().empty()) return failure("一時フォルダを作成できませんでした。");
    // Used only to find the configured INI file's path; the run reads its settings from the copy.
    Settings configured("kurvo", config_folder);
    for (const std::filesystem::path& ini : {config_folder / "analog.ini", configured.file_path()}) {
        std::error_code no_file;
        std::filesystem::copy_file(ini, work.path() / ini.filename(), no_file);
    }
    SimulatedClock clock(start);
    SimulatedBoard board(clock, work.path(), options.seed.value_or(0));
    Settings settings("kurvo", work.path());
    HeadlessWindow ui;
    MainWindow window(board, settings, clock, ui.ports());
    // Set before startup, so that nothing in the run sees another journal folder.
    window.journal_folder = work.path();
    startup(window);
    // A reference, so the tests below see what the commands and ticks change.
    const MeasurementState& s = window.state;

    // A preset other than the configured cell starts from its own values;
    // the instrument keeps its ranges.
    if (options.preset && board.cell().key != *options.preset) {
        const std::vector<CellChoice> choices = cell_choices();
        const CellChoice* chosen = find_cell_choice(choices, *options.preset);
        if (chosen == nullptr) return failure("セル \"" + *options.preset + "\" はありません。");
        board.use_cell(with_ranges_of(board.cell(), *chosen));
    }
    if (std::string refused = check_rate(options, window); !refused.empty()) {
        SimulateResult result = failure(refused);
        // Marks the refused rate as a wrong option, unlike the other failures.
        result.bad_option = true;
        return result;
    }
    if (options.method_file) {
        const std::string refusal = load_method(window, *options.method_file);
        if (!refusal.empty()) return failure(refusal);
    }
    make_store(options, window);
    apply_sweep(options, window);
    apply_recording(options, window);
    const bool endless = board.GetAnalogueSweepTimes(0) <= 0;

    // Started by the same command as the menu item. It returns nothing, so sweep_running tells
    // whether the start worked.
    run_command(window, Control::IDM_CONTROLCONTINUE);
    if (s.sweep_running != kTrue) return failure("掃引を開始できませんでした。");
    SimulateResult result;
    int64_t ticks = 0;
    while (s.sweep_running != 0 && ticks < kMostTimerTicks) {
        // The clock moves first, so each tick finds one interval of new board time.
        clock.advance(std::chrono::milliseconds(kTimerIntervalMs));
        acquisition_tick(window);
        ui.process_events();
        ++ticks;
        // An endless sweep ends as an operator would end it once the store
        // can hold no more.
        if (endless && s.sweep_running != 0 && s.sample_count >= s.sample_capacity) {
            // A sweep with a set count is not stopped here; it may run on to its end with a full
            // store.
            run_command(window, Control::IDM_CONTROLPAUSE);
            result.warnings.push_back("エンドレス掃引を、記録領域がいっぱいになったところ (" +
                                      std::to_string(s.sample_capacity) + " サンプル) で終えました。");
        }
    }
    // Still running means the tick limit was reached. A counted sweep is then given up without a
    // file; an endless one is stopped and saved.
    if (s.sweep_running != 0) {
        if (!endless) return failure("掃引が模擬時間の 24 時間以内に終わりませんでした。");
        run_command(window, Control::IDM_CONTROLPAUSE);
        result.warnings.push_back("エンドレス掃引を模擬時間の 24 時間で終えました (" +
                                  std::to_string(s.sample_count) + " サンプル)。");
    }
    // What the program would have told the operator; the file says it too.
    if (s.store_full_time) result.warnings.push_back(store_full_message(s));
    if (s.merged_cycles > 0) result.warnings.push_back(cycle_table_full_message(s));

    const std::filesystem::path output(options.output);
    ui.save_choice = FileChoice{output.string(), output.filename().string()};
    // Lets the result quote only a message from the save itself, not an earlier one.
    const std::size_t messages_before = ui.messages.size();
    file_save_as_command(window);
    // file_save clears the modified flag only after a successful write, so the flag shows whether
    // the save worked.
    if (window.document.document_modified != kFalse) {
        result.error = ui.messages.size() > messages_before ? ui.messages.back()
                                                            : "ファイルを保存できませんでした。";
        return result;
    }
    result.samples = s.sample_count;
    result.cycles = s.cycle_count;
    result.seconds = static_cast<double>(ticks) * kTimerIntervalMs / 1000.0;
    return result;
}

}  // namespace kurvo
