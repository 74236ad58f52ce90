/*
 * Reads a saved measurement file back into samples, cycle starts and comment values, or gives a
 * Japanese message for the first thing that does not fit. read_data_file checks and loads the
 * file, parse_data_file hands the bytes to a fresh Parser, and its run sends each line after the
 * title to the handler for its kind. The handlers share the kind of the last line, the column
 * count and a waiting cycle number, and with these enforce the order of data, labels and comments.
 * sample_parts afterwards turns the cycle starts into ranges.
 */
#include "formats/data_file_reader.h"

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <system_error>

#include "base/cp932.h"

namespace kurvo {
namespace {

constexpr std::string_view kTitle = ";CV曲線 ｻﾝﾌﾟﾙ#:";
constexpr std::string_view kCycleWord = " サイクル目";
// Code page 932 maps its wave dash to U+FF5E, where other Shift_JIS tables give U+301C; the search
// in the decoded text needs the former.
constexpr std::string_view kWaveDash = " \uFF5E ";

std::string at_line(std::size_t line, std::string_view message)
{
    return std::to_string(line) + " 行目: " + std::string(message);
}

std::string_view trim_blanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The whole text must be one finite number, in the plain or the exponent
// form ("-.2", "1.5", "2.441406E-04").
std::optional<double> exact_number(std::string_view text)
{
    // Also catches values that were nothing but blanks before trimming.
    if (text.empty()) return std::nullopt;
    double value = 0;
    // from_chars ignores the locale, takes no leading blank or plus sign and stops at the first
    // foreign character, so "1.5 V" fails the end check. It does accept "inf" and "nan", hence the
    // test for a finite value.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> number_before(std::string_view text, std::string_view unit)
{
    // The units in the row table begin with a blank, so "0.5 V" leaves "0.5". Nothing is trimmed:
    // a second blank before the unit makes the number invalid.
    if (!text.ends_with(unit)) return std::nullopt;
    text.remove_suffix(unit.size());
    return exact_number(text);
}

// Splits a data line at its commas; nothing when it is not two or four
// numbers.
std::optional<DataSample> data_values(std::string_view line, int& columns)
{
    // Starts as zeros, so a line of two numbers gives extra1 and extra2 as 0 and two such samples
    // can be compared whole.
    std::array<double, 4> values{};
    int count = 0;
    for (;;) {
        const std::size_t comma = line.find(',');
        // Tested before the write, so a fifth number is refused instead of landing past the end of
        // values.
        if (count == 4) return std::nullopt;
        const auto value = exact_number(line.substr(0, comma));
        if (!value) return std::nullopt;
        values[static_cast<std::size_t>(count++)] = *value;
        // The last piece has no comma after it. A line ending in a comma goes round once more with
        // an empty piece, which exact_number refuses.
        if (comma == std::string_view::npos) break;
        line.remove_prefix(comma + 1);
    }
    if (count != 2 && count != 4) return std::nullopt;
    columns = count;
    return DataSample{values[0], values[1], values[2], values[3]};
}

bool same_sample(const DataSample& a, const DataSample& b)
{
    return a.x == b.x && a.y == b.y && a.extra1 == b.extra1 && a.extra2 == b.extra2;
}

// "; " and the cycle number with its sign blank, then " サイクル目".
std::optional<int> cycle_number(std::string_view line)
{
    // Matching both ends is not enough: a comment row whose text happens to end in the cycle word
    // gets this far too, fails the number check below and is then treated as a comment.
    if (!line.starts_with(";") || !line.ends_with(kCycleWord)) return std::nullopt;
    line.remove_prefix(1);
    line.remove_suffix(kCycleWord.size());
    line = trim_blanks(line);
    int number = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), number);
    if (line.empty() || error != std::errc{} || end != line.data() + line.size())
        return std::nullopt;
    return number;
}

// Reads the value of one comment row into the record; false when the value
// is not in the row's form.
using RowReader = std::function<bool(std::string_view value, DataFileComment&)>;

struct CommentRow {
    std::string_view label;
    bool required;
    RowReader read;
};

// Accepts any text, even an empty one. The value is copied because it is a view into the decoded
// line, which is gone after the call.
RowReader text_into(std::string DataFileComment::*field)
{
    return [field](std::string_view value, DataFileComment& c) {
        c.*field = std::string(value);
        return true;
    };
}

// The returned reader keeps unit as a view and lives in a static table, so unit must be a string
// literal or last as long. With an empty unit, blanks around the number are allowed.
RowReader number_into(double DataFileComment::*field, std::string_view unit)
{
    return [field, unit](std::string_view value, DataFileComment& c) {
        const auto number =
            unit.empty() ? exact_number(trim_blanks(value)) : number_before(value, unit);
        if (number) c.*field = *number;
        return number.has_value();
    };
}

// Writes to an optional field, so that finish can tell a row that was absent from one whose value
// is 0.
RowReader optional_number_into(std::optional<double> DataFileComment::*field)
{
    return [field](std::string_view value, DataFileComment& c) {
        const auto number = exact_number(trim_blanks(value));
        if (number) c.*field = *number;
        return number.has_value();
    };
}

// Built at the first call and shared by all parsers. comment_line takes the first label that fits,
// so a label that begins with another one would have to stand before it. Positions here are also
// the indexes of rows_seen_.
const std::vector<CommentRow>& comment_rows()
{
    static const std::vector<CommentRow> rows = {
        {";測定者 = ", true, text_into(&DataFileComment::operator_name)},
        {";試料 = ", true, text_into(&DataFileComment::sample_name)},
        {";測定ソフト = ", true, text_into(&DataFileComment::software)},
        {";アナログドライバ = ", true, text_into(&DataFileComment::driver)},
        {";測定日時 = ", true,
         [](std::string_view value, DataFileComment& c) {
             const std::size_t dash = value.find(kWaveDash);
             if (dash == std::string_view::npos) return false;
             c.start_time = std::string(value.substr(0, dash));
             c.stop_time = std::string(value.substr(dash + kWaveDash.size()));
             return true;
         }},
        {";自然電位 : ", true, number_into(&DataFileComment::standby_potential_v, "")},
        {";待機電位 : ", true, number_into(&DataFileComment::rest_potential_v, " V")},
        {";開始電位 : ", true, number_into(&DataFileComment::begin_potential_v, " V")},
        {";LOW 電位 : ", true, number_into(&DataFileComment::low_potential_v, " V")},
        {";HIGH 電位 : ", true, number_into(&DataFileComment::high_potential_v, " V")},
        {";掃引速度 : ", true, number_into(&DataFileComment::sweep_rate_v_per_s, " V/s")},
        {";掃引回数 : ", true,
         [](std::string_view value, DataFileComment& c) {
             // An endless sweep is recorded as an empty sweep_times, not as a special number.
             if (value == "エンドレス") {
                 c.sweep_times.reset();
                 return true;
             }
             const auto times = number_before(value, " 回");
             // The number is parsed as a double, so whole values have to be checked for: "3 回"
             // gives 3, while "2.5 回", "0 回" and "32768 回" are refused. The upper limit is the
             // largest int16_t.
             if (!times || *times < 1 || *times != std::floor(*times) || *times > 32767)
                 return false;
             c.sweep_times = static_cast<int>(*times);
             return true;
         }},
        {";掃引方向 : ", true,
         [](std::string_view value, DataFileComment& c) {
             if (value != "上昇" && value != "下降") return false;
             c.ascending_first = value == "上昇";
             return true;
         }},
        {";ｘ軸分解能", false, optional_number_into(&DataFileComment::x_resolution_v)},
        {";ｙ軸分解能", false, optional_number_into(&DataFileComment::y_resolution_v)},
        {";時間分解能", false, optional_number_into(&DataFileComment::time_resolution_s)},
        {";電流レンジ : ", false,
         [](std::string_view value, DataFileComment& c) {
             const auto range = number_before(value, " A/V");
             if (!range || *range <= 0) return false;
             c.current_range_a_per_v = *range;
             return true;
         }},
        {";電位分解能", false, optional_number_into(&DataFileComment::step_resolution_v)},
    };
    return rows;
}

std::string cut_off(std::string_view what)
{
    return "ファイルが途中で切れています（" + std::string(what) + "）。";
}

// Holds the state of one pass over one file; run moves the result out, so an object serves for a
// single run. The handlers return an error text, or nothing when the line was accepted.
class Parser {
public:
    explicit Parser(std::size_t max_samples) : max_samples_(max_samples) {}
    DataFileReadResult run(std::string_view bytes);

private:
    std::optional<std::string> line(std::size_t number, std::string_view raw);
    std::optional<std::string> data_line(std::size_t number, std::string_view raw);
    std::optional<std::string> end_label_block(std::size_t number);
    std::optional<std::string> comment_line(std::size_t number, std::string_view text);
    std::optional<std::string> finish();

