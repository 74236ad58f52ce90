#pragma once

#include <string>

// The texts the peak tables and their CSV share.
namespace kurvo::report_text {

// A number as the printf format gives it.
std::string printed(const char* format, double value);

// The shortest text that reads back as the same double.
std::string exact(double value);

// A CSV field, quoted where the text needs it.
std::string csv_field(const std::string& text);

}  // namespace kurvo::report_text
