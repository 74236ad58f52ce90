#include "app/run_journal.h"

#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "app/document.h"
#include "app/plot_view.h"
#include "app/run_record.h"
#include "app/sample_store.h"
#include "formats/journal_file.h"
#include "state/annotation_summary.h"
#include "state/main_window.h"

namespace kurvo {
namespace {

constexpr int kTicksPerFlush = 1000 / kTimerIntervalMs;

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
    // The cycles a full table merged, each as a start beyond the table.
    for (int32_t k = 0; k < s.merged_cycles; ++k)
        j.append_cycle(s.cycle_starts[static_cast<std::size_t>(s.cycle_capacity)]);
}

// The journal's samples and cycle starts into the store, as far as it
// holds them, and the checked settings into the window and the driver.
void restore(MainWindow& window, const JournalContents& journal, const RecoveredRun& run)
{
    MeasurementState& s = window.state;
    apply_recovered_run(window, run);
    for (std::size_t i = 0; i < run.samples; ++i) {
        s.x_samples[i] = journal.samples[i].x;
        s.y_samples[i] = journal.samples[i].y;
        s.extra1_samples[i] = journal.samples[i].extra1;
        s.extra2_samples[i] = journal.samples[i].extra2;
    }
    s.sample_count = static_cast<int32_t>(run.samples);
    // A cycle start can only point at a sample the store holds; the starts
    // beyond the table are the cycles it merged into its last one.
    int16_t cycles = 0;
    int32_t merged = 0;
    for (int32_t start : journal.cycle_starts) {
        if (start < 0 || start > s.sample_count) break;
        if (cycles < s.cycle_capacity) {
            s.cycle_starts[static_cast<std::size_t>(cycles++)] = start;
        } else {
            s.cycle_starts[static_cast<std::size_t>(s.cycle_capacity)] = start;
            ++merged;
        }
    }
    s.cycle_count = cycles;
    s.merged_cycles = merged;
    s.plotted_index = 0;

    set_modified(window);
    window.ui.controls.set_caption(Control::Panel3DStatusBar, annotation_summary(window));
    show_free_share(window);
    relayout_view(window);
}

std::string shown_time(const RecoveredRun& run)
{
    const std::optional<DateTime>& t = run.settings.run_start_time;
    if (!t) return "開始時刻不明";
    char text[32];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", t->year, t->month, t->day,
                  t->hour, t->minute, t->second);
    return text;
}

std::string recovery_question(const JournalContents& journal, const RecoveredRun& run)
{
    const std::string recorded = std::to_string(journal.samples.size());
    std::string question = "正常に終了しなかったときの未保存の測定があります（" + shown_time(run) +
                           " 開始、" + recorded + " サンプル）。復元しますか？";
    if (journal.damaged)
        question += "\n記録の終わりが壊れているため、壊れる前の " + recorded + " サンプルを復元します。";
    if (run.samples < journal.samples.size())
        question += "\n一度に保持できるのは " + std::to_string(run.samples) + " サンプルまでのため、記録の " +
                    recorded + " サンプルのうち初めの " + std::to_string(run.samples) +
                    " サンプルだけを復元します。";
    if (!run.refused.empty()) {
        std::string names;
        for (const std::string& name : run.refused) names += (names.empty() ? "" : "、") + name;
        question += "\n次の設定は記録の値が使えないため、今の設定のままにします: " + names + "。";
    }
    return question + "\n「いいえ」を選ぶと、この測定は削除され、元に戻せません。";
}

// The restored measurement is journalled afresh by this program. The old
// journal goes only once the new one holds everything, so that a second
// crash loses nothing even when the folder is full; until then this program
// holds it.
void journal_afresh(MainWindow& window, JournalClaim recovered)
{
    journal_discard(window);
    JournalWriter& j = window.journal;
    if (j.create(window.journal_folder)) {
        write_snapshot(window);
        j.append_text(JournalRecord::Run, run_record(window));
        if (window.state.run_stop_time)
            j.append_text(JournalRecord::Stop, stop_record(window));
        if (j.sync()) {
            recovered.remove();
            return;
        }
        j.discard();
    }
    window.recovered_journal = std::move(recovered);
}

// A journal this program cannot read is moved aside under a name of its
// own, never deleted: a later version may still recover it.
void keep_aside(MainWindow& window, JournalClaim& claim)
{
    const std::filesystem::path path = claim.path();
    std::filesystem::path kept = path;
    kept += ".kept";
    std::error_code error;
    std::filesystem::rename(path, kept, error);
    claim.release();
    window.ui.messages.message_box(
        "未保存の測定の記録 " + path.string() +
            " はこのバージョンでは読めない形式です。削除せずに " +
            (error ? path : kept).string() + " として残しました。",
        window.document.app_title, Buttons::Ok, Icon::Exclamation);
}