    // The kind of the last line that was not empty. Comment is final: once it is reached, data,
    // label and cycle lines are refused.
    enum class Last { title, data, label, cycle, comment };

    const std::size_t max_samples_;
    DataFile file_;
    Last last_ = Last::title;
    // Set by the first data line or label block, whichever comes first; from then on both must
    // agree with file_.columns.
    bool columns_known_ = false;
    std::size_t label_lines_ = 0;
    // The number from a cycle line whose first sample has not come yet. It becomes a cycle only
    // with that sample, so each cycle has at least one.
    std::optional<int> pending_cycle_;
    std::vector<bool> rows_seen_ = std::vector<bool>(comment_rows().size(), false);
};

std::optional<std::string> Parser::data_line(std::size_t number, std::string_view raw)
{
    if (last_ == Last::comment) return at_line(number, "注釈行のあとにデータ行があります。");
    int columns = 0;
    const auto sample = data_values(raw, columns);
    if (!sample) return at_line(number, "2 個か 4 個の数値をコンマで区切った行ではありません。");
    if (columns_known_ && columns != file_.columns)
        return at_line(number, "数値の数が前の行と違います（" + std::to_string(file_.columns) +
                                   " 個のはずが " + std::to_string(columns) + " 個）。");
    file_.columns = columns;
    columns_known_ = true;

    std::vector<DataSample>& samples = file_.samples;
    if (pending_cycle_) {
        // The boundary sample ends the previous block and starts this one;
        // it is one sample, unless it already starts the previous cycle.
        const bool repeated =
            !samples.empty() && same_sample(samples.back(), *sample) &&
            (file_.cycles.empty() || file_.cycles.back().first + 1 < samples.size());
        // With 100 samples stored and a first line equal to sample 99, the new cycle starts at 99
        // and nothing is added. If the previous cycle itself started at 99, sharing would leave it
        // empty, so the line becomes sample 100. Cycle starts therefore strictly increase, as
        // sample_parts needs.
        file_.cycles.push_back({*pending_cycle_, repeated ? samples.size() - 1 : samples.size()});
        pending_cycle_.reset();
        if (repeated) {
            last_ = Last::data;
            return std::nullopt;
        }
    }
    // Comes after the shared boundary sample has returned, so a full file may still repeat its
    // last sample at the start of a cycle.
    if (samples.size() == max_samples_)
        return at_line(number, "サンプルが " + std::to_string(max_samples_) +
                                   " 個を超えています。KURVO のデータファイルは 1 回の測定で " +
                                   std::to_string(max_samples_) + " サンプルまでです。");
    samples.push_back(*sample);
    last_ = Last::data;
    return std::nullopt;
}

// A block of column labels ends before the line `number`: "^A:" and "^A/:"
// for each column, four or eight lines.
std::optional<std::string> Parser::end_label_block(std::size_t number)
{
    const std::size_t lines = label_lines_;
    // Cleared before the checks so that the next label line starts again at column A.
    label_lines_ = 0;
    if (lines != 4 && lines != 8)
        return at_line(number - lines,
                       "列見出しは 4 行か 8 行のはずが " + std::to_string(lines) + " 行です。");
    const int columns = static_cast<int>(lines / 2);
    if (columns_known_ && columns != file_.columns)
        return at_line(number - lines, "列見出しの列数がデータ行の数値の数と違います。");
    file_.columns = columns;
    columns_known_ = true;
    return std::nullopt;
}

std::optional<std::string> Parser::comment_line(std::size_t number, std::string_view text)
{
    // Without this, a cycle line followed directly by comments would vanish without a message,
    // since its number is stored only with a sample.
    if (pending_cycle_)
        return at_line(number,
                       "サイクル " + std::to_string(*pending_cycle_) + " にサンプルがありません。");
    if (last_ == Last::data) return at_line(number, "データのあとに列見出しがありません。");
    last_ = Last::comment;
    const std::vector<CommentRow>& rows = comment_rows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // A row that appears twice is read twice, and the later value replaces the earlier one.
        if (!text.starts_with(rows[r].label)) continue;
        if (!rows[r].read(text.substr(rows[r].label.size()), file_.comment))
            return at_line(number,
                           "注釈行「" + std::string(rows[r].label) + "」の値が読めません。");
        rows_seen_[r] = true;
        return std::nullopt;
    }
    // Rows this reader does not know are kept as they are.
    file_.comment.other_rows.emplace_back(text);
    return std::nullopt;
}

