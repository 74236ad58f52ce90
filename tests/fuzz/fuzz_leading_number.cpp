// The number at the start of arbitrary text must be the one the C library
// reads from the same characters: the program's grammar is the decimal part
// of strtod's (blanks, sign, digits, point, exponent), without hex, "inf" or
// "nan" and without skipping line breaks.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/number_text.h"

namespace {

bool in_grammar(char c)
{
    return (c >= '0' && c <= '9') || c == ' ' || c == '\t' || c == '+' || c == '-' || c == '.' ||
           c == 'e' || c == 'E';
}

double c_library_reading(std::string_view text)
{
    std::size_t end = 0;
    while (end < text.size() && in_grammar(text[end])) ++end;
    const std::string prefix(text.substr(0, end));
    return std::strtod(prefix.c_str(), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double ours = kurvo::leading_number(text);
    const double expected = c_library_reading(text);
    // Bit for bit: -0 and the infinities included.
    if (std::memcmp(&ours, &expected, sizeof ours) != 0) std::abort();
    return 0;
}
