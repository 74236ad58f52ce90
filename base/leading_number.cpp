#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "base/number_text.h"

namespace kurvo {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t skip_digits(std::string_view text, std::size_t at)
{
    while (at < text.size() && is_digit(text[at])) ++at;
    return at;
}

// Decimal exponent of the first significant digit of a number whose text
// from_chars found out of range: overflow when it is not negative,
// underflow otherwise. Exponent digits are summed with saturation, so any
// length of text is safe.
bool overflows(std::string_view mantissa, std::string_view exponent)
{
    int64_t leading = 0;
    const std::size_t point = mantissa.find('.');
    const std::string_view integer = mantissa.substr(0, point);
    const std::size_t first = integer.find_first_not_of('0');
    if (first != std::string_view::npos) {
        leading = static_cast<int64_t>(integer.size() - first) - 1;
    } else if (point != std::string_view::npos) {
        const std::size_t nonzero = mantissa.find_first_not_of('0', point + 1);
        if (nonzero == std::string_view::npos) return false;
        leading = -static_cast<int64_t>(nonzero - point);
    }

    constexpr int64_t kLimit = int64_t{1} << 40;
    bool negative = false;
    if (!exponent.empty() && (exponent.front() == '+' || exponent.front() == '-')) {
        negative = exponent.front() == '-';
        exponent.remove_prefix(1);
    }
    int64_t value = 0;
    for (char c : exponent) {
        value = value * 10 + (c - '0');
        if (value > kLimit) value = kLimit;
    }
    return leading + (negative ? -value : value) >= 0;
}

// The number at the start of text, or nothing when the text holds none.
std::optional<double> read_leading(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;

    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }

    const std::size_t mantissa_start = at;
    const std::size_t integer_end = skip_digits(text, at);
    bool has_digits = integer_end > mantissa_start;
    std::size_t mantissa_end = integer_end;
    if (integer_end < text.size() && text[integer_end] == '.') {
        const std::size_t fraction_end = skip_digits(text, integer_end + 1);
        if (has_digits || fraction_end > integer_end + 1) {
            mantissa_end = fraction_end;
            has_digits = true;
        }
    }
    if (!has_digits) return std::nullopt;

    // An exponent counts only with at least one digit: "1e" reads as 1.
    std::size_t number_end = mantissa_end;
    std::size_t exponent_start = mantissa_end;
    if (mantissa_end < text.size() && (text[mantissa_end] == 'e' || text[mantissa_end] == 'E')) {
        std::size_t sign_end = mantissa_end + 1;
        if (sign_end < text.size() && (text[sign_end] == '+' || text[sign_end] == '-')) ++sign_end;
        const std::size_t exponent_end = skip_digits(text, sign_end);
        if (exponent_end > sign_end) {
            exponent_start = mantissa_end + 1;
            number_end = exponent_end;
        }
    }

    // from_chars reads the same under every locale; the sign was taken above
    // because it does not accept "+".
    const std::string_view number = text.substr(mantissa_start, number_end - mantissa_start);
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        const std::string_view mantissa =
            text.substr(mantissa_start, mantissa_end - mantissa_start);
        const std::string_view exponent =
            exponent_start < number_end ? text.substr(exponent_start, number_end - exponent_start)
                                        : std::string_view{};
        value = overflows(mantissa, exponent) ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

// Full-width forms of the printable ASCII characters (U+FF01 to U+FF5E),
// the ideographic space and the minus sign as their ASCII forms: what an
// input method gives for digits, signs, points and blanks.
std::string ascii_forms(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = [&](std::size_t i) {
            return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
        };
        if (byte(0) == 0xEF && (byte(1) == 0xBC || byte(1) == 0xBD) && byte(2) >= 0x80 &&
            byte(2) <= 0xBF) {
            const unsigned code = 0xF000u + ((byte(1) & 0x3Fu) << 6) + (byte(2) & 0x3Fu);
            if (code >= 0xFF01 && code <= 0xFF5E) {
                out += static_cast<char>(code - 0xFF01 + 0x21);
                at += 3;
                continue;
            }
        }
        if (byte(0) == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80) {  // U+3000
            out += ' ';
            at += 3;
            continue;
        }
        if (byte(0) == 0xE2 && byte(1) == 0x88 && byte(2) == 0x92) {  // U+2212
            out += '-';
            at += 3;
            continue;
        }
        out += text[at++];
    }
    return out;
}

}  // namespace

double leading_number(std::string_view text) { return read_leading(text).value_or(0.0); }

std::optional<double> typed_number(std::string_view text) { return read_leading(ascii_forms(text)); }

}  // namespace kurvo
