#include "analysis/peaks_command.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "analysis/peak_report.h"
#include "analysis/voltammogram_plot.h"
#include "base/replacing_file.h"
#include "formats/data_file_reader.h"

namespace kurvo {
namespace {

constexpr std::string_view kName = "kurvo-peaks";
constexpr std::string_view kUsage =
    "使い方: kurvo-peaks [--csv] [--gain A_PER_V] [--plot OUT.svg] FILE...\n"
    "  保存した測定ファイルの各サイクルの酸化・還元ピークを表にします。\n"
    "  --csv            表の代わりに CSV を出力する\n"
    "  --gain A_PER_V   電流チャンネル 1 V あたりの電流 (A) で電流を A に換算する\n"
    "  --plot OUT.svg   各サイクルのボルタモグラムとピーク・ベースラインの図を書く\n";

struct Options {
    bool csv = false;
    bool help = false;
    std::optional<double> gain;
    std::optional<std::string> plot;
    std::vector<std::string> files;
};

std::optional<double> positive_number(std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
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
    const auto fail = [&](const std::string& message) {
        err << kName << ": " << message << '\n' << kUsage;
        return std::nullopt;
    };
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (options_done || arg.size() < 2 || arg.front() != '-') {
            options.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        std::optional<std::string> value;
        if (equals != std::string::npos) value = arg.substr(equals + 1);
        const auto take_value = [&]() -> std::optional<std::string> {
            if (value) return value;
            if (k + 1 < args.size()) return args[++k];
            return std::nullopt;
        };
        if ((name == "--csv" || name == "--help" || name == "-h") && value)
            return fail("オプション " + name + " は値を取りません。");
        if (name == "--csv") {
            options.csv = true;
        } else if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--gain") {
            const auto text = take_value();
            if (!text) return fail("--gain には電流の換算係数 (A/V) が要ります。");
            options.gain = positive_number(*text);
            if (!options.gain)
                return fail("--gain の値「" + *text + "」は正の数 (A/V) ではありません。");
        } else if (name == "--plot") {
            const auto text = take_value();
            if (!text || text->empty())
                return fail("--plot には書き出す SVG ファイルの名前が要ります。");
            options.plot = *text;
        } else {
            return fail("不明なオプション「" + arg + "」です。");
        }
    }
    if (!options.help && options.files.empty()) return fail("測定ファイルが指定されていません。");
    return options;
}

bool same_file(const std::string& a, const std::string& b)
{
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error)) return true;
    return std::filesystem::absolute(a, error).lexically_normal() ==
           std::filesystem::absolute(b, error).lexically_normal();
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
    if (options->plot) {
        for (const std::string& file : options->files) {
            if (same_file(*options->plot, file)) {
                err << kName << ": 図の書き出し先「" << *options->plot
                    << "」は読み込む測定ファイルと同じです。\n";
                return 2;
            }
        }
    }

    int status = 0;
    std::vector<FileReport> reports;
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
        reports.push_back(analyse_file(name, *read.file, options->gain));
    }

    const bool amperes = options->gain.has_value();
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
        ReplacingFile file(*options->plot);
        file.write(voltammogram_svg(reports, amperes));
        if (!file.commit()) {
            err << kName << ": " << *options->plot << ": 書き込めません（"
                << std::strerror(file.error()) << "）。\n";
            status = 1;
        }
    }
    return status;
}

}  // namespace kurvo
