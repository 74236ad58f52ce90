#include "data/data_file_writer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "data/column_texts.h"
#include "data/cp932.h"
#include "data/number_text.h"
#include "data/replacing_file.h"
#include "data/save_progress.h"
#include "dialogs/annotation_summary.h"

namespace kurvo {

namespace {

constexpr int kProgressStep = 32;
constexpr int16_t kDriverTextSize = 255;

// Commands that arrive while the writer yields to the message loop check
// this flag; it must drop on every way out.
class SavingFlag {
public:
    explicit SavingFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~SavingFlag() { flag_ = false; }
    SavingFlag(const SavingFlag&) = delete;
    SavingFlag& operator=(const SavingFlag&) = delete;

private:
    bool& flag_;
};

void write_line(ReplacingFile& file, std::string_view utf8)
{
    file.write(to_cp932(utf8));
    file.write("\r\n");
}

void write_column_labels(ReplacingFile& file, bool four_columns)
{
    static constexpr std::string_view kLabels[] = {
        "^A:Potential", "^A/:V", "^B:Current", "^B/:V",
        "^C:Amplitude", "^C/:V", "^D:Phase",   "^D/:V",
    };
    const std::size_t lines = four_columns ? 8 : 4;
    for (std::size_t line = 0; line < lines; ++line) write_line(file, kLabels[line]);
}

// The data lines between two yields, put together in place: ASCII, and so
// already code page 932, each with its CR LF.
class DataLines {
public:
    DataLines(const MeasurementState& s, bool four_columns, ColumnTexts& texts)
        : s_(s), four_columns_(four_columns), texts_(texts)
    {
    }

