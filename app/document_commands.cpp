#include "app/document.h"
#include "app/file_dialog.h"
#include "app/load_data_file.h"
#include "app/run_journal.h"
#include "app/sample_store.h"
#include "app/write_data_file.h"
#include "base/number_text.h"
#include "state/annotation_summary.h"
#include "state/main_window.h"

// While a data file is being written the message loop runs every 32
// samples, so any of these commands can arrive in the middle of a save.
// They return at once then: a second save would write into the file being
// written, and New would empty the store under the writer.

namespace kurvo {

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
    doc.default_file_stem = "CV" + format_number(window.state.SampleNumber, "####");
    doc.default_save_name = doc.default_file_stem + ".esv";
    file_save_as(window);
}

void file_save_as(MainWindow& window)
{
    if (window.saving) return;
    const std::optional<FileChoice> choice =
        show_file_dialog(window, FileDialogKind::SaveAs, window.document.default_save_name);
    if (!choice) return;
    set_document_title(window, choice->title);
    window.document.document_path = choice->path;
    file_save(window);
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
