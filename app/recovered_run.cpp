#include "app/recovered_run.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <type_traits>

#include "base/profile_text.h"
#include "dialogs/formkurv.h"
#include "dialogs/sweep.h"
#include "state/derived_settings.h"
#include "state/main_window.h"

namespace kurvo {
namespace {

// Checks one field's text and, when it passes, puts its value into run.
using Take = bool (*)(const std::string& text, MainWindow& window, RecoveredRun& run);

template <typename Number>
bool parse_whole(const std::string& text, Number& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// An integer field, written by the journal as the integer it is.
template <auto Field, long Lowest, long Highest>
bool whole(const std::string& text, MainWindow&, RecoveredRun& run)
{
    long value = 0;
    if (!parse_whole(text, value) || value < Lowest || value > Highest) return false;
    run.*Field = static_cast<std::remove_reference_t<decltype(run.*Field)>>(value);
    return true;
}

// A single-precision field that the dialog checks with fits.
template <auto Field, bool (*Fits)(double)>
bool single(const std::string& text, MainWindow&, RecoveredRun& run)
{
    double value = 0.0;
    if (!parse_whole(text, value) || !Fits(value)) return false;
    run.*Field = static_cast<float>(value);
    return true;
}

template <auto Field>
bool potential(const std::string& text, MainWindow& window, RecoveredRun& run)
{
    double value = 0.0;
    if (!parse_whole(text, value) || !board_takes_potential(window, value)) return false;
    run.*Field = static_cast<float>(value);
    return true;
}

// A sweep potential as the driver's output code.
template <auto Field>
bool output_code(const std::string& text, MainWindow& window, RecoveredRun& run)
{
    long value = 0;
    if (!parse_whole(text, value) || value < INT16_MIN || value > INT16_MAX ||
        !board_takes_code(window, value))
        return false;
    run.*Field = static_cast<int16_t>(value);
    return true;
}

// A text the operator typed, or one made from the settings: kept on one line.
template <auto Field>
bool text(const std::string& text, MainWindow&, RecoveredRun& run)
{
    run.*Field = single_line(text);
    return true;
}

// "yyyy-mm-dd hh:mm:ss" as the journal writes a time, or empty for none.
bool parse_time(const std::string& text, std::optional<DateTime>& time)
{
    if (text.empty()) {
        time.reset();
        return true;
    }
    DateTime t;
    int used = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &t.year, &t.month, &t.day, &t.hour,
                    &t.minute, &t.second, &used) != 6 ||
        static_cast<std::size_t>(used) != text.size())
        return false;
    if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour < 0 ||
        t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59)
        return false;
    time = t;
    return true;
}

template <auto Field>
bool time(const std::string& text, MainWindow&, RecoveredRun& run)
{
    return parse_time(text, run.*Field);
}

struct RunField {
    const char* key;
    const char* name;  // as the dialogs call it
    Take take;
};

using R = RecoveredRun;

// Every field of the journal's run record.
const RunField kRunFields[] = {
    {"nInputChannel0", "電位計測チャンネル(X)", whole<&R::nInputChannel0, -1, 3>},
    {"nInputChannel1", "電流計測チャンネル(Y)", whole<&R::nInputChannel1, -1, 3>},
    {"nInputChannel2", "随伴計測チャンネル1(Y1)", whole<&R::nInputChannel2, -1, 3>},
    {"nInputChannel3", "随伴計測チャンネル2(Y2)", whole<&R::nInputChannel3, -1, 3>},
    // Only 1 switches the extra channels on, any other value leaves them off;
    // any nonzero trigger event records on change.
    {"WithExtChannel", "随伴計測チャンネルの記録", whole<&R::WithExtChannel, INT16_MIN, INT16_MAX>},
    {"TriggerEvent", "記録方法", whole<&R::TriggerEvent, INT16_MIN, INT16_MAX>},
    {"TimeInterval", "測定間隔", single<&R::TimeInterval, time_interval_fits>},
    {"xDelta", "Ｘ変化量域値", single<&R::xDelta, threshold_fits>},
    {"yDelta", "Ｙ変化量域値", single<&R::yDelta, threshold_fits>},
    {"standby", "待機電位", potential<&R::standby_potential_v>},
    {"operator", "測定者氏名", text<&R::operator_name>},
    {"sample", "測定試料", text<&R::sample_name>},
    {"comment", "注釈", text<&R::comment_text>},
    {"start_text", "測定開始時刻の表示", text<&R::run_start_text>},
    {"channel_text", "チャンネルの表示", text<&R::channel_text>},
    {"start", "測定開始時刻", time<&R::run_start_time>},
    {"rest", "ボードの待機電位", output_code<&R::rest>},
    {"begin", "開始電位", output_code<&R::begin>},
    {"low", "下限電位", output_code<&R::low>},
    {"high", "上限電位", output_code<&R::high>},
    // The rate code is unsigned; 65535 is one output code per tick, the
    // board's limit.
    {"rate", "掃引速度", whole<&R::rate, 0, 65535>},
    {"times", "掃引回数", whole<&R::times, INT16_MIN, INT16_MAX>},
    {"dir", "掃引方向", whole<&R::dir, INT16_MIN, INT16_MAX>},
};

