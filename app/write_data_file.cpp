#include "app/write_data_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/method_file.h"
#include "app/save_progress.h"
#include "app/trigger.h"
#include "base/replacing_file.h"
#include "base/version.h"
#include "formats/column_texts.h"
#include "state/annotation_summary.h"
#include "state/current_range.h"
#include "state/derived_settings.h"
#include "state/main_window.h"

namespace kurvo {

namespace {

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

template <typename T>
std::span<const T> first(const std::vector<T>& values, int32_t count)
{
    return std::span<const T>(values).first(static_cast<std::size_t>(count));
}

std::span<const double> at_most(const std::vector<double>& volts, int count)
{
    return std::span<const double>(volts).first(
        std::min(volts.size(), static_cast<std::size_t>(count)));
}

}  // namespace

bool write_data_file(MainWindow& window, const std::string& path)
{
    if (window.saving) return false;
    // A save asked for on the way (New or Open asking to save first) waits
    // for the trigger as the Save commands do.
    if (refuse_while_trigger_waits(window, "保存して")) return false;
    const SavingFlag saving(window.saving);
    MeasurementState& s = window.state;
    Controls& controls = window.ui.controls;
    // A file as it was opened keeps its own columns and title.
    const std::optional<OpenedHeader>& opened = s.opened.header;
    const bool four_columns = opened ? opened->four_columns : s.WithExtChannel == 1;

    ReplacingFile file(path);
    // A save killed in that folder before left its temporary file behind.
    file.remove_stale_temporaries();
    write_title_line(file, opened ? opened->stem : window.document.default_file_stem);

    // Fixed before the first yield: what the timer appends meanwhile is not
    // written, and no entry is read while it is being written.
    const int32_t count = s.sample_count;
    DataFileSamples samples{first(s.x_samples, count), first(s.y_samples, count), {}, {},
                            first(s.cycle_starts, s.cycle_count), four_columns,
                            {at_most(s.opened.x, count), at_most(s.opened.y, count),
                             at_most(s.opened.extra1, count), at_most(s.opened.extra2, count)}};
    std::vector<int16_t> channels{s.nInputChannel0, s.nInputChannel1};
    if (four_columns) {
        samples.extra1 = first(s.extra1_samples, count);
        samples.extra2 = first(s.extra2_samples, count);
        channels.insert(channels.end(), {s.nInputChannel2, s.nInputChannel3});
    }
    AnalogDriver& driver = window.driver;
    ColumnTexts texts([&driver](int16_t channel, int16_t code) {
        return driver.ConvertAnalogueFloat(channel, code);
    }, std::move(channels));
    SaveProgress progress(window);
    write_data_blocks(file, samples, texts,
                      [&](int done) { progress.between_pieces(done, count); });
    write_comment_block(file, data_file_comments(window));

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

DataFileComments data_file_comments(MainWindow& window)
{
    const MeasurementState& s = window.state;
    if (s.opened.header) {
        DataFileComments c = s.opened.header->comments;
        c.operator_name = s.operator_name;
        c.sample_name = s.sample_name;
        return c;
    }
    AnalogDriver& driver = window.driver;
    const auto volts = [&driver](int16_t code) { return driver.ConvertAnalogueFloat(0, code); };

    DataFileComments c;
    c.operator_name = s.operator_name;
    c.sample_name = s.sample_name;
    c.software = kSoftwareName;
    c.driver = driver_description(driver);
    c.start_time = data_file_time_text(s.run_start_time);
    c.stop_time = data_file_time_text(s.run_stop_time);
    c.standby_potential_v = s.standby_potential_v;
    c.rest_v = volts(driver.GetAnalogueSweepRest(0));
    c.begin_v = volts(driver.GetAnalogueSweepBegin(0));
    c.low_v = volts(driver.GetAnalogueSweepLow(0));
    c.high_v = volts(driver.GetAnalogueSweepHigh(0));
    c.rate_v_per_s = sweep_rate_v_per_s(window);
    c.times = driver.GetAnalogueSweepTimes(0);
    c.direction = driver.GetAnalogueSweepDir(0);
    c.trigger_event = s.TriggerEvent;
    c.xDelta = s.xDelta;
    c.yDelta = s.yDelta;
    c.TimeInterval = s.TimeInterval;
    c.method_file = method_file_in_use(window);
    c.current_range_a_per_v = current_range(s);
    c.store_full_time = data_file_time_text(s.store_full_time);
    c.merged_cycles = s.merged_cycles;
    c.merged_into = s.cycle_capacity;
    c.step_recording = records_by_step(s);
    c.StepDelta = s.StepDelta;
    return c;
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

}  // namespace kurvo
