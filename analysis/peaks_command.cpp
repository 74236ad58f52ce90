/*
 * Turns a command line into peak tables or CSV and, on request, an SVG figure. The arguments are
 * parsed and checked before a file is read, and a bad command line ends with status 2. The
 * measurements are then read, with unusable ones reported and left out, and analysed in the order
 * given. The reports go to the table and voltammogram of single files, or together to the series
 * analysis. One current unit holds for the whole run, so it is settled after the last file is read
 * and before the first is analysed.
 */
#include "analysis/peaks_command.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "analysis/peak_report.h"
#include "analysis/series_analysis.h"
#include "analysis/series_plot.h"
#include "analysis/series_report.h"
#include "analysis/voltammogram_plot.h"
#include "base/current_unit.h"
#include "base/replacing_file.h"
#include "formats/data_file_reader.h"

namespace kurvo {
namespace {

constexpr std::string_view kName = "kurvo-peaks";
constexpr std::string_view kUsage =
    "使い方: kurvo-peaks [--csv] [--gain A_PER_V] [--plot OUT.svg] FILE...\n"
    "        kurvo-peaks --series [--cycle N] [--area CM2 --conc MM] [--n N] [--temp K]\n"
    "                    [--diff CM2_S] [--csv] [--gain A_PER_V] [--plot OUT.svg] FILE...\n"
    "  保存した測定ファイルの各サイクルの酸化・還元ピークを表にします。\n"
    "  --csv            表の代わりに CSV を出力する\n"
    "  --gain A_PER_V   電流チャンネル 1 V あたりの電流で電流を A に換算する\n"
    "                   (1e-4、100uA など。ファイルの電流レンジより優先)\n"
    "  --plot OUT.svg   各サイクルのボルタモグラムとピーク・ベースラインの図を書く\n"
    "  --series         掃引速度だけを変えた測定を 1 つの連続測定として解析する:\n"
    "                   速度ごとのピーク、ipa と |ipc| の √v に対する直線、拡散係数、k0\n"
    "  --cycle N        ピークを取るサイクル (既定 2)\n"
    "  --area CM2       電極面積 (cm²)。--conc、--gain とともに拡散係数を求める\n"
    "  --conc MM        順方向の掃引で反応する種のバルク濃度 (mmol/L)\n"
    "  --n N            電子数 (既定 1)\n"
    "  --temp K         温度 (既定 298.15 K)\n"
    "  --diff CM2_S     k0 に使う拡散係数 (cm²/s)。既定は求めた拡散係数\n";

// What the arguments ask for. An empty gain or plot means the option was not given, which later
// steps tell apart from a given value.
struct Options {
    bool csv = false;
    bool help = false;
    std::optional<double> gain;
    std::optional<std::string> plot;
    std::vector<std::string> files;
    bool series = false;
    SeriesSettings settings;
    std::vector<std::string> series_options;  // given, of those that need --series
};

// The numbers a series takes: each with what it must be.
struct SeriesNumber {
    const char* name;
    const char* what;
    // Points at the setting to fill, so one branch of the parser serves every row of the table
    // below.
    std::optional<double> SeriesSettings::*field;
};
// A row is all the parser needs to take another positive number for the series; kUsage is written
// separately and has to be extended by hand.
constexpr SeriesNumber kSeriesNumbers[] = {
    {"--area", "電極面積 (cm²)", &SeriesSettings::area_cm2},
    {"--conc", "濃度 (mmol/L)", &SeriesSettings::concentration_mm},
    {"--diff", "拡散係数 (cm²/s)", &SeriesSettings::diffusion_cm2_s},
};

// The whole text must be the number: "12" gives 12, while "12x" and "1.5" leave characters over
// and give nothing. A leading plus sign, a value too large for int and one under `lowest` are
// refused too.
std::optional<int> whole_number(std::string_view text, int lowest)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < lowest)
        return std::nullopt;
    return value;
}

