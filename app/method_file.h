#pragma once

#include <string>

namespace kurvo {

struct MainWindow;

// A method file holds the whole method of a measurement in the program's
// profile (INI) format, to be read and edited by a person: the sweep with its
// end potential and quiet time, the recording method, the channels, the
// current range where the board knows it, and the annotation texts.

// The method file's text for the present settings.
std::string method_text(MainWindow& window);

// Writes the present method to path; false, with a message, when it cannot.
bool save_method(MainWindow& window, const std::string& path);

// Reads the method file at path and, when every value passes the checks the
// settings dialogs make, applies it to the board and the settings. Returns
// the message saying which value is wrong (nothing changed then), or an
// empty text when it was applied.
std::string load_method(MainWindow& window, const std::string& path);

// The method file the data file names: the one last read or saved, while the
// settings are still what it says; empty otherwise.
std::string method_file_in_use(MainWindow& window);

// 設定 → 測定条件の保存 / 測定条件の読み込み.
void save_method_command(MainWindow& window);
void load_method_command(MainWindow& window);

}  // namespace kurvo
