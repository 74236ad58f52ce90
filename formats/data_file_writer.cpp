/*
 * Writes a measurement as text lines in code page 932 with CR LF ends. Labels, titles and ";" rows
 * start as UTF-8 and are converted one line at a time, while sample lines are gathered as ASCII in
 * a fixed buffer and bypass the conversion. Both routes end in the same ReplacingFile, so buffered
 * samples have to be handed over before any other line is written. The blocks repeat the sample at
 * a cycle's start, once as the end of one block and once as the start of the next.
 */
#include "formats/data_file_writer.h"

#include <array>
#include <ctime>
#include <string_view>

#include "base/cp932.h"
#include "base/number_text.h"
#include "base/replacing_file.h"
#include "formats/column_texts.h"

namespace kurvo {

namespace {

void write_line(ReplacingFile& file, std::string_view utf8)
{
    file.write(to_cp932(utf8));
    file.write("\r\n");
}

void write_column_labels(ReplacingFile& file, bool four_columns)
{
    // The order matters: a two-column file takes just the first four entries, so the labels of the
    // extra channels must stay last.
    static constexpr std::string_view kLabels[] = {
        "^A:Potential", "^A/:V", "^B:Current", "^B/:V",
        "^C:Amplitude", "^C/:V", "^D:Phase",   "^D/:V",
    };
    const std::size_t lines = four_columns ? 8 : 4;
    for (std::size_t line = 0; line < lines; ++line) write_line(file, kLabels[line]);
}

// The data lines between two pieces, put together in place: ASCII, and so
// already code page 932, each with its CR LF.
class DataLines {
public:
    DataLines(const DataFileSamples& samples, ColumnTexts& texts)
        : s_(samples), four_columns_(samples.four_columns), texts_(texts)
    {
    }

    // There is no bounds check here: the caller must call write_to before more than kDataFilePiece
    // lines have gathered.
    void append(std::size_t i)
    {
        // Each text is copied as a whole cell; the next text or the line end
        // overwrites what lies beyond its length.
        char* out = cell(end_, 0, s_.x, i);
        *out++ = ',';
        out = cell(out, 1, s_.y, i);
        if (four_columns_) {
            *out++ = ',';
            out = cell(out, 2, s_.extra1, i);
            *out++ = ',';
            out = cell(out, 3, s_.extra2, i);
        }
        *out++ = '\r';
        *out++ = '\n';
        end_ = out;
    }

    // Hands the lines to the file and starts afresh.
    void write_to(ReplacingFile& file)
    {
        file.write(std::string_view(bytes_.data(), static_cast<std::size_t>(end_ - bytes_.data())));
        end_ = bytes_.data();
    }

private:
    char* cell(char* out, std::size_t column, std::span<const int16_t> codes, std::size_t i)
    {
        // Volts win over codes for as far as they reach: with 10 values in the span, samples 0 to
        // 9 use them and sample 10 onwards uses its converter code.
        const std::span<const double> volts = s_.volts[column];
        if (i < volts.size()) return write_plain_number(out, static_cast<float>(volts[i]));
        return texts_.append(out, column, codes[i]);
    }

    // Four texts of at most a cell each, three commas and CR LF.
    static constexpr std::size_t kLineMax = 4 * ColumnTexts::kCellSize + 5;

