#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "state/file_dialog_memory.h"
#include "state/window_ports.h"

namespace kurvo {

struct MainWindow;

// Data files, or method files.
enum class FileDialogKind { Open, SaveAs, OpenMethod, SaveMethod };

// Remembers the folder the program was started in.
void init_file_dialog(MainWindow& window);

// The folder of the last file chosen, or the start folder before the first
// choice and whenever that folder is no longer there.
std::filesystem::path file_dialog_folder(const FileDialogMemory& memory);

// Every file dialog of the main window is shown through here: it opens in
// file_dialog_folder with proposed_name as its file name and remembers the
// file chosen. nullopt when the operator cancels, which changes nothing.
std::optional<FileChoice> show_file_dialog(MainWindow& window, FileDialogKind kind,
                                           const std::string& proposed_name);

}  // namespace kurvo
