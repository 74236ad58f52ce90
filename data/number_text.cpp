#include "data/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace kurvo {
namespace {

constexpr int kFloatDigits = 7;
constexpr int kDoubleDigits = 15;

// Magnitudes from 1e-3 up to (but excluding) 10^digits are written in fixed
// form. At 10^digits and above the fixed form would need zeros beyond the
// last significant digit and so claim a precision the value does not have
// (12345678 kept to 7 digits is 1.234568E+07, not 12345680); below 1e-3 the
// leading zeros would start to outnumber the digits that carry information.
// The switch is taken on the value after rounding, so a value that rounds up
// to 1E+07 is written in exponent form and one that rounds up to .001 in
// fixed form.
constexpr int kLowestFixedExponent = -3;

char* copy(char* out, std::string_view text) { return std::copy(text.begin(), text.end(), out); }

// Writes into out so that a data file's thousands of numbers need no
// allocation each.
char* write_plain_digits(char* out, double value, int significant)
{
    if (std::isnan(value)) return copy(out, "NaN");
    if (std::isinf(value)) return copy(out, value < 0 ? "-Inf" : "Inf");
    if (value == 0) return copy(out, "0");  // -0.0 as well

    // Rounds the exact binary value to the wanted number of significant
    // digits: "-d.ddddddde+XX". An exact tie goes to the even digit, as in
    // the standard conversions: the board's codes are exact binary fractions
    // of a volt, so ties at the seventh digit are common in a data file
    // (code 48 of a 12-bit board is -4.8828125 V), and rounding them all
    // away from zero would move every one of them outward.
    std::array<char, 32> scientific{};
    const char* const end = std::to_chars(scientific.data(), scientific.data() + scientific.size(),
                                          value, std::chars_format::scientific, significant - 1)
                                .ptr;
    const char* at = scientific.data();
    if (*at == '-') {
        *out++ = '-';
        ++at;
    }
    std::array<char, kDoubleDigits> digits{};
    std::size_t count = 0;
    for (; *at != 'e'; ++at)
        if (*at != '.') digits[count++] = *at;
    while (count > 1 && digits[count - 1] == '0') --count;
    const std::string_view kept(digits.data(), count);

    int exponent = 0;
    ++at;  // the 'e'
    if (*at == '+') ++at;
    std::from_chars(at, end, exponent);

    if (exponent >= kLowestFixedExponent && exponent < significant) {
        if (exponent < 0) {
            *out++ = '.';
            out = std::fill_n(out, -exponent - 1, '0');
            return copy(out, kept);
        }
        const auto integer_digits = static_cast<std::size_t>(exponent) + 1;
        if (count <= integer_digits) {
            out = copy(out, kept);
            return std::fill_n(out, integer_digits - count, '0');
        }
        out = copy(out, kept.substr(0, integer_digits));
        *out++ = '.';
        return copy(out, kept.substr(integer_digits));
    }

    *out++ = kept.front();
    if (count > 1) {
        *out++ = '.';
        out = copy(out, kept.substr(1));
    }
    out = copy(out, exponent < 0 ? "E-" : "E+");
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) *out++ = '0';
    return std::to_chars(out, out + 3, magnitude).ptr;
}

std::string with_sign_slot(std::string digits)
{
    if (digits.front() != '-') digits.insert(digits.begin(), ' ');
    return digits;
}

}  // namespace

char* write_plain_number(char* out, float value)
{
    return write_plain_digits(out, value, kFloatDigits);
}

char* write_plain_number(char* out, double value)
{
    return write_plain_digits(out, value, kDoubleDigits);
}

std::string plain_number(float value)
{
    std::array<char, kPlainNumberMax> text{};
    return std::string(text.data(), write_plain_number(text.data(), value));
}

std::string plain_number(double value)
{
    std::array<char, kPlainNumberMax> text{};
    return std::string(text.data(), write_plain_number(text.data(), value));
}

std::string number_text(float value) { return with_sign_slot(plain_number(value)); }

std::string number_text(double value) { return with_sign_slot(plain_number(value)); }

std::string number_text(long value) { return with_sign_slot(std::to_string(value)); }

}  // namespace kurvo
