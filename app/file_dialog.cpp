/*
 * Opens the file dialogs in the folder of the last choice. One remembered path serves data files
 * and method files alike, so a choice in one kind of dialog moves the next dialog of another kind
 * too.
 */
#include "app/file_dialog.h"

#include <system_error>

#include "state/main_window.h"

namespace kurvo {

void init_file_dialog(MainWindow& window)
{
    // With an error code, a failing current_path gives an empty path instead of an exception.
    std::error_code ec;
    window.file_dialog.start_folder = std::filesystem::current_path(ec);
}

std::filesystem::path file_dialog_folder(const FileDialogMemory& memory)
{
    if (memory.chosen_path.empty()) return memory.start_folder;
    const std::filesystem::path folder = std::filesystem::path(memory.chosen_path).parent_path();
    std::error_code ec;
    // A bare file name has no parent folder, and a folder may be gone since the choice.
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return memory.start_folder;
    return folder;
}

std::optional<FileChoice> show_file_dialog(MainWindow& window, FileDialogKind kind,
                                           const std::string& proposed_name)
{
    const std::string folder = file_dialog_folder(window.file_dialog).string();
    FileDialogs& files = window.ui.files;
    std::optional<FileChoice> choice;
    switch (kind) {
    case FileDialogKind::Open: choice = files.show_open(folder, proposed_name); break;
    case FileDialogKind::SaveAs: choice = files.show_save_as(folder, proposed_name); break;
    case FileDialogKind::OpenMethod: choice = files.show_open_method(folder, proposed_name); break;
    case FileDialogKind::SaveMethod: choice = files.show_save_method(folder, proposed_name); break;
    }
    if (choice) window.file_dialog.chosen_path = choice->path;
    return choice;
}

}  // namespace kurvo