    void append(std::size_t i)
    {
        // Each text is copied as a whole cell; the next text or the line end
        // overwrites what lies beyond its length.
        char* out = texts_.append(end_, 0, s_.x_samples[i]);
        *out++ = ',';
        out = texts_.append(out, 1, s_.y_samples[i]);
        if (four_columns_) {
            *out++ = ',';
            out = texts_.append(out, 2, s_.extra1_samples[i]);
            *out++ = ',';
            out = texts_.append(out, 3, s_.extra2_samples[i]);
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
    // Four texts of at most a cell each, three commas and CR LF.
    static constexpr std::size_t kLineMax = 4 * ColumnTexts::kCellSize + 5;

    const MeasurementState& s_;
    const bool four_columns_;
    ColumnTexts& texts_;
    // The lines between two yields: a line that starts a cycle is written
    // out before it is taken again.
    std::array<char, kProgressStep * kLineMax> bytes_{};
    char* end_ = bytes_.data();
};

// The user's short date, one blank and the time with seconds; a time that
// was never set gives no text.
std::string date_time_text(const std::optional<DateTime>& time)
{
    if (!time) return {};
    std::tm parts{};
    parts.tm_year = time->year - 1900;
    parts.tm_mon = time->month - 1;
    parts.tm_mday = time->day;
    parts.tm_hour = time->hour;
    parts.tm_min = time->minute;
    parts.tm_sec = time->second;
    parts.tm_isdst = -1;
    char text[128];
    const std::size_t length = std::strftime(text, sizeof text, "%x %H:%M:%S", &parts);
    return std::string(text, length);
}

std::string printed_number(float value) { return number_text(value) + " "; }

std::string potential_text(AnalogDriver& driver, int16_t code)
{
    return format_number(driver.ConvertAnalogueFloat(0, code), "#0.000 V");
}

double sweep_rate_v_per_s(MainWindow& window)
{
    const double rate_code = window.driver.GetAnalogueSweepRate(0);
    const int16_t tick = window.driver.GetAnalogueTimeTick(0);
    // A driver that reports no tick length gets a rate of 0 instead of a
    // division by zero.
    if (tick == 0) return 0.0;
    return rate_code / 65535.0 * (1000.0 / tick) * 1000.0 * window.state.volts_per_output_code;
}

std::string failure_reason(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return "保存先のフォルダが見つかりません。";
    case EACCES:
    case EPERM:
    case EROFS:
        return "保存先に書き込む権限がありません。";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return "ディスクの空き容量が足りません。";
    case EISDIR:
        return "同じ名前のフォルダがあります。";
    default:
        return "書き込み中にエラーが発生しました。";
    }
}

void report_write_failure(MainWindow& window, const std::string& path, int error)
{
    window.ui.messages.message_box("ファイル " + path + " を保存できませんでした。\n" +
                                       failure_reason(error),
                                   window.document.app_title, Buttons::Ok, Icon::Exclamation);
}

}  // namespace

bool write_data_file(MainWindow& window, const std::string& path)
{
    if (window.saving) return false;
    const SavingFlag saving(window.saving);
    MeasurementState& s = window.state;
    Controls& controls = window.ui.controls;
    const bool four_columns = s.WithExtChannel == 1;

    ReplacingFile file(path);
    write_line(file, ";CV曲線 ｻﾝﾌﾟﾙ#:" + window.document.default_file_stem);

    // Fixed before the first yield: what the timer appends meanwhile is not
    // written, and no entry is read while it is being written.
    const int count = s.sample_count;
    const int cycles = s.cycle_count;
    int next_cycle = 0;
    std::vector<int16_t> channels{s.nInputChannel0, s.nInputChannel1};
    if (four_columns) channels.insert(channels.end(), {s.nInputChannel2, s.nInputChannel3});
    ColumnTexts texts(window.driver, std::move(channels));
    SaveProgress progress(window);
    // The data lines since the last yield, written in one piece.
    DataLines lines(s, four_columns, texts);
    for (int i = 0; i < count && file.ok(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (i % kProgressStep == 0) {
            lines.write_to(file);
            progress.show(i, count);
            window.ui.events.process_events();
        }
        if (next_cycle < cycles && i == s.cycle_starts[static_cast<std::size_t>(next_cycle)]) {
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
    write_comment_block(window, file);

    if (!file.commit()) {
        report_write_failure(window, path, file.error());
        controls.set_caption(Control::Panel3DStatusBar, annotation_summary(window));
        return false;
    }
    // At the top of the 16-bit range the number stays, so the proposal
    // repeats instead of turning negative.
    s.SampleNumber = static_cast<int16_t>(
        std::min<int32_t>(int32_t{s.SampleNumber} + 1, INT16_MAX));
    controls.set_caption(Control::Panel3DStatusBar, annotation_summary(window));
    return true;
}

void write_comment_block(MainWindow& window, ReplacingFile& file)
{
    const MeasurementState& s = window.state;
    AnalogDriver& driver = window.driver;

    write_line(file, ";測定者 = " + s.operator_name);
    write_line(file, ";試料 = " + s.sample_name);
    write_line(file, ";測定ソフト = KURVO Version 1.00.06");
    write_line(file, ";アナログドライバ = " + driver_description(driver));
    // U+FF5E, the code page 932 wave dash 0x81 0x60.
    write_line(file, ";測定日時 = " + date_time_text(s.run_start_time) + " \uFF5E " +
                         date_time_text(s.run_stop_time));
    write_line(file, ";自然電位 : " + printed_number(s.standby_potential_v));
    write_line(file, ";待機電位 : " + potential_text(driver, driver.GetAnalogueSweepRest(0)));
    write_line(file, ";開始電位 : " + potential_text(driver, driver.GetAnalogueSweepBegin(0)));
    write_line(file, ";LOW 電位 : " + potential_text(driver, driver.GetAnalogueSweepLow(0)));
    write_line(file, ";HIGH 電位 : " + potential_text(driver, driver.GetAnalogueSweepHigh(0)));
    write_line(file, ";掃引速度 : " + format_number(sweep_rate_v_per_s(window), "#0.000 V/s"));
    const int16_t times = driver.GetAnalogueSweepTimes(0);
    write_line(file, ";掃引回数 : " + (times > 0 ? format_number(times, "#0 回") : "エンドレス"));
    write_line(file, std::string(";掃引方向 : ") +
                         (driver.GetAnalogueSweepDir(0) == 0 ? "上昇" : "下降"));
    if (s.TriggerEvent != 0) {
        write_line(file, ";ｘ軸分解能" + printed_number(s.xDelta));
        write_line(file, ";ｙ軸分解能" + printed_number(s.yDelta));
    } else {
        write_line(file, ";時間分解能" + printed_number(s.TimeInterval));
    }
}

std::string driver_description(AnalogDriver& driver)
{
    char name[kDriverTextSize];
    char version[kDriverTextSize];
    // The driver says how many characters it placed; never trust more than
    // the buffer holds.
    const auto length = [](int16_t placed) {
        return static_cast<std::size_t>(std::clamp<int16_t>(placed, 0, kDriverTextSize));
    };
    const std::size_t name_length = length(driver.GetDriverName(name, kDriverTextSize));
    const std::size_t version_length = length(driver.GetDriverVersion(version, kDriverTextSize));
    return std::string(name, name_length) + " " + std::string(version, version_length);
}

void load_data_file(const std::string&) {}

}  // namespace kurvo