std::optional<std::string> Parser::line(std::size_t number, std::string_view raw)
{
    // Empty lines are counted in number but change no state, so one inside a label block does not
    // end it.
    if (raw.empty()) return std::nullopt;
    const bool label = raw.front() == '^';
    // The first other line closes the block, before that line is handled itself, so its column
    // count is known to data_line.
    if (label_lines_ > 0 && !label) {
        if (auto error = end_label_block(number)) return error;
    }
    if (label) {
        if (last_ == Last::comment) return at_line(number, "注釈行のあとに列見出しがあります。");
        if (pending_cycle_)
            return at_line(number, "サイクル " + std::to_string(*pending_cycle_) +
                                       " にサンプルがありません。");
        // Two labels belong to each column: with 5 lines read, 5 / 2 gives column 2, letter C, and
        // the odd count asks for "^C/:". A ninth line would be column 4 and is refused.
        const std::size_t column = label_lines_ / 2;
        const char letter = static_cast<char>('A' + column);
        const std::string expected =
            std::string("^") + letter + (label_lines_ % 2 == 0 ? ":" : "/:");
        if (column >= 4 || !raw.starts_with(expected))
            return at_line(number, "列見出し「" + expected + "」のはずの行です。");
        ++label_lines_;
        last_ = Last::label;
        return std::nullopt;
    }
    // Labels and numbers are compared as raw bytes; only lines starting with a semicolon can hold
    // Japanese text and need decoding.
    if (raw.front() != ';') return data_line(number, raw);

    const auto text = from_cp932_exact(raw);
    if (!text)
        return at_line(number, "Shift_JIS（コードページ 932）として読めない文字があります。");
    // Has to be asked before comment_line, which would otherwise treat a cycle line as a comment
    // row.
    if (const auto cycle = cycle_number(*text)) {
        if (last_ == Last::comment) return at_line(number, "注釈行のあとにサイクル行があります。");
        if (pending_cycle_)
            return at_line(number, "サイクル " + std::to_string(*pending_cycle_) +
                                       " にサンプルがありません。");
        pending_cycle_ = *cycle;
        last_ = Last::cycle;
        return std::nullopt;
    }
    return comment_line(number, *text);
}

