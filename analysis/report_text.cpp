/*
 * Formats numbers and strings for table cells and CSV, keeping no state between calls.
 */
#include "analysis/report_text.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace kurvo::report_text {

std::string printed(const char* format, double value)
{
    // Longer results are cut to 63 characters plus the terminating zero.
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), format, value);
    return text.data();
}

std::string exact(double value)
{
    std::array<char, 64> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

std::string csv_field(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        // A quote inside is doubled: a"b becomes "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace kurvo::report_text
