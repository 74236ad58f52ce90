#include "base/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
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

// Writes a value's significant digits (trailing zeros dropped) and decimal
// exponent in the plain form, with "-" first when negative.
char* write_plain_form(char* out, bool negative, std::string_view kept, int exponent,
                       int significant)
{
    if (negative) *out++ = '-';
    const std::size_t count = kept.size();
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

// Rounds the exact binary value to the wanted number of significant digits:
// "-d.ddddddde+XX". An exact tie goes to the even digit, as in the standard
// conversions: the board's codes are exact binary fractions of a volt, so
// ties at the seventh digit are common in a data file (code 48 of a 12-bit
// board is -4.8828125 V), and rounding them all away from zero would move
// every one of them outward.
char* write_plain_digits(char* out, double value, int significant)
{
    if (std::isnan(value)) return copy(out, "NaN");
    if (std::isinf(value)) return copy(out, value < 0 ? "-Inf" : "Inf");
    if (value == 0) return copy(out, "0");  // -0.0 as well

    std::array<char, 32> scientific{};
    const char* const end = std::to_chars(scientific.data(), scientific.data() + scientific.size(),
                                          value, std::chars_format::scientific, significant - 1)
                                .ptr;
    const char* at = scientific.data();
    const bool negative = *at == '-';
    if (negative) ++at;
    std::array<char, kDoubleDigits> digits{};
    std::size_t count = 0;
    for (; *at != 'e'; ++at)
        if (*at != '.') digits[count++] = *at;
    while (count > 1 && digits[count - 1] == '0') --count;

    int exponent = 0;
    ++at;  // the 'e'
    if (*at == '+') ++at;
    std::from_chars(at, end, exponent);
    return write_plain_form(out, negative, std::string_view(digits.data(), count), exponent,
                            significant);
}

// The same rounding for a float's seven digits in integer arithmetic, which
// is several times faster than the general conversion: a data file has
// thousands of them. Takes the magnitudes from about 1e-11 up to 1e7, which
// hold every value a board gives in volts; gives false for the others, which
// take the general way, as do zero, NaN and the infinities.
bool seven_float_digits(float value, uint32_t& digits, int& exponent)
{
    constexpr uint32_t kLowest = 1'000'000;
    constexpr uint32_t kBeyond = 10'000'000;
    constexpr int kMostScale = 17;  // 5^17 * 2^24 < 2^64
    static constexpr auto kPowersOf5 = [] {
        std::array<uint64_t, kMostScale + 1> powers{};
        powers[0] = 1;
        for (std::size_t k = 1; k < powers.size(); ++k) powers[k] = powers[k - 1] * 5;
        return powers;
    }();

    const auto bits = std::bit_cast<uint32_t>(value);
    const int biased = static_cast<int>(bits >> 23 & 0xFF);
    if (biased == 0 || biased == 0xFF) return false;  // zero, subnormal, Inf, NaN
    const uint64_t mantissa = (bits & 0x7FFFFF) | 0x800000;
    const int binary_exponent = biased - 150;  // |value| = mantissa * 2^binary_exponent
    // floor(log10 |value|), or one less.
    exponent = ((binary_exponent + 23) * 78913) >> 18;
    for (int attempt = 0; attempt < 2; ++attempt, ++exponent) {
        // |value| * 10^scale = mantissa * 5^scale / 2^shift, exactly.
        const int scale = kFloatDigits - 1 - exponent;
        if (scale < 0 || scale > kMostScale) return false;
        uint64_t scaled = mantissa * kPowersOf5[static_cast<std::size_t>(scale)];
        int shift = -(binary_exponent + scale);
        if (shift < 0) {
            scaled <<= -shift;  // the product stays below 10^8
            shift = 0;
        }
        if (shift > 63) return false;
        const uint64_t whole = scaled >> shift;
        if (whole >= kBeyond) continue;
        if (whole < kLowest) return false;
        auto rounded = static_cast<uint32_t>(whole);
        if (shift > 0) {
            const uint64_t rest = scaled - (whole << shift);
            const uint64_t half = uint64_t{1} << (shift - 1);
            if (rest > half || (rest == half && (rounded & 1) != 0)) ++rounded;
        }
        if (rounded == kBeyond) {
            rounded = kLowest;
            ++exponent;
        }
        digits = rounded;
        return true;
    }
    return false;
}

std::string with_sign_slot(std::string digits)
{
    if (digits.front() != '-') digits.insert(digits.begin(), ' ');
    return digits;
}

}  // namespace

char* write_plain_number(char* out, float value)
{
    uint32_t digits = 0;
    int exponent = 0;
    if (!seven_float_digits(value, digits, exponent))
        return write_plain_digits(out, value, kFloatDigits);
    std::array<char, kFloatDigits> text{};
    for (std::size_t i = text.size(); i-- > 0; digits /= 10)
        text[i] = static_cast<char>('0' + digits % 10);
    std::size_t count = text.size();
    while (count > 1 && text[count - 1] == '0') --count;
    return write_plain_form(out, std::signbit(value), std::string_view(text.data(), count),
                            exponent, kFloatDigits);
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
