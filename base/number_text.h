#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Number texts shared by the settings file, the data file, the dialogs and
// the clipboard.

namespace kurvo {

// Plain decimal text without a sign slot: "-" before negatives, nothing
// before other values; at most 7 (float) or 15 (double) significant digits,
// trailing zeros and point dropped, no zero before the point below 1, and the
// exponent form (2.441406E-04) for very small and very large magnitudes.
// An exact tie goes to the even digit (-4.8828125 gives -4.882812).
std::string plain_number(float value);
std::string plain_number(double value);

// The longest plain number text: "-1.23456789012345E-308".
inline constexpr std::size_t kPlainNumberMax = 22;

// The same text written to out, which has room for kPlainNumberMax
// characters, without allocating; gives the end of what was written.
char* write_plain_number(char* out, float value);
char* write_plain_number(char* out, double value);

// The same with one blank in front of a value that is not negative.
std::string number_text(float value);
std::string number_text(double value);
std::string number_text(long value);

// Display patterns such as "#0.000 V", "#0.0%", "##0%", "####", "#0",
// " #0.000": "0" a digit always shown, "#" a digit shown when significant,
// "%" multiplies by 100 and prints itself, anything else is literal.
// Rounds half away from zero to the shown number of decimals; a negative
// value that rounds to zero keeps its minus sign ("-0.000 V").
std::string format_number(double value, std::string_view pattern);

// The decimal number at the start of a text: blanks skipped, optional sign,
// digits, optional point and digits, optional exponent; 0 when there is none.
double leading_number(std::string_view text);

// The number an operator typed at the start of a field, read as
// leading_number reads it after full-width digits, signs, points and blanks
// (and the minus sign U+2212) have become their ASCII forms; nothing when the
// text does not start with a number.
std::optional<double> typed_number(std::string_view text);

}  // namespace kurvo
