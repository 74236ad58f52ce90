#include "app/run_journal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "app/document.h"
#include "app/plot_view.h"
#include "app/sample_store.h"
#include "formats/journal_file.h"
#include "state/annotation_summary.h"
#include "state/derived_settings.h"
#include "state/main_window.h"

namespace kurvo {
namespace {

constexpr int kTicksPerFlush = 1000 / kTimerIntervalMs;

using Fields = std::map<std::string, std::string>;

std::string time_text(const std::optional<DateTime>& t)
{
    if (!t) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t->year, t->month,
                  t->day, t->hour, t->minute, t->second);
    return text;
}

std::optional<DateTime> parse_time(const std::string& text)
{
    DateTime t;
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &t.year, &t.month, &t.day, &t.hour,
                    &t.minute, &t.second) != 6)
        return std::nullopt;
    return t;
}

// Float fields are kept with 9 significant digits, enough to read back the
// same single-precision value.
std::string float_text(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

// The comment only refills the annotation dialog, it is in no data file;
// kept short, it leaves a record room for operator and sample names of ten
// thousand characters each.
constexpr std::size_t kLongestJournalComment = 4096;

// The text cut to at most `bytes`, never inside a UTF-8 character.
std::string cut_text(const std::string& text, std::size_t bytes)
{
    if (text.size() <= bytes) return text;
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
    return text.substr(0, bytes);
}

Fields run_fields(MainWindow& window)
{
    const MeasurementState& s = window.state;
    AnalogDriver& d = window.driver;
    return {
        {"start", time_text(s.run_start_time)},
        {"start_text", s.run_start_text},
        {"channel_text", s.channel_text},
        {"nInputChannel0", std::to_string(s.nInputChannel0)},
        {"nInputChannel1", std::to_string(s.nInputChannel1)},
        {"nInputChannel2", std::to_string(s.nInputChannel2)},
        {"nInputChannel3", std::to_string(s.nInputChannel3)},
        {"WithExtChannel", std::to_string(s.WithExtChannel)},
        {"TriggerEvent", std::to_string(s.TriggerEvent)},
        {"TimeInterval", float_text(s.TimeInterval)},
        {"xDelta", float_text(s.xDelta)},
        {"yDelta", float_text(s.yDelta)},
        {"standby", float_text(s.standby_potential_v)},
        {"operator", s.operator_name},
        {"sample", s.sample_name},
        {"comment", cut_text(s.comment_text, kLongestJournalComment)},
        {"rest", std::to_string(d.GetAnalogueSweepRest(0))},
        {"begin", std::to_string(d.GetAnalogueSweepBegin(0))},
        {"low", std::to_string(d.GetAnalogueSweepLow(0))},
        {"high", std::to_string(d.GetAnalogueSweepHigh(0))},
        {"rate", std::to_string(d.GetAnalogueSweepRate(0))},
        {"times", std::to_string(d.GetAnalogueSweepTimes(0))},
        {"dir", std::to_string(d.GetAnalogueSweepDir(0))},
    };
}

// Everything the store holds now, for a journal that starts mid-document.
void write_snapshot(MainWindow& window)
{
    const MeasurementState& s = window.state;
    JournalWriter& j = window.journal;
    for (int i = 0; i < s.sample_count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        j.append_sample(s.x_samples[at], s.y_samples[at], s.extra1_samples[at],
                        s.extra2_samples[at]);
    }
    for (int k = 0; k < s.cycle_count; ++k) j.append_cycle(s.cycle_starts[static_cast<std::size_t>(k)]);
}

long field_long(const Fields& f, const char* key, long fallback)
{
    auto it = f.find(key);
    if (it == f.end()) return fallback;
    char* end = nullptr;
    const long v = std::strtol(it->second.c_str(), &end, 10);
    return end == it->second.c_str() ? fallback : v;
}

int16_t field16(const Fields& f, const char* key, int16_t fallback)
{
    return static_cast<int16_t>(std::clamp<long>(field_long(f, key, fallback), INT16_MIN, INT16_MAX));
}

float field_float(const Fields& f, const char* key, float fallback)
{
    auto it = f.find(key);
    if (it == f.end()) return fallback;
    char* end = nullptr;
    const float v = std::strtof(it->second.c_str(), &end);
    return end == it->second.c_str() ? fallback : v;
}

std::string field_text(const Fields& f, const char* key)
{
    auto it = f.find(key);
    return it == f.end() ? std::string() : it->second;
}

void restore(MainWindow& window, const JournalContents& journal)
{
    MeasurementState& s = window.state;
    AnalogDriver& d = window.driver;
    const Fields& run = journal.run;

    s.nInputChannel0 = field16(run, "nInputChannel0", s.nInputChannel0);
    s.nInputChannel1 = field16(run, "nInputChannel1", s.nInputChannel1);
    s.nInputChannel2 = field16(run, "nInputChannel2", s.nInputChannel2);
    s.nInputChannel3 = field16(run, "nInputChannel3", s.nInputChannel3);
    s.WithExtChannel = field16(run, "WithExtChannel", s.WithExtChannel);
    s.TriggerEvent = field16(run, "TriggerEvent", s.TriggerEvent);
    s.TimeInterval = field_float(run, "TimeInterval", s.TimeInterval);
    s.xDelta = field_float(run, "xDelta", s.xDelta);
    s.yDelta = field_float(run, "yDelta", s.yDelta);
    compute_record_tick_count(s);
    compute_delta_codes(s, d);
    s.standby_potential_v = field_float(run, "standby", s.standby_potential_v);
    s.operator_name = field_text(run, "operator");
    s.sample_name = field_text(run, "sample");
    s.comment_text = field_text(run, "comment");
    s.run_start_text = field_text(run, "start_text");
    s.channel_text = field_text(run, "channel_text");
    s.run_start_time = parse_time(field_text(run, "start"));
    s.run_stop_time = parse_time(field_text(journal.stop, "stop"));

    // The data file's header describes the sweep as the driver holds it, so
    // the driver gets back the settings the run was made with.
    if (run.count("begin")) {
        const int16_t begin = field16(run, "begin", 0);
        d.SetAnalogueSweepRest(0, field16(run, "rest", 0));
        d.SetAnalogueSweepBegin(0, begin);
        d.SetAnalogueSweepEnd(0, begin);
        d.SetAnalogueSweepLow(0, field16(run, "low", 0));
        d.SetAnalogueSweepHigh(0, field16(run, "high", 0));
        d.SetAnalogueSweepRate(
            0, static_cast<uint16_t>(std::clamp<long>(field_long(run, "rate", 0), 0, 65535)));
        d.SetAnalogueSweepTimes(0, field16(run, "times", 1));
        d.SetAnalogueSweepDir(0, field16(run, "dir", 0));
    }
    s.rest_code = d.GetAnalogueSweepRest(0);
    s.begin_code = d.GetAnalogueSweepBegin(0);
    s.low_code = d.GetAnalogueSweepLow(0);
    s.high_code = d.GetAnalogueSweepHigh(0);

    const std::size_t n =
        std::min(journal.samples.size(), static_cast<std::size_t>(s.sample_capacity));
    for (std::size_t i = 0; i < n; ++i) {
        s.x_samples[i] = journal.samples[i].x;
        s.y_samples[i] = journal.samples[i].y;
        s.extra1_samples[i] = journal.samples[i].extra1;
        s.extra2_samples[i] = journal.samples[i].extra2;
    }
    s.sample_count = static_cast<int16_t>(n);
    // A cycle start can only point at a sample the store holds.
    int16_t cycles = 0;
    for (int16_t start : journal.cycle_starts) {
        if (cycles >= s.cycle_capacity || start < 0 || start > s.sample_count) break;
        s.cycle_starts[static_cast<std::size_t>(cycles++)] = start;
    }
    s.cycle_count = cycles;
    s.plotted_index = 0;

    set_modified(window);
    window.ui.controls.set_caption(Control::Panel3DStatusBar, annotation_summary(window));
    show_free_share(window);
    relayout_view(window);
}

std::string shown_time(const JournalContents& journal)
{
    const std::optional<DateTime> t = parse_time(field_text(journal.run, "start"));
    if (!t) return "開始時刻不明";
    char text[32];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", t->year, t->month, t->day,
                  t->hour, t->minute, t->second);
    return text;
}

