#pragma once

#include <string>

namespace kurvo {

class AnalogDriver;
class ReplacingFile;
struct MainWindow;

// Writes the whole measurement as a data file (code page 932, CR LF): title
// line, one block per cycle with its column labels, the comment block. After
// a written file SampleNumber grows by one. A failure is reported to the
// operator, leaves SampleNumber and any existing file unchanged, and gives
// false.
bool write_data_file(MainWindow& window, const std::string& path);

// Appends the ";" lines that describe who measured what, how and when.
void write_comment_block(MainWindow& window, ReplacingFile& file);

// Driver name, one blank, driver version.
std::string driver_description(AnalogDriver& driver);

// Open names the document after the chosen file; nothing is read from it.
void load_data_file(const std::string& path);

}  // namespace kurvo
