#pragma once

#include <string>

#include "formats/data_file_writer.h"

namespace kurvo {

class AnalogDriver;
struct MainWindow;

// Writes the whole measurement as a data file (code page 932, CR LF): title
// line, one block per cycle with its column labels, the comment block. After
// a written file SampleNumber grows by one. A failure is reported to the
// operator, leaves SampleNumber and any existing file unchanged, and gives
// false.
bool write_data_file(MainWindow& window, const std::string& path);

// What the comment block says of the window's measurement and the board's
// present sweep; of a file as it was opened, what the file said.
DataFileComments data_file_comments(MainWindow& window);

// Driver name, one blank, driver version.
std::string driver_description(AnalogDriver& driver);

}  // namespace kurvo
