#include "data/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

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

std::string special_text(double value)
{
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Inf" : "Inf";
}

std::string plain_digits(double value, int significant)
{
    if (!std::isfinite(value)) return special_text(value);
    if (value == 0) return "0";  // -0.0 as well

    // Rounds the exact binary value to the wanted number of significant
    // digits: "-d.ddddddde+XX". An exact tie goes to the even digit, as in
    // the standard conversions: the board's codes are exact binary fractions
    // of a volt, so ties at the seventh digit are common in a data file
    // (code 48 of a 12-bit board is -4.8828125 V), and rounding them all
    // away from zero would move every one of them outward.
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::scientific, significant - 1);
    const std::string_view text(buffer.data(),
                                static_cast<std::size_t>(result.ptr - buffer.data()));

    const bool negative = text.front() == '-';
    const std::size_t e_at = text.find('e');
    std::string digits;
    for (char c : text.substr(negative ? 1 : 0, e_at - (negative ? 1 : 0)))
        if (c != '.') digits += c;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    int exponent = 0;
    std::string_view exponent_text = text.substr(e_at + 1);
    if (exponent_text.front() == '+') exponent_text.remove_prefix(1);
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

    std::string out = negative ? "-" : "";
    if (exponent >= kLowestFixedExponent && exponent < significant) {
        if (exponent < 0) {
            out += '.';
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            const auto integer_digits = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= integer_digits) {
                out += digits;
                out.append(integer_digits - digits.size(), '0');
            } else {
                out += digits.substr(0, integer_digits);
                out += '.';
                out += digits.substr(integer_digits);
            }
        }
        return out;
    }

    out += digits.front();
    if (digits.size() > 1) {
        out += '.';
        out += digits.substr(1);
    }
    out += exponent < 0 ? "E-" : "E+";
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
    return out;
}

std::string with_sign_slot(std::string digits)
{
    if (digits.front() != '-') digits.insert(digits.begin(), ' ');
    return digits;
}

}  // namespace

std::string plain_number(float value) { return plain_digits(value, kFloatDigits); }

std::string plain_number(double value) { return plain_digits(value, kDoubleDigits); }

std::string number_text(float value) { return with_sign_slot(plain_number(value)); }

std::string number_text(double value) { return with_sign_slot(plain_number(value)); }

std::string number_text(long value) { return with_sign_slot(std::to_string(value)); }

}  // namespace kurvo