std::optional<double> positive_number(std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", hence the finiteness test; "1e-5" passes, "0" and
    // "-2" do not.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
        !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

// Nothing, with the reason on err, when the command line is not usable.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::ostream& err)
{
    Options options;
    bool options_done = false;
    // Returns nullopt itself, so that `return fail(...)` ends parse_options with the message and
    // the usage already written.
    const auto fail = [&](const std::string& message) {
        err << kName << ": " << message << '\n' << kUsage;
        return std::nullopt;
    };
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string& arg = args[k];
        // A lone "-" and an empty argument count as file names, as does everything after "--".
        if (options_done || arg.size() < 2 || arg.front() != '-') {
            options.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        // Splits at the first '=': "--gain=1e-4" becomes the name "--gain" and the value "1e-4",
        // and a later '=' stays in the value. Without one, substr takes the whole argument as the
        // name.
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        std::optional<std::string> value;
        if (equals != std::string::npos) value = arg.substr(equals + 1);
        // Prefers the value after '='; otherwise it takes the next argument and moves k past it,
        // so that the loop does not read it again as a file. Call it once per option, since a
        // second call could swallow another argument. The next argument is taken even when it
        // starts with a dash.
        const auto take_value = [&]() -> std::optional<std::string> {
            if (value) return value;
            if (k + 1 < args.size()) return args[++k];
            return std::nullopt;
        };
        if ((name == "--csv" || name == "--help" || name == "-h" || name == "--series") && value)
            return fail("オプション " + name + " は値を取りません。");
        const SeriesNumber* number = nullptr;
        for (const SeriesNumber& candidate : kSeriesNumbers)
            if (name == candidate.name) number = &candidate;
        if (number) {
            // Noted whether or not --series has been seen, because it may still follow; the check
            // after the loop names the first of these.
            options.series_options.push_back(name);
            const auto text = take_value();
            if (!text) return fail(name + " には" + number->what + "が要ります。");
            options.settings.*(number->field) = positive_number(*text);
            if (!(options.settings.*(number->field)))
                return fail(name + " の値「" + *text + "」は正の数 (" + number->what +
                            ") ではありません。");
        } else if (name == "--series") {
            options.series = true;
        } else if (name == "--cycle" || name == "--n") {
            options.series_options.push_back(name);
            const bool cycle = name == "--cycle";
            const auto text = take_value();
            const char* what = cycle ? "サイクルの番号 (0 以上の整数)" : "電子数 (1 以上の整数)";
            if (!text) return fail(name + " には" + what + "が要ります。");
            // Cycle 0 is allowed, as it holds the samples before the first cycle line; an electron
            // number has to be at least 1.
            const std::optional<int> n = whole_number(*text, cycle ? 0 : 1);
            if (!n) return fail(name + " の値「" + *text + "」は" + what + "ではありません。");
            if (cycle)
                options.settings.cycle = *n;
            else
                options.settings.electrons = *n;
        } else if (name == "--temp") {
            options.series_options.push_back(name);
            const auto text = take_value();
            if (!text) return fail("--temp には温度 (K) が要ります。");
            const std::optional<double> kelvin = positive_number(*text);
            if (!kelvin) return fail("--temp の値「" + *text + "」は正の数 (K) ではありません。");
            options.settings.temperature_k = *kelvin;
        } else if (name == "--csv") {
            options.csv = true;
        } else if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--gain") {
            const auto text = take_value();
            if (!text) return fail("--gain には電流の換算係数 (A/V) が要ります。");
            options.gain = parse_current_range(*text);
            if (!options.gain)
                return fail("--gain の値「" + *text +
                            "」は 1 V あたりの電流 (1e-4、100uA など) ではありません。");
        } else if (name == "--plot") {
            const auto text = take_value();
            if (!text || text->empty())
                return fail("--plot には書き出す SVG ファイルの名前が要ります。");
            options.plot = *text;
        } else {
            return fail("不明なオプション「" + arg + "」です。");
        }
    }
    // Help needs no files, so it comes before the checks below. A bad option anywhere on the line
    // has already failed in the loop, even with --help present.
    if (options.help) return options;
    if (options.files.empty()) return fail("測定ファイルが指定されていません。");
    if (!options.series && !options.series_options.empty())
        return fail("オプション " + options.series_options.front() + " は --series と使います。");
    const SeriesSettings& s = options.settings;
    // Either both or neither: the two enter the diffusion coefficient together.
    if (s.area_cm2.has_value() != s.concentration_mm.has_value())
        return fail("拡散係数を求めるには --area と --conc の両方が要ります。");
    // Only --gain counts here, because the current ranges recorded in the files are not known
    // until they are read.
    if (s.area_cm2 && !options.gain)
        return fail("拡散係数を求めるには電流を A で: --gain (A/V) が要ります。");
    return options;
}

