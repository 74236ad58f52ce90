#include "app/run_record.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <type_traits>

#include "base/profile_text.h"
#include "dialogs/formkurv.h"
#include "dialogs/sweep.h"
#include "state/derived_settings.h"
#include "state/main_window.h"

namespace kurvo {
namespace {

SweepProgram sweep_of(AnalogDriver& d)
{
    return {d.GetAnalogueSweepRest(0), d.GetAnalogueSweepBegin(0), d.GetAnalogueSweepLow(0),
            d.GetAnalogueSweepHigh(0), d.GetAnalogueSweepRate(0),  d.GetAnalogueSweepTimes(0),
            d.GetAnalogueSweepDir(0)};
}

// Where the fields of a record live: the window's state and the board's
// sweep, or a recovered run's.
struct Places {
    MeasurementState& state;
    SweepProgram& sweep;
};

template <auto Member>
auto& in_state(Places& p)
{
    return p.state.*Member;
}

template <auto Member>
auto& in_sweep(Places& p)
{
    return p.sweep.*Member;
}

// The text cut to at most `bytes`, never inside a UTF-8 character.
std::string cut_text(const std::string& text, std::size_t bytes)
{
    if (bytes == 0 || text.size() <= bytes) return text;
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
    return text.substr(0, bytes);
}

// How the journal writes each kind of value. Floats keep 9 significant
// digits, enough to read back the same single-precision value; a time is
// "yyyy-mm-dd hh:mm:ss", or empty for none.
template <typename Integer>
std::string text_of(Integer value, std::size_t)
{
    return std::to_string(value);
}
std::string text_of(float value, std::size_t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}
std::string text_of(const std::string& value, std::size_t longest)
{
    return cut_text(value, longest);
}
std::string text_of(const std::optional<DateTime>& t, std::size_t)
{
    if (!t) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t->year, t->month,
                  t->day, t->hour, t->minute, t->second);
    return text;
}

template <typename Number>
bool parse_whole(const std::string& text, Number& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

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

// The checks a field's text must pass before it takes the place of the
// present setting.

// An integer, written by the journal as the integer it is.
template <long Lowest, long Highest>
struct Whole {
    template <typename Integer>
    bool operator()(const std::string& text, MainWindow&, Integer& into) const
    {
        long value = 0;
        if (!parse_whole(text, value) || value < Lowest || value > Highest) return false;
        into = static_cast<Integer>(value);
        return true;
    }
};

// A single-precision value that the dialog checks with Fits.
template <bool (*Fits)(double)>
struct Single {
    bool operator()(const std::string& text, MainWindow&, float& into) const
    {
        double value = 0.0;
        if (!parse_whole(text, value) || !Fits(value)) return false;
        into = static_cast<float>(value);
        return true;
    }
};

struct Potential {
    bool operator()(const std::string& text, MainWindow& window, float& into) const
    {
        double value = 0.0;
        if (!parse_whole(text, value) || !board_takes_potential(window, value)) return false;
        into = static_cast<float>(value);
        return true;
    }
};

// A sweep potential as the driver's output code.
struct OutputCode {
    bool operator()(const std::string& text, MainWindow& window, int16_t& into) const
    {
        long value = 0;
        if (!parse_whole(text, value) || value < INT16_MIN || value > INT16_MAX ||
            !board_takes_code(window, value))
            return false;
        into = static_cast<int16_t>(value);
        return true;
    }
};

// A text the operator typed, or one made from the settings: kept on one line.
struct Text {
    bool operator()(const std::string& text, MainWindow&, std::string& into) const
    {
        into = single_line(text);
        return true;
    }
};

struct Time {
    bool operator()(const std::string& text, MainWindow&, std::optional<DateTime>& into) const
    {
        return parse_time(text, into);
    }
};

// One field: its key in the record, its name as the dialogs call it, and
// what it does in each direction, all from one place and one check.
struct RunField {
    const char* key;
    const char* name;
    std::string (*write)(Places& from);
    bool (*take)(const std::string& text, MainWindow& window, Places& into);
    void (*copy)(Places& from, Places& to);
    bool required = true;  // else a journal without it leaves its place as it is
};

template <auto Place, typename Check, std::size_t Longest = 0>
RunField field(const char* key, const char* name)
{
    return {key, name, [](Places& from) { return text_of(Place(from), Longest); },
            [](const std::string& text, MainWindow& window, Places& into) {
                return Check{}(text, window, Place(into));
            },
            [](Places& from, Places& to) { Place(to) = Place(from); }};
}

// A field that journals of earlier versions do not have.
template <auto Place, typename Check>
RunField later_field(const char* key, const char* name)
{
    RunField f = field<Place, Check>(key, name);
    f.required = false;
    return f;
}

// The comment only refills the annotation dialog, it is in no data file;
// kept short, it leaves a record room for operator and sample names of ten
// thousand characters each.
constexpr std::size_t kLongestJournalComment = 4096;

using S = MeasurementState;
using P = SweepProgram;

// Every field of the journal's run record.
const RunField kRunFields[] = {
    field<in_state<&S::nInputChannel0>, Whole<-1, 3>>("nInputChannel0", "電位計測チャンネル(X)"),
    field<in_state<&S::nInputChannel1>, Whole<-1, 3>>("nInputChannel1", "電流計測チャンネル(Y)"),
    field<in_state<&S::nInputChannel2>, Whole<-1, 3>>("nInputChannel2", "随伴計測チャンネル1(Y1)"),
    field<in_state<&S::nInputChannel3>, Whole<-1, 3>>("nInputChannel3", "随伴計測チャンネル2(Y2)"),
    // Only 1 switches the extra channels on, any other value leaves them off;
    // any nonzero trigger event records on change.
    field<in_state<&S::WithExtChannel>, Whole<INT16_MIN, INT16_MAX>>("WithExtChannel",
                                                                     "随伴計測チャンネルの記録"),
    field<in_state<&S::TriggerEvent>, Whole<INT16_MIN, INT16_MAX>>("TriggerEvent", "記録方法"),
    field<in_state<&S::TimeInterval>, Single<time_interval_fits>>("TimeInterval", "測定間隔"),
    field<in_state<&S::xDelta>, Single<threshold_fits>>("xDelta", "Ｘ変化量域値"),
    field<in_state<&S::yDelta>, Single<threshold_fits>>("yDelta", "Ｙ変化量域値"),
    later_field<in_state<&S::StepRecording>, Whole<INT16_MIN, INT16_MAX>>("StepRecording",
                                                                          "電位ステップ毎の記録"),
    later_field<in_state<&S::StepDelta>, Single<threshold_fits>>("StepDelta", "電位ステップ"),
    field<in_state<&S::standby_potential_v>, Potential>("standby", "待機電位"),
    field<in_state<&S::operator_name>, Text>("operator", "測定者氏名"),
    field<in_state<&S::sample_name>, Text>("sample", "測定試料"),
    field<in_state<&S::comment_text>, Text, kLongestJournalComment>("comment", "注釈"),
    field<in_state<&S::run_start_text>, Text>("start_text", "測定開始時刻の表示"),
    field<in_state<&S::channel_text>, Text>("channel_text", "チャンネルの表示"),
    field<in_state<&S::run_start_time>, Time>("start", "測定開始時刻"),
    field<in_sweep<&P::rest>, OutputCode>("rest", "ボードの待機電位"),
    field<in_sweep<&P::begin>, OutputCode>("begin", "開始電位"),
    field<in_sweep<&P::low>, OutputCode>("low", "下限電位"),
    field<in_sweep<&P::high>, OutputCode>("high", "上限電位"),
    // The rate code is unsigned; 65535 is one output code per tick, the
    // board's limit.
    field<in_sweep<&P::rate>, Whole<0, 65535>>("rate", "掃引速度"),
    field<in_sweep<&P::times>, Whole<INT16_MIN, INT16_MAX>>("times", "掃引回数"),
    field<in_sweep<&P::dir>, Whole<INT16_MIN, INT16_MAX>>("dir", "掃引方向"),
    later_field<in_state<&S::store_full_time>, Time>("store_full", "記録領域が満杯になった時刻"),
};

// The stop record's one field; a run that never stopped has none.
const RunField kStopFields[] = {
    field<in_state<&S::run_stop_time>, Time>("stop", "測定終了時刻"),
};

template <std::size_t N>
RunRecordFields write_fields(const RunField (&fields)[N], Places from)
{
    RunRecordFields record;
    for (const RunField& f : fields) record[f.key] = f.write(from);
    return record;
}

template <std::size_t N>
void copy_fields(const RunField (&fields)[N], Places from, Places to)
{
    for (const RunField& f : fields) f.copy(from, to);
}

}  // namespace

RunRecordFields run_record(MainWindow& window)
{
    SweepProgram sweep = sweep_of(window.driver);
    return write_fields(kRunFields, {window.state, sweep});
}

RunRecordFields stop_record(MainWindow& window)
{
    SweepProgram unused;
    return write_fields(kStopFields, {window.state, unused});
}

RecoveredRun check_recovered_run(MainWindow& window, const JournalContents& journal)
{
    RecoveredRun run;
    SweepProgram present = sweep_of(window.driver);
    const Places now{window.state, present};
    const Places checked{run.settings, run.sweep};
    copy_fields(kRunFields, now, checked);
    copy_fields(kStopFields, now, checked);
    run.samples = std::min(journal.samples.size(),
                           static_cast<std::size_t>(std::max<int32_t>(window.state.sample_capacity, 0)));

    const auto take = [&](const RunField& f, const RunRecordFields& from) {
        Places into = checked;
        const auto it = from.find(f.key);
        if (it == from.end() ? f.required : !f.take(it->second, window, into))
            run.refused.push_back(f.name);
    };
    // A run of a program without step recording was recorded otherwise.
    if (!journal.run.empty() && journal.run.count("StepRecording") == 0)
        run.settings.StepRecording = kFalse;
    if (journal.run.empty()) {
        run.refused.push_back("すべての設定");
    } else {
        for (const RunField& f : kRunFields) take(f, journal.run);
    }
    if (!journal.stop.empty())
        for (const RunField& f : kStopFields) take(f, journal.stop);
    return run;
}

void apply_recovered_run(MainWindow& window, const RecoveredRun& run)
{
    MeasurementState& s = window.state;
    AnalogDriver& d = window.driver;
    RecoveredRun checked = run;
    SweepProgram sweep;
    copy_fields(kRunFields, {checked.settings, checked.sweep}, {s, sweep});
    copy_fields(kStopFields, {checked.settings, checked.sweep}, {s, sweep});
    compute_record_tick_count(s);
    compute_delta_codes(s, d);
    compute_step_units(s);

    // The data file's header describes the sweep as the driver holds it, so
    // the driver gets back the settings the run was made with, in the order
    // the sweep dialog sets them.
    d.SetAnalogueSweepRest(0, sweep.rest);
    d.SetAnalogueSweepBegin(0, sweep.begin);
    d.SetAnalogueSweepEnd(0, sweep.begin);
    d.SetAnalogueSweepLow(0, sweep.low);
    d.SetAnalogueSweepHigh(0, sweep.high);
    d.SetAnalogueSweepRate(0, sweep.rate);
    d.SetAnalogueSweepTimes(0, sweep.times);
    d.SetAnalogueSweepDir(0, sweep.dir);
    s.rest_code = d.GetAnalogueSweepRest(0);
    s.begin_code = d.GetAnalogueSweepBegin(0);
    s.low_code = d.GetAnalogueSweepLow(0);
    s.high_code = d.GetAnalogueSweepHigh(0);
}

}  // namespace kurvo
