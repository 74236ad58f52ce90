/*
 * Runs a scan-rate series as a chain of events, not as a loop. The dialog checks the form and
 * stores the plan in window.series; start_series() then begins the first run and returns. Each
 * time the board ends a sweep, series_sweep_ended() stops and saves that run and begins the next,
 * until the last run or a failed save ends the series. The index series.run ties it together,
 * choosing both the rate that is set and the name the file gets.
 */
#include "app/series_run.h"

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "app/document.h"
#include "app/file_dialog.h"
#include "app/help_topics.h"
#include "app/run_control.h"
#include "app/run_journal.h"
#include "app/sample_store.h"
#include "app/series_plan.h"
#include "base/number_text.h"
#include "dialogs/sweep_rate.h"
#include "state/annotation_summary.h"
#include "state/main_window.h"

namespace kurvo {
namespace {

const char* const kDefaultRates = "0.01 0.02 0.05 0.1 0.2 0.5";

// Worked out from the board's tick at each use; ok() refuses the form when there is no scale.
std::optional<RateScale> board_rate_scale(MainWindow& window)
{
    return rate_scale(window.driver.GetAnalogueTimeTick(0), window.state.volts_per_output_code);
}

void tell(MainWindow& window, const std::string& text)
{
    window.ui.messages.message_box(text, window.document.app_title, Buttons::Ok, Icon::None);
}

// The run at the series' present rate, on a store of its own.
void begin_run(MainWindow& window, SwitchPrompt prompt)
{
    // The store and the journal of the run before are dropped here, so that run must have been
    // saved, or given up by the operator, by now.
    const SeriesState& series = window.series;
    clear_measurement(window);
    journal_discard(window);
    const double rate = series.rates_v_per_s[series.run];
    // The dialog refused rates the board's scale cannot give.
    const std::optional<RateScale> scale = board_rate_scale(window);
    if (scale)
        window.driver.SetAnalogueSweepRate(0,
                                           static_cast<uint16_t>(rate_code_for(rate, *scale)));
    start_run(window, prompt);
}

// Saves the run that has just ended under its name in the series, as Save
// As saves. False when it is not saved: the run stays in the window as an
// unsaved measurement.
bool save_run(MainWindow& window)
{
    const SeriesState& series = window.series;
    const double rate = series.rates_v_per_s[series.run];
    const std::string name = series_file_name(series.stem, rate);
    const std::filesystem::path target = series.folder / name;
    // ok() has checked the names already, but a file may have appeared while the earlier runs were
    // sweeping. The check comes before the document's name and path are changed.
    if (existing_series_file(series.folder, series.stem, {rate})) {
        tell(window, "ファイル " + target.string() +
                         " がすでにあるため、この測定 (" + rate_caption(rate) +
                         ") は保存していません。連続測定はファイルを置き換えないので、"
                         "ここで終えます。\n[名前を付けて保存] で別の名前で保存してください。");
        return false;
    }
    DocumentState& doc = window.document;
    doc.default_file_stem = "CV" + format_number(window.state.SampleNumber, "####");
    doc.default_save_name = name;
    set_document_title(window, name);
    doc.document_path = target.string();
    file_save(window);
    // The modified flag tells how the save went: while it is still set, the run counts as not
    // saved.
    return doc.document_modified == kFalse;
}

void end_series(MainWindow& window)
{
    SeriesState& series = window.series;
    series.active = false;
    // The series has overwritten the board's rate for each run; the operator's own setting comes
    // back here.
    window.driver.SetAnalogueSweepRate(0, series.rate_code_before);
    window.ui.controls.set_caption(Control::Panel3DStatusBar, annotation_summary(window));
}

void start_series(MainWindow& window)
{
    // An answer of 1 leaves everything as it was: the series is not active yet and the board's
    // rate is untouched.
    if (query_save_changes(window) == 1) return;
    SeriesState& series = window.series;
    series.active = true;
    series.run = 0;
    // Must be read before begin_run() sets the first rate, or end_series() would put back a rate
    // of the series.
    series.rate_code_before = window.driver.GetAnalogueSweepRate(0);
    begin_run(window, SwitchPrompt::ask);
}

}  // namespace

void SeriesDialog::open(MainWindow& window)
{
    const SeriesState& series = window.series;
    // Each field falls back to its default on its own when no accepted form has left a text for
    // it.
    TextRates = series.rates_text.empty() ? kDefaultRates : series.rates_text;
    TextFolder = series.folder_text.empty() ? file_dialog_folder(window.file_dialog).string()
                                            : series.folder_text;
    TextStem = series.stem_text.empty()
                   ? "CV" + format_number(window.state.SampleNumber, "####")
                   : series.stem_text;
    is_open = true;
    confirmed = false;
}

void SeriesDialog::browse(MainWindow& window)
{
    const std::optional<FileChoice> choice =
        show_file_dialog(window, FileDialogKind::SaveAs, TextStem + ".esv");
    if (!choice) return;
    // A choice of /data/run1.esv gives the folder /data and the stem run1.
    const std::filesystem::path path(choice->path);
    TextFolder = path.parent_path().string();
    TextStem = path.stem().string();
}

bool SeriesDialog::ok(MainWindow& window)
{
    const auto refuse = [&window](const std::string& text) {
        tell(window, text);
        return false;
    };
    const RateList list = read_rate_list(TextRates);
    if (!list.error.empty()) return refuse(list.error);
    const std::optional<RateScale> scale = board_rate_scale(window);
    if (!scale) return refuse("ボードの割り込み周期が 0 のため、掃引速度を計算できません。");
    if (const std::string problem = series_rates_problem(list.rates, rate_limit(*scale));
        !problem.empty())
        return refuse(problem);
    // The limit above covers only the fast end. A code below 1, say 0.6, would become 0 in
    // begin_run()'s cast to a whole number.
    for (double rate : list.rates)
        if (rate_code_for(rate, *scale) < 1.0)
            return refuse("掃引速度 " + rate_caption(rate) +
                          " はこのボードには遅すぎます。最も遅い速度は " + rate_text(1, *scale) +
                          " です。");

    const std::filesystem::path folder(TextFolder);
    std::error_code error;
    if (TextFolder.empty()) return refuse("保存先のフォルダを入力してください。");
    if (!std::filesystem::is_directory(folder, error))
        return refuse("フォルダ " + TextFolder + " がありません。");
    // Creating a file in a folder takes both write and search permission on it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return refuse("フォルダ " + TextFolder + " には書き込めません。");
    if (const std::string problem = series_stem_problem(TextStem); !problem.empty())
        return refuse(problem);
    if (const auto taken = existing_series_file(folder, TextStem, list.rates))
        return refuse("フォルダにはすでに " + taken->filename().string() +
                      " があります。連続測定はファイルを置き換えないので、名前の先頭を変えるか、"
                      "別のフォルダを選んでください。");

    // The plan changes only after the last check, so a refused form leaves the earlier one in
    // place. The parsed rates drive the runs; the raw texts fill the form when it is next opened.
    SeriesState& series = window.series;
    series.rates_v_per_s = list.rates;
    series.folder = folder;
    series.stem = TextStem;
    series.rates_text = TextRates;
    series.folder_text = TextFolder;
    series.stem_text = TextStem;
    confirmed = true;
    is_open = false;
    return true;
}

void SeriesDialog::cancel(MainWindow&)
{
    confirmed = false;
    is_open = false;
}

void SeriesDialog::help(MainWindow& window) { window.ui.help.show_help(kSeriesHelpContext); }

void open_series_dialog(MainWindow& window)
{
    if (window.saving || window.state.sweep_running != 0) return;
    SeriesDialog dialog;
    dialog.open(window);
    window.ui.dialogs.show_modal(dialog);
    if (dialog.confirmed) start_series(window);
}

bool series_running(const MainWindow& window) { return window.series.active; }

void series_sweep_ended(MainWindow& window)
{
    SeriesState& series = window.series;
    // With six rates, run 5 is the last, as 5 + 1 reaches 6.
    const bool last = series.run + 1 >= series.rates_v_per_s.size();
    stop_run(window, last ? SwitchPrompt::ask : SwitchPrompt::skip);
    // save_run() has to stand first: with `last` before it, the short circuit would leave the
    // final run unsaved.
    if (!save_run(window) || last) {
        end_series(window);
        return;
    }
    // Moved on only after saving, because save_run() takes the rate and the file name from this
    // index.
    ++series.run;
    begin_run(window, SwitchPrompt::skip);
}

void stop_series(MainWindow& window)
{
    stop_run(window, SwitchPrompt::ask);
    // A run stopped before it recorded anything leaves no file.
    if (window.state.sample_count > 0) save_run(window);
    // Reached whether or not the save succeeded, so the board's rate is put back either way.
    end_series(window);
}

}  // namespace kurvo