std::optional<std::string> Parser::finish()
{
    // A complete file ends with comments, so each other last kind tells how far it got before it
    // broke off.
    if (last_ == Last::title) return cut_off("データも注釈行もありません");
    if (last_ == Last::data) return cut_off("最後のデータのあとの列見出しと注釈行がありません");
    if (last_ == Last::cycle || last_ == Last::label) return cut_off("注釈行がありません");
    const std::vector<CommentRow>& rows = comment_rows();
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r].required && !rows_seen_[r])
            return cut_off("注釈行「" + std::string(rows[r].label) + "」がありません");
    const DataFileComment& c = file_.comment;
    // One way of giving the resolution is enough: time, x and y together, or potential step. An x
    // row without its y row does not count.
    if (!c.time_resolution_s && !(c.x_resolution_v && c.y_resolution_v) && !c.step_resolution_v)
        return cut_off(
            "注釈行「;時間分解能」、「;ｘ軸分解能」「;ｙ軸分解能」または「;電位分解能」がありません");
    return std::nullopt;
}

DataFileReadResult Parser::run(std::string_view bytes)
{
    const auto failed = [](std::string error) { return DataFileReadResult{std::nullopt, error}; };
    if (bytes.empty()) return failed("ファイルが空です。");
    if (bytes.size() > max_data_file_bytes(max_samples_))
        return failed("KURVO のデータファイルとしては大きすぎます。");
    // kTitle is UTF-8 in memory, so a match with the undecoded bytes shows that the file was saved
    // in that encoding.
    if (bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with(kTitle))
        return failed(
            "文字コードが UTF-8 です。KURVO のデータファイルは Shift_JIS（コードページ "
            "932）です。");
    // ASCII characters in UTF-16 carry a zero byte, which does not occur in this text format.
    if (bytes.find('\0') != std::string_view::npos)
        return failed("文字コードが Shift_JIS（コードページ 932）ではありません（UTF-16 など）。");
    // The loop below depends on this too: every find then meets a newline. Otherwise end would be
    // npos, end + 1 would wrap to 0 and reading would start over.
    if (bytes.back() != '\n') return failed(cut_off("最後の行が改行で終わっていません"));

    std::size_t number = 0;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        std::string_view raw = bytes.substr(start, end - start);
        start = end + 1;
        ++number;
        // Accepts both CR LF and LF line ends.
        if (raw.ends_with('\r')) raw.remove_suffix(1);
        if (number == 1) {
            const auto title = from_cp932_exact(raw);
            if (!title || !title->starts_with(kTitle))
                return failed("KURVO のデータファイルではありません（1 行目が「" +
                              std::string(kTitle) + "」で始まっていません）。");
            file_.stem = title->substr(kTitle.size());
            continue;
        }
        if (auto error = line(number, raw)) return failed(*error);
    }
    if (label_lines_ > 0) {
        // No line follows to close the last block, so the number after the last line stands in for
        // it and the error still points to the first label.
        if (auto error = end_label_block(number + 1)) return failed(*error);
    }
    if (auto error = finish()) return failed(*error);
    return {std::move(file_), {}};
}

}  // namespace