// Without a journal the run goes on, but a crash would lose it: the
// operator is told, once a run, from the message loop, so that neither the
// tick nor the start of the run waits for the answer.
void tell_journal_trouble(MainWindow& window, std::string text)
{
    if (window.journal_trouble_told) return;
    window.journal_trouble_told = true;
    window.ui.events.post([&window, text = std::move(text)] {
        window.ui.messages.message_box(text, window.document.app_title, Buttons::Ok,
                                       Icon::Exclamation);
    });
}

constexpr const char* kUntilSaved =
    "\nこの測定は、プログラムが異常終了すると復元できません。早めに保存してください。";

void check_written(MainWindow& window)
{
    if (window.journal.lost())
        tell_journal_trouble(window, "未保存の測定の記録 " + window.journal.path().string() +
                                         " に書き込めません（ディスクがいっぱいか、書き込めなくな"
                                         "っています）。" +
                                         kUntilSaved);
}

}  // namespace

void journal_run_started(MainWindow& window)
{
    JournalWriter& j = window.journal;
    window.journal_trouble_told = false;
    if (!j.is_open()) {
        if (!j.create(window.journal_folder)) {
            tell_journal_trouble(window, "未保存の測定を記録するファイルを " +
                                             window.journal_folder.string() +
                                             " に作成できません（書き込めないフォルダか、ディス"
                                             "クがいっぱいです）。" +
                                             kUntilSaved);
            return;
        }
        write_snapshot(window);
    }
    j.append_text(JournalRecord::Run, run_record(window));
    // A recovered journal kept back goes once this one holds everything.
    if (j.sync()) window.recovered_journal.remove();
    check_written(window);
    window.journal_ticks = 0;
}

void journal_recorded(MainWindow& window, int32_t samples_before, int16_t cycles_before,
                      int32_t merged_before)
{
    JournalWriter& j = window.journal;
    if (!j.is_open()) return;
    const MeasurementState& s = window.state;
    if (s.cycle_count > cycles_before)
        j.append_cycle(s.cycle_starts[static_cast<std::size_t>(cycles_before)]);
    else if (s.merged_cycles > merged_before)
        j.append_cycle(s.cycle_starts[static_cast<std::size_t>(s.cycle_capacity)]);
    if (s.sample_count > samples_before) {
        const auto i = static_cast<std::size_t>(samples_before);
        j.append_sample(s.x_samples[i], s.y_samples[i], s.extra1_samples[i], s.extra2_samples[i]);
    }
}

void journal_store_limits(MainWindow& window)
{
    if (window.journal.is_open()) window.journal.append_text(JournalRecord::Run, run_record(window));
}

void journal_tick(MainWindow& window)
{
    if (!window.journal.has_pending()) return;
    if (++window.journal_ticks < kTicksPerFlush) return;
    window.journal_ticks = 0;
    // No sync here: a write into the page cache costs microseconds, a sync
    // can take longer than the whole tick.
    window.journal.flush();
    check_written(window);
}

void journal_run_stopped(MainWindow& window)
{
    JournalWriter& j = window.journal;
    if (!j.is_open()) return;
    j.append_text(JournalRecord::Stop, stop_record(window));
    j.sync();
    check_written(window);
}

void journal_discard(MainWindow& window)
{
    window.journal.discard();
    window.recovered_journal.remove();
}

void offer_recovery(MainWindow& window)
{
    for (const std::filesystem::path& path : abandoned_journals(window.journal_folder)) {
        // Held while it is offered: another program sharing the folder then
        // neither offers it too nor deletes it under this one.
        JournalClaim claim;
        if (!claim.take(path)) continue;
        const JournalContents journal = claim.read();
        if (journal.status != JournalContents::Status::Read) {
            keep_aside(window, claim);
            continue;
        }
        if (journal.samples.empty()) {
            claim.remove();
            continue;
        }
        const RecoveredRun run = check_recovered_run(window, journal);
        const Answer answer = window.ui.messages.message_box(
            recovery_question(journal, run), window.document.app_title, Buttons::YesNo,
            Icon::Exclamation);
        if (answer == Answer::Yes) {
            restore(window, journal, run);
            journal_afresh(window, std::move(claim));
            return;
        }
        claim.remove();
    }
}

}  // namespace kurvo