    const DataFileSamples& s_;
    const bool four_columns_;
    ColumnTexts& texts_;
    // The lines of one piece: a line that starts a cycle is written out
    // before it is taken again.
    std::array<char, kDataFilePiece * kLineMax> bytes_{};
    // Points into this object's own buffer, so a copied DataLines would still point into the
    // original's.
    char* end_ = bytes_.data();
};

std::string printed_number(float value) { return number_text(value) + " "; }

std::string potential_text(float volts) { return format_number(volts, "#0.000 V"); }

}  // namespace

std::string data_file_time_text(const std::optional<DateTime>& time)
{
    if (!time) return {};
    std::tm parts{};
    // std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
    parts.tm_year = time->year - 1900;
    parts.tm_mon = time->month - 1;
    parts.tm_mday = time->day;
    parts.tm_hour = time->hour;
    parts.tm_min = time->minute;
    parts.tm_sec = time->second;
    // A negative value leaves it open whether daylight saving time applies.
    parts.tm_isdst = -1;
    char text[128];
    // strftime returns 0 when the text does not fit, which gives an empty string.
    const std::size_t length = std::strftime(text, sizeof text, "%x %H:%M:%S", &parts);
    return std::string(text, length);
}

void write_title_line(ReplacingFile& file, const std::string& stem)
{
    write_line(file, ";CV曲線 ｻﾝﾌﾟﾙ#:" + stem);
}

// With 5 samples and cycle starts 0 and 2, the blocks hold sample 0, then samples 0 to 2 under
// cycle 1, then 2 to 4 under cycle 2. Without samples, just the labels are written.
void write_data_blocks(ReplacingFile& file, const DataFileSamples& samples, ColumnTexts& texts,
                       const std::function<void(int done)>& between_pieces)
{
    const bool four_columns = samples.four_columns;
    // The x channel sets the length; the other written channels need a code for every sample that
    // their volts do not cover.
    const auto count = static_cast<int>(samples.x.size());
    const auto cycles = static_cast<int>(samples.cycle_starts.size());
    int next_cycle = 0;
    DataLines lines(samples, texts);
    for (int i = 0; i < count && file.ok(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        // Emptying the buffer first makes the reported count true: 70 samples give calls with 0,
        // 32 and 64.
        if (i % kDataFilePiece == 0) {
            lines.write_to(file);
            between_pieces(i);
        }
        // Only the next start is compared, so the starts must rise strictly; a repeated one would
        // hold back all that follow.
        if (next_cycle < cycles && i == samples.cycle_starts[static_cast<std::size_t>(next_cycle)]) {
            // The sample that starts a cycle also ends the block before it.
            lines.append(at);
            lines.write_to(file);
            write_column_labels(file, four_columns);
            ++next_cycle;
            write_line(file, "; " + number_text(static_cast<long>(next_cycle)) + " サイクル目");
        }
        lines.append(at);
    }
    lines.write_to(file);
    write_column_labels(file, four_columns);
}

void write_comment_block(ReplacingFile& file, const DataFileComments& c)
{
    write_line(file, ";測定者 = " + c.operator_name);
    write_line(file, ";試料 = " + c.sample_name);
    write_line(file, ";測定ソフト = " + c.software);
    write_line(file, ";アナログドライバ = " + c.driver);
    // U+FF5E, the code page 932 wave dash 0x81 0x60.
    write_line(file, ";測定日時 = " + c.start_time + " \uFF5E " + c.stop_time);
    write_line(file, ";自然電位 : " + printed_number(c.standby_potential_v));
    write_line(file, ";待機電位 : " + potential_text(c.rest_v));
    write_line(file, ";開始電位 : " + potential_text(c.begin_v));
    write_line(file, ";LOW 電位 : " + potential_text(c.low_v));
    write_line(file, ";HIGH 電位 : " + potential_text(c.high_v));
    write_line(file, ";掃引速度 : " + format_number(c.rate_v_per_s, "#0.000 V/s"));
    write_line(file, ";掃引回数 : " + (c.times > 0 ? format_number(c.times, "#0 回") : "エンドレス"));
    write_line(file, std::string(";掃引方向 : ") + (c.direction == 0 ? "上昇" : "下降"));
    // Exactly one kind of resolution is written, and recording by step takes precedence over the
    // trigger.
    if (c.step_recording) {
        write_line(file, ";電位分解能" + printed_number(c.StepDelta));
    } else if (c.trigger_event != 0) {
        write_line(file, ";ｘ軸分解能" + printed_number(c.xDelta));
        write_line(file, ";ｙ軸分解能" + printed_number(c.yDelta));
    } else {
        write_line(file, ";時間分解能" + printed_number(c.TimeInterval));
    }
    if (c.current_range_a_per_v)
        write_line(file, ";電流レンジ : " +
                             plain_number(static_cast<float>(*c.current_range_a_per_v)) + " A/V");
    if (!c.method_file.empty()) write_line(file, ";測定条件ファイル = " + c.method_file);
    for (const std::string& row : c.other_rows) write_line(file, row);
    if (!c.store_full_time.empty())
        write_line(file, ";記録領域満杯 = " + c.store_full_time + " 以降の測定値は記録されていません");
    // With merged_into 100 and merged_cycles 5, the row says that the 5 cycles from 101 on are
    // contained in cycle 100.
    if (c.merged_cycles > 0)
        write_line(file, ";サイクル数上限 = " + std::to_string(c.merged_into + 1) + " サイクル目以降の " +
                             std::to_string(c.merged_cycles) + " サイクルは " +
                             std::to_string(c.merged_into) + " サイクル目に含まれています");
}

}  // namespace kurvo
