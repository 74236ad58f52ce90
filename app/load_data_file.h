#pragma once

#include <string>

namespace kurvo {

struct MainWindow;

// Reads the data file at path into the window's store as a finished
// measurement: its samples and cycle starts, the file's own values of them,
// the operator and sample names and what the rest of its header says. The
// board's settings are not touched. Gives the reason, for the operator, when
// the file cannot be read or does not fit the store; the window is then as
// it was. Empty on success.
std::string load_data_file(MainWindow& window, const std::string& path);

}  // namespace kurvo