// A journal this program cannot read is moved aside under a name of its
// own, never deleted: a later version may still recover it.
void keep_aside(MainWindow& window, const std::filesystem::path& path)
{
    std::filesystem::path kept = path;
    kept += ".kept";
    std::error_code error;
    std::filesystem::rename(path, kept, error);
    window.ui.messages.message_box(
        "未保存の測定の記録 " + path.string() +
            " はこのバージョンでは読めない形式です。削除せずに " +
            (error ? path : kept).string() + " として残しました。",
        window.document.app_title, Buttons::Ok, Icon::Exclamation);
}

}  // namespace

void journal_run_started(MainWindow& window)
{
    JournalWriter& j = window.journal;
    if (!j.is_open()) {
        if (!j.create(window.journal_folder)) return;
        write_snapshot(window);
    }
    j.append_text(JournalRecord::Run, run_fields(window));
    j.sync();
    window.journal_ticks = 0;
}

void journal_recorded(MainWindow& window, int16_t samples_before, int16_t cycles_before)
{
    JournalWriter& j = window.journal;
    if (!j.is_open()) return;
    const MeasurementState& s = window.state;
    if (s.cycle_count > cycles_before)
        j.append_cycle(s.cycle_starts[static_cast<std::size_t>(cycles_before)]);
    if (s.sample_count > samples_before) {
        const auto i = static_cast<std::size_t>(samples_before);
        j.append_sample(s.x_samples[i], s.y_samples[i], s.extra1_samples[i], s.extra2_samples[i]);
    }
}

