#pragma once

#include <filesystem>
#include <string>

namespace kurvo {

// What the main window's one file dialog keeps from one use to the next.
// Open, Save As and the trigger file all use that dialog, so a folder chosen
// in any of them is where the next one starts.
struct FileDialogMemory {
    std::filesystem::path start_folder;  // the working folder when the program started
    std::string chosen_path;             // the last file chosen in it; empty before the first
};

}  // namespace kurvo
