// Number texts of arbitrary floats, doubles and integers, checked against
// the C library: the digits are the value correctly rounded to 7 (float) or
// 15 (double) significant digits, in the program's form (no zero before the
// point, no trailing zeros, exponent form outside 1e-3 .. 10^digits), and
// reading the text back gives that rounded value.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/number_text.h"

namespace {

void check(bool condition)
{
    if (!condition) std::abort();
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The value rounded to `digits` significant digits by the C library, and
// the decimal exponent of its first digit.
struct Rounded {
    double value;
    int exponent;
};

Rounded c_library_rounding(double value, int digits)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
    const char* e = std::strchr(text, 'e');
    return {std::strtod(text, nullptr), std::atoi(e + 1)};
}

// Digits, point and exponent as the program writes them; returns the number
// of significant digits, or -1 when the form is wrong.
int significant_digits_of_form(std::string_view text, bool exponent_form)
{
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    if (text.empty()) return -1;
    if (text == "0") return 1;

    std::string_view mantissa = text;
    if (exponent_form) {
        const std::size_t e = text.find('E');
        if (e == std::string_view::npos || e + 4 > text.size()) return -1;
        if (text[e + 1] != '+' && text[e + 1] != '-') return -1;
        for (char c : text.substr(e + 2))
            if (!is_digit(c)) return -1;
        // Two exponent digits at least, no needless leading zero beyond them.
        if (text.size() - (e + 2) > 2 && text[e + 2] == '0') return -1;
        mantissa = text.substr(0, e);
        // One leading digit 1-9, then an optional point and more digits.
        if (mantissa.front() < '1' || mantissa.front() > '9') return -1;
        if (mantissa.size() > 1 && (mantissa[1] != '.' || mantissa.size() == 2)) return -1;
    } else {
        if (mantissa.front() == '0') return -1;  // "0.5" or "012"
    }
    const std::size_t point = mantissa.find('.');
    if (point != std::string_view::npos) {
        if (point + 1 == mantissa.size() || mantissa.back() == '0') return -1;
        if (mantissa.find('.', point + 1) != std::string_view::npos) return -1;
    }
    std::string digits;
    for (char c : mantissa) {
        if (c == '.') continue;
        if (!is_digit(c)) return -1;
        digits += c;
    }
    // Leading zeros after the point do not count; trailing zeros of an
    // integer written in full are placeholders, not significant.
    const std::size_t first = digits.find_first_not_of('0');
    const std::size_t last = digits.find_last_not_of('0');
    return static_cast<int>(last - first + 1);
}

void check_plain(const std::string& text, double value, int digits)
{
    if (std::isnan(value)) return check(text == "NaN");
    if (std::isinf(value)) return check(text == (value < 0 ? "-Inf" : "Inf"));
    if (value == 0) return check(text == "0");

    const Rounded rounded = c_library_rounding(value, digits);
    const bool exponent_form = rounded.exponent < -3 || rounded.exponent >= digits;
    const int significant = significant_digits_of_form(text, exponent_form);
    check(significant >= 1 && significant <= digits);
    check((text.front() == '-') == (value < 0));
    check(std::strtod(text.c_str(), nullptr) == rounded.value);
    // The program's own reading of its text gives the same value.
    check(kurvo::leading_number(text) == rounded.value);
}

void check_sign_slot(const std::string& with_slot, const std::string& plain)
{
    if (plain.front() == '-') return check(with_slot == plain);
    check(with_slot == " " + plain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    unsigned char bytes[8 + 4 + 8] = {};
    std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
    double d;
    float f;
    long l;
    std::memcpy(&d, bytes, sizeof d);
    std::memcpy(&f, bytes + 8, sizeof f);
    std::memcpy(&l, bytes + 12, sizeof l);

    const std::string df = kurvo::plain_number(d);
    check_plain(df, d, 15);
    check_sign_slot(kurvo::number_text(d), df);

    const std::string ff = kurvo::plain_number(f);
    check_plain(ff, f, 7);
    check_sign_slot(kurvo::number_text(f), ff);

    check(kurvo::number_text(l) == (l < 0 ? "" : " ") + std::to_string(l));
    return 0;
}
