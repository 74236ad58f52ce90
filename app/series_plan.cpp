/*
 * Turns the operator's text into sweep rates and checks rates, stem and file names before a series
 * may use them. The text is first brought to half-width characters, then cut at separators and
 * read number by number. The checks return a message for the operator, or an empty string when
 * there is nothing to object to. None of this keeps state; only the search for existing files
 * looks outside its arguments.
 */
#include "app/series_plan.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "base/number_text.h"

namespace kurvo {
namespace {

// The longest stem: the name with its rate and extension stays well within
// the 255 bytes a file name may have.
constexpr std::size_t kLongestStem = 200;

// Full-width digits, point and separators as an input method gives them.
std::string half_width(std::string_view text)
{
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto byte = [&](std::size_t at) {
            // Reading past the end gives 0, which matches none of the patterns below, so a
            // sequence cut off at the end is copied as it stands.
            return at < text.size() ? static_cast<unsigned char>(text[at]) : 0u;
        };
        // In UTF-8 the full-width digits are EF BC 90 to EF BC 99: a last byte of 95 gives '0' +
        // 5, which is '5'. The loop steps over the first byte, k += 2 over the other two.
        if (byte(k) == 0xEF && byte(k + 1) == 0xBC && byte(k + 2) >= 0x90 && byte(k + 2) <= 0x99) {
            out += static_cast<char>('0' + (byte(k + 2) - 0x90));
            k += 2;
        } else if (byte(k) == 0xEF && byte(k + 1) == 0xBC && byte(k + 2) == 0x8E) {
            out += '.';
            k += 2;
        } else if ((byte(k) == 0xEF && byte(k + 1) == 0xBC && byte(k + 2) == 0x8C) ||
                   (byte(k) == 0xE3 && byte(k + 1) == 0x80 &&
                    (byte(k + 2) == 0x80 || byte(k + 2) == 0x81))) {
            out += ' ';  // ，　、
            k += 2;
        } else {
            out += text[k];
        }
    }
    return out;
}

bool separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';'; }

// The product may miss a whole number by a rounding error, so a small difference is allowed,
// growing with the rate above 1 mV/s. 0.0125 V/s gives 12.5, half a unit off, and fails.
bool whole_millivolts_per_second(double rate)
{
    const double mv = rate * 1000;
    return std::abs(mv - std::round(mv)) <= 1e-6 * std::max(1.0, mv);
}

}  // namespace

std::string series_file_name(const std::string& stem, double rate_v_per_s)
{
    return stem + "_" + format_number(rate_v_per_s, "#0.000") + "Vs.esv";
}

std::string rate_caption(double rate_v_per_s) { return format_number(rate_v_per_s, "#0.000 V/s"); }

RateList read_rate_list(std::string_view text)
{
    // Blank text gives an empty list without an error; series_rates_problem() refuses that.
    RateList list;
    const std::string plain = half_width(text);
    std::size_t at = 0;
    while (at < plain.size()) {
        if (separator(plain[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < plain.size() && !separator(plain[end])) ++end;
        const std::string_view part(plain.data() + at, end - at);
        double rate = 0;
        const auto [stop, error] = std::from_chars(part.data(), part.data() + part.size(), rate);
        // The number must use up the whole part: "0.1x" stops at the x and is refused. from_chars
        // also reads "inf" and "nan", which isfinite keeps out.
        if (error != std::errc{} || stop != part.data() + part.size() || !std::isfinite(rate)) {
            list.error = "掃引速度「" + std::string(part) +
                         "」は数値ではありません。速度 (V/s) を空白かコンマで区切って"
                         "入力してください。";
            list.rates.clear();
            return list;
        }
        list.rates.push_back(rate);
        at = end;
    }
    return list;
}

std::string series_rates_problem(const std::vector<double>& rates, double limit_v_per_s)
{
    if (rates.empty()) return "掃引速度を 1 つ以上入力してください。";
    for (std::size_t k = 0; k < rates.size(); ++k) {
        const double rate = rates[k];
        char text[32];
        std::snprintf(text, sizeof text, "%g V/s", rate);
        const std::string shown = text;
        // Written as a negation so that NaN, which compares false with everything, is refused too.
        if (!(rate > 0)) return "掃引速度 " + shown + " は 0 より大きくしてください。";
        if (rate > limit_v_per_s)
            return "掃引速度 " + shown + " はボードの限界 (" +
                   format_number(limit_v_per_s, "#0.000") + " V/s) を超えています。";
        if (!whole_millivolts_per_second(rate))
            return "掃引速度 " + shown +
                   " はデータファイルに記録できません。データファイルは速度を 0.001 V/s "
                   "単位で記録するので、0.001 V/s 刻みの値にしてください。";
        // Compared as numbers, so 0.1 and 0.10 count as the same rate.
        for (std::size_t j = 0; j < k; ++j)
            if (std::abs(rates[j] - rate) <= 1e-9)
                return "掃引速度 " + shown + " が 2 回あります。速度ごとに 1 回だけ入力してください。";
    }
    return {};
}

std::string series_stem_problem(const std::string& stem)
{
    if (stem.empty()) return "ファイル名の先頭 (名前) を入力してください。";
    if (stem == "." || stem == "..")
        return "ファイル名の先頭を「" + stem + "」にはできません。";
    // Counts bytes, not characters: at three bytes each, 66 Japanese characters (198 bytes) fit
    // and 67 do not.
    if (stem.size() > kLongestStem) return "ファイル名の先頭が長すぎます。";
    for (const char c : stem) {
        // Where char is signed, the bytes of Japanese text are negative and would pass for control
        // characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/') return "ファイル名の先頭に「/」は使えません。フォルダは別に指定してください。";
        if (byte < 0x20 || byte == 0x7f) return "ファイル名の先頭に改行や制御文字は使えません。";
    }
    return {};
}

std::optional<std::filesystem::path> existing_series_file(const std::filesystem::path& folder,
                                                          const std::string& stem,
                                                          const std::vector<double>& rates)
{
    for (double rate : rates) {
        const std::filesystem::path path = folder / series_file_name(stem, rate);
        std::error_code error;
        // A dangling link is a name taken too; a folder that cannot be
        // looked into is left to the save to report.
        const auto type = std::filesystem::symlink_status(path, error).type();
        if (type != std::filesystem::file_type::not_found &&
            type != std::filesystem::file_type::none)
            return path;
    }
    return std::nullopt;
}

}  // namespace kurvo