// The stop record's one field; a run that never stopped has none.
const RunField kStopField = {"stop", "測定終了時刻", time<&R::run_stop_time>};

RecoveredRun present_settings(MainWindow& window)
{
    const MeasurementState& s = window.state;
    AnalogDriver& d = window.driver;
    RecoveredRun r;
    r.nInputChannel0 = s.nInputChannel0;
    r.nInputChannel1 = s.nInputChannel1;
    r.nInputChannel2 = s.nInputChannel2;
    r.nInputChannel3 = s.nInputChannel3;
    r.WithExtChannel = s.WithExtChannel;
    r.TriggerEvent = s.TriggerEvent;
    r.TimeInterval = s.TimeInterval;
    r.xDelta = s.xDelta;
    r.yDelta = s.yDelta;
    r.standby_potential_v = s.standby_potential_v;
    r.operator_name = s.operator_name;
    r.sample_name = s.sample_name;
    r.comment_text = s.comment_text;
    r.run_start_text = s.run_start_text;
    r.channel_text = s.channel_text;
    r.run_start_time = s.run_start_time;
    r.run_stop_time = s.run_stop_time;
    r.rest = d.GetAnalogueSweepRest(0);
    r.begin = d.GetAnalogueSweepBegin(0);
    r.low = d.GetAnalogueSweepLow(0);
    r.high = d.GetAnalogueSweepHigh(0);
    r.rate = d.GetAnalogueSweepRate(0);
    r.times = d.GetAnalogueSweepTimes(0);
    r.dir = d.GetAnalogueSweepDir(0);
    return r;
}

}  // namespace

RecoveredRun check_recovered_run(MainWindow& window, const JournalContents& journal)
{
    RecoveredRun run = present_settings(window);
    run.samples = std::min(journal.samples.size(),
                           static_cast<std::size_t>(std::max<int16_t>(window.state.sample_capacity, 0)));
    const auto take = [&](const RunField& field, const std::map<std::string, std::string>& from) {
        const auto it = from.find(field.key);
        if (it == from.end() || !field.take(it->second, window, run)) run.refused.push_back(field.name);
    };
    if (journal.run.empty()) {
        run.refused.push_back("すべての設定");
    } else {
        for (const RunField& field : kRunFields) take(field, journal.run);
    }
    if (!journal.stop.empty()) take(kStopField, journal.stop);
    return run;
}

void apply_recovered_run(MainWindow& window, const RecoveredRun& run)
{
    MeasurementState& s = window.state;
    AnalogDriver& d = window.driver;
    s.nInputChannel0 = run.nInputChannel0;
    s.nInputChannel1 = run.nInputChannel1;
    s.nInputChannel2 = run.nInputChannel2;
    s.nInputChannel3 = run.nInputChannel3;
    s.WithExtChannel = run.WithExtChannel;
    s.TriggerEvent = run.TriggerEvent;
    s.TimeInterval = run.TimeInterval;
    s.xDelta = run.xDelta;
    s.yDelta = run.yDelta;
    compute_record_tick_count(s);
    compute_delta_codes(s, d);
    s.standby_potential_v = run.standby_potential_v;
    s.operator_name = run.operator_name;
    s.sample_name = run.sample_name;
    s.comment_text = run.comment_text;
    s.run_start_text = run.run_start_text;
    s.channel_text = run.channel_text;
    s.run_start_time = run.run_start_time;
    s.run_stop_time = run.run_stop_time;

    // The data file's header describes the sweep as the driver holds it, so
    // the driver gets back the settings the run was made with, in the order
    // the sweep dialog sets them.
    d.SetAnalogueSweepRest(0, run.rest);
    d.SetAnalogueSweepBegin(0, run.begin);
    d.SetAnalogueSweepEnd(0, run.begin);
    d.SetAnalogueSweepLow(0, run.low);
    d.SetAnalogueSweepHigh(0, run.high);
    d.SetAnalogueSweepRate(0, run.rate);
    d.SetAnalogueSweepTimes(0, run.times);
    d.SetAnalogueSweepDir(0, run.dir);
    s.rest_code = d.GetAnalogueSweepRest(0);
    s.begin_code = d.GetAnalogueSweepBegin(0);
    s.low_code = d.GetAnalogueSweepLow(0);
    s.high_code = d.GetAnalogueSweepHigh(0);
}

}  // namespace kurvo
