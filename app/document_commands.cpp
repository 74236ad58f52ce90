#include "app/document.h"

#include <filesystem>
#include <system_error>

#include "app/file_dialog.h"
#include "app/load_data_file.h"
#include "app/proposed_name.h"
#include "app/run_journal.h"
#include "app/sample_store.h"
#include "app/write_data_file.h"
#include "base/number_text.h"
#include "state/annotation_summary.h"
#include "state/main_window.h"
#include "state/settings_keys.h"

// While a data file is being written the message loop runs every 32
// samples, so any of these commands can arrive in the middle of a save.
// They return at once then: a second save would write into the file being
// written, and New would empty the store under the writer.

namespace kurvo {
namespace {

// A file of the chosen name is replaced only when the operator says so.
bool may_replace(MainWindow& window, const FileChoice& choice)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(choice.path, error);
    if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) return true;
    return window.ui.messages.message_box(choice.title + " は既に存在します。\n置き換えますか?",
                                          window.document.app_title, Buttons::YesNo,
                                          Icon::Exclamation) == Answer::Yes;
}

}  // namespace

int query_save_changes(MainWindow& window)
{
    // Nothing can be saved now; the caller must not discard the data.
    if (window.saving) return 1;
    DocumentState& doc = window.document;
    if (doc.document_modified == kFalse) return 0;

    const Answer answer =
        window.ui.messages.message_box("変更を " + doc.display_name + " に保存しますか?",
                                       doc.app_title, Buttons::YesNoCancel, Icon::Exclamation);
    if (answer == Answer::Cancel) return 1;
    if (answer == Answer::Yes) {
        file_save(window);
        if (doc.document_modified != kFalse) return 1;
    }
    return 0;
}

void file_new_command(MainWindow& window)
{
    if (window.saving) return;
    // An unsaved measurement is offered for saving first, as a close does;
    // Cancel keeps it, and its journal.
    if (query_save_changes(window) == 1) return;
    clear_measurement(window);
    journal_discard(window);
    reset_comment_fields(window);
    // Saved, or given up by the operator: nothing is left to save.
    clear_modified(window);
    window.ui.controls.set_caption(Control::Panel3DStatusBar, " ");
}

void reset_comment_fields(MainWindow& window)
{
    MeasurementState& s = window.state;
    s.operator_name.clear();
    s.sample_name.clear();
    s.run_start_text.clear();
    s.channel_text.clear();
    window.ui.controls.set_caption(Control::Panel3DStatusBar, annotation_summary(window));
}

void file_open(MainWindow& window)
{
    if (window.saving) return;
    if (query_save_changes(window) == 1) return;
    const std::optional<FileChoice> choice = show_file_dialog(window, FileDialogKind::Open, "");
    if (!choice) return;
    window.ui.busy.set_busy(true);
    const std::string problem = load_data_file(window, choice->path);
    window.ui.busy.set_busy(false);
    if (!problem.empty()) {
        window.ui.messages.message_box("ファイル " + choice->path + " を開けませんでした。\n" + problem,
                                       window.document.app_title, Buttons::Ok, Icon::Exclamation);
        return;
    }
    // The measurement before it was saved or given up in the question above.
    journal_discard(window);
    set_document_title(window, choice->title);
    window.document.document_path = choice->path;
    clear_modified(window);
    window.ui.controls.request_repaint();
}

void file_save_as_command(MainWindow& window)
{
    if (window.saving) return;
    DocumentState& doc = window.document;
    MeasurementState& s = window.state;
    // The number counts on past the files already in the folder, and is kept
    // where it got to.
    const int16_t number = free_sample_number(file_dialog_folder(window.file_dialog), s.SampleNumber);
    if (number != s.SampleNumber) {
        s.SampleNumber = number;
        write_sample_number(s, window.settings);
    }
    doc.default_file_stem = "CV" + format_number(s.SampleNumber, "####");
    doc.default_save_name = doc.default_file_stem + ".esv";
    file_save_as(window);
}

void file_save_as(MainWindow& window)
{
    if (window.saving) return;
    std::string proposal = window.document.default_save_name;
    for (;;) {
        const std::optional<FileChoice> choice =
            show_file_dialog(window, FileDialogKind::SaveAs, proposal);
        if (!choice) return;
        if (may_replace(window, *choice)) {
            set_document_title(window, choice->title);
            window.document.document_path = choice->path;
            file_save(window);
            return;
        }
        // No: the dialog again, for another name.
        proposal = choice->title;
    }
}

void file_save(MainWindow& window)
{
    if (window.saving) return;
    const DocumentState& doc = window.document;
    if (doc.document_title.empty()) {
        file_save_as(window);
        return;
    }
    if (doc.document_path.empty()) return;
    window.ui.busy.set_busy(true);
    const bool written = write_data_file(window, doc.document_path);
    if (written) {
        clear_modified(window);
        journal_discard(window);
        write_sample_number(window.state, window.settings);
    }
    window.ui.busy.set_busy(false);
}

void file_exit(MainWindow& window)
{
    // No file stays open between saves, so there is nothing to close first.
    if (window.saving) return;
    window.ui.controls.close_window();
}

}  // namespace kurvo
