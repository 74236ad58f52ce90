#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "boards/simulated/board_setup.h"

namespace kurvo {

// What the setup dialog of the simulated board shows; the window copies
// the operator's entries back before each action.
struct BoardSetupForm {
    std::vector<std::string> resolutions;  // "12 ビット"
    int resolution = 0;
    std::vector<std::string> ranges;       // "±5 V"
    int range = 0;
    std::string tick_text;                 // microseconds
    std::string noise_text;                // codes
    std::vector<std::string> cells;
    int cell = 0;
    std::vector<std::string> parameter_labels;  // "抵抗 [kΩ]:"
    std::vector<std::string> parameter_texts;
    std::string library_text;  // driver library to load; empty: this simulated board
    std::string library_note;  // when a new library is used, and what overrides it
    std::string note;          // says when the changes take effect
};

// The setup dialog of the simulated board: converter resolution and range,
// tick, noise, the cell with its values, and the driver library to load in
// place of this board, stored in the board's INI file.
class BoardSetupDialog {
public:
    static constexpr const char* kCaption = "AD/DA ボードの設定";
    static constexpr const char* kLibraryCaption = "ドライバのライブラリ";
    static constexpr const char* kLibraryFilter = "共有ライブラリ (*.so)";

    // board_open: the program already runs on the board, so changes wait
    // for its next start. driver_check: the program that tries a library
    // in a process of its own (driver/library_trial.h).
    BoardSetupDialog(std::filesystem::path ini_file, bool board_open,
                     std::filesystem::path driver_check);

    BoardSetupForm form;
    // Set by ok() when an entry is refused; the window shows it, then
    // clears it.
    std::string message;

    bool closed() const { return closed_; }
    bool confirmed() const { return confirmed_; }

    // Another cell chosen: its values from the file when it is the stored
    // cell, else its defaults.
    void choose_cell(int index);
    // Where the file dialog for the library opens: the folder of the one in
    // the field, or empty for the file dialog's own choice.
    std::string library_folder() const;
    // A library picked in the file dialog; an empty path (cancelled) keeps
    // the field as it is.
    void choose_library(const std::string& path);
    // Checks every entry, a library by trying it in a process of its own;
    // stores them and closes, or sets message and stays.
    void ok();
    void cancel() { closed_ = true; }

private:
    std::filesystem::path ini_file_;
    std::filesystem::path driver_check_;
    BoardSetup stored_;
    std::vector<CellChoice> cells_;
    bool closed_ = false;
    bool confirmed_ = false;
};

}  // namespace kurvo