void journal_tick(MainWindow& window)
{
    if (!window.journal.has_pending()) return;
    if (++window.journal_ticks < kTicksPerFlush) return;
    window.journal_ticks = 0;
    // No sync here: a write into the page cache costs microseconds, a sync
    // can take longer than the whole tick.
    window.journal.flush();
}

void journal_run_stopped(MainWindow& window)
{
    JournalWriter& j = window.journal;
    if (!j.is_open()) return;
    j.append_text(JournalRecord::Stop, {{"stop", time_text(window.state.run_stop_time)}});
    j.sync();
}

void journal_discard(MainWindow& window) { window.journal.discard(); }

void offer_recovery(MainWindow& window)
{
    for (const std::filesystem::path& path : abandoned_journals(window.journal_folder)) {
        const JournalContents journal = read_journal(path);
        if (journal.status != JournalContents::Status::Read) {
            keep_aside(window, path);
            continue;
        }
        std::error_code error;
        if (journal.samples.empty()) {
            std::filesystem::remove(path, error);
            continue;
        }
        std::string question = "正常に終了しなかったときの未保存の測定があります（" +
                               shown_time(journal) + " 開始、" +
                               std::to_string(journal.samples.size()) +
                               " サンプル）。復元しますか？";
        if (journal.damaged)
            question += "\n記録の終わりが壊れているため、壊れる前の " +
                        std::to_string(journal.samples.size()) + " サンプルを復元します。";
        const Answer answer = window.ui.messages.message_box(
            question, window.document.app_title, Buttons::YesNo, Icon::Exclamation);
        if (answer == Answer::Yes) {
            restore(window, journal);
            // The restored measurement is journalled afresh by this program
            // before the old journal goes, so a second crash loses nothing.
            journal_discard(window);
            if (window.journal.create(window.journal_folder)) {
                write_snapshot(window);
                window.journal.append_text(JournalRecord::Run, journal.run);
                if (!journal.stop.empty())
                    window.journal.append_text(JournalRecord::Stop, journal.stop);
                window.journal.sync();
            }
            std::filesystem::remove(path, error);
            return;
        }
        std::filesystem::remove(path, error);
    }
}

}  // namespace kurvo