bool same_file(const std::string& a, const std::string& b)
{
    std::error_code error;
    // Recognises one existing file under two names, such as a link. It gives false when either is
    // missing, as a new plot usually is, and then the normalised absolute paths decide: "./a.svg"
    // and "a.svg" are equal.
    if (std::filesystem::equivalent(a, b, error)) return true;
    return std::filesystem::absolute(a, error).lexically_normal() ==
           std::filesystem::absolute(b, error).lexically_normal();
}

bool write_plot(const std::string& path, const std::string& svg, std::ostream& err)
{
    ReplacingFile file(path);
    file.write(svg);
    // The outcome is judged by commit(); error() is read after it and serves as an errno value for
    // strerror.
    if (file.commit()) return true;
    err << kName << ": " << path << ": 書き込めません（" << std::strerror(file.error()) << "）。\n";
    return false;
}

}  // namespace

int run_peaks_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const auto options = parse_options(args, err);
    if (!options) return 2;
    if (options->help) {
        out << kUsage;
        return 0;
    }
    // Done before any reading, so that the figure cannot replace one of the measurements it is
    // drawn from.
    if (options->plot) {
        for (const std::string& file : options->files) {
            if (same_file(*options->plot, file)) {
                err << kName << ": 図の書き出し先「" << *options->plot
                    << "」は読み込む測定ファイルと同じです。\n";
                return 2;
            }
        }
    }

    // Goes from 0 to 1 at the first failure and never back, so a run that still reports the other
    // files ends with 1.
    int status = 0;
    std::vector<DataFile> files;
    std::vector<std::string> names;
    for (const std::string& name : options->files) {
        const DataFileReadResult read = read_data_file(name);
        if (!read.file) {
            err << kName << ": " << name << ": " << read.error << '\n';
            status = 1;
            continue;
        }
        if (read.file->samples.empty()) {
            err << kName << ": " << name
                << ": データがありません（サンプルが 1 つもありません）。\n";
            status = 1;
            continue;
        }
        // files and names grow together, so index k means the same measurement in both even after
        // some were left out.
        files.push_back(std::move(*read.file));
        names.push_back(name);
    }

    // One unit for every table and the one figure: amperes with --gain, or
    // when every file gives its current range.
    bool every_range = !files.empty();
    // One file without a range is enough to keep the whole run in volts, unless --gain is given.
    for (const DataFile& file : files) every_range = every_range && file.comment.current_range_a_per_v;
    const bool amperes = options->gain.has_value() || every_range;
    // Speaks up only for a mixture; when no file has a range, volts are what is expected.
    if (!amperes && !files.empty() &&
        std::any_of(files.begin(), files.end(), [](const DataFile& file) {
            return file.comment.current_range_a_per_v.has_value();
        }))
        err << kName
            << ": 電流レンジの記録がないファイルがあるため、電流はファイルの V のまま示します"
               "（--gain で換算できます）。\n";
    std::vector<FileReport> reports;
    for (std::size_t k = 0; k < files.size(); ++k) {
        std::optional<double> gain;
        // --gain overrides the recorded ranges; without it each file is converted with its own. In
        // volts the gain stays empty even for a file that has a range.
        if (amperes) gain = options->gain ? options->gain : files[k].comment.current_range_a_per_v;
        reports.push_back(analyse_file(names[k], files[k], gain));
    }

    if (options->series) {
        // Sees only the files that could be read, so a skipped one can bring the series under its
        // least number of rates. Fewer than three reports are refused here, which is why
        // reports.front() below exists.
        if (const std::string refusal = series_refusal(reports, options->settings.cycle);
            !refusal.empty()) {
            err << kName << ": " << refusal << '\n';
            return 1;
        }
        const SeriesAnalysis series = analyse_series(reports, options->settings, amperes);
        if (options->csv)
            print_series_csv(out, series, options->settings, amperes);
        else
            print_series_table(out, series, options->settings,
                               reports.front().comment.sample_name, amperes);
        // The table is already out by now; a figure that cannot be written only changes the
        // status.
        if (options->plot && !write_plot(*options->plot,
                                         series_svg(series, options->settings, amperes), err))
            status = 1;
        return status;
    }
    if (!reports.empty()) {
        if (options->csv)
            print_peak_csv(out, reports, amperes);
        else
            print_peak_table(out, reports, amperes);
    }
    if (options->plot) {
        if (reports.empty()) {
            err << kName << ": 図に描くデータがないため " << *options->plot << " は書きません。\n";
            return 1;
        }
        if (!write_plot(*options->plot, voltammogram_svg(reports, amperes), err)) status = 1;
    }
    return status;
}

}  // namespace kurvo
