/*
 * Keeps the document's title, the window caption built from it and the modified flag together in
 * the window's document state.
 */
#include "app/document.h"

#include "state/main_window.h"
#include "state/settings.h"

namespace kurvo {

void init_document(MainWindow& window)
{
    window.document.help_file =
        set_help_file(window.program_directory, window.settings.program_name());
    // Read before the first set_document_title, which replaces the caption with a longer one built
    // from it.
    window.document.app_title = window.ui.controls.window_caption();
    set_document_title(window, "");
}

void set_document_title(MainWindow& window, const std::string& title)
{
    DocumentState& doc = window.document;
    doc.document_title = title;
    doc.display_name = title.empty() ? "(無題)" : title;
    doc.window_caption = doc.app_title + " - " + doc.display_name;
    window.ui.controls.set_window_caption(doc.window_caption);
}

void set_modified(MainWindow& window) { window.document.document_modified = kTrue; }

void clear_modified(MainWindow& window) { window.document.document_modified = kFalse; }

}  // namespace kurvo