std::size_t max_data_file_bytes(std::size_t max_samples)
{
    // A line of four values is at most 57 bytes; the rest covers the title,
    // the cycle blocks and the comment block with room to spare.
    constexpr std::size_t kLongestLine = 64;
    // For 8192 samples the limit is 4 MiB plus 512 KiB, or 4718592 bytes.
    constexpr std::size_t kFrame = 4 * 1024 * 1024;
    return kFrame + kLongestLine * max_samples;
}

DataFileReadResult parse_data_file(std::string_view bytes, std::size_t max_samples)
{
    return Parser(max_samples).run(bytes);
}

DataFileReadResult read_data_file(const std::filesystem::path& path, std::size_t max_samples)
{
    const auto failed = [](std::string error) { return DataFileReadResult{std::nullopt, error}; };
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // Asked before the general error, because a missing file can set error as well and would then
    // get the vaguer message.
    if (status.type() == std::filesystem::file_type::not_found)
        return failed("ファイルが見つかりません。");
    if (error) return failed("ファイルを読めません。");
    // Pipes and devices could block or never end.
    if (!std::filesystem::is_regular_file(status)) return failed("通常のファイルではありません。");
    const auto size = std::filesystem::file_size(path, error);
    if (error) return failed("ファイルを読めません。");
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > max_data_file_bytes(max_samples))
        return failed("KURVO のデータファイルとしては大きすぎます。");

    std::ifstream in(path, std::ios::binary);
    if (!in) return failed("ファイルを開けません。");
    // One byte more than the size shows a file that grew meanwhile, and the
    // limit still holds.
    std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
    // Asking for one byte too many normally runs into the end of the file and sets failbit, so
    // only bad() is taken as a read error and gcount gives the true length.
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) return failed("ファイルを読めません。");
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return parse_data_file(bytes, max_samples);
}

std::vector<SamplePart> sample_parts(const DataFile& file)
{
    std::vector<SamplePart> parts;
    const std::size_t n = file.samples.size();
    const std::size_t first_cycle = file.cycles.empty() ? n : file.cycles.front().first;
    // Samples before the first cycle form a part numbered 0. In a file without cycles that is all
    // of them; in one without samples there is no part.
    if (first_cycle > 0) parts.push_back({0, 0, first_cycle});
    for (std::size_t k = 0; k < file.cycles.size(); ++k) {
        // Each part ends where the next begins, the end not included. 100 samples with cycles 1 at
        // 40 and 2 at 70 give 0 to 40, 40 to 70 and 70 to 100, so a shared boundary sample counts
        // for the later cycle only.
        const std::size_t end = k + 1 < file.cycles.size() ? file.cycles[k + 1].first : n;
        parts.push_back({file.cycles[k].number, file.cycles[k].first, end});
    }
    return parts;
}

}  // namespace kurvo
