#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "base/number_text.h"

namespace kurvo {
namespace {

// More decimals than any pattern of the program asks for; a double has no
// meaningful digits beyond them.
constexpr std::size_t kMostDecimals = 100;

bool is_placeholder(char c) { return c == '#' || c == '0'; }

// A pattern is literal text around one number section made of "#", "0" and
// at most one ".".
struct Pattern {
    std::string_view prefix;
    std::string_view suffix;
    std::size_t min_integer_digits = 0;
    std::size_t min_decimals = 0;
    std::size_t decimals = 0;
    bool percent = false;
    bool has_number = false;
};

Pattern parse_pattern(std::string_view pattern)
{
    Pattern p;
    p.percent = pattern.find('%') != std::string_view::npos;

    std::size_t start = 0;
    while (start < pattern.size() && !is_placeholder(pattern[start]) &&
           !(pattern[start] == '.' && start + 1 < pattern.size() &&
             is_placeholder(pattern[start + 1])))
        ++start;
    p.prefix = pattern.substr(0, start);
    p.has_number = start < pattern.size();

    std::size_t at = start;
    bool in_decimals = false;
    bool zero_seen = false;
    for (; at < pattern.size(); ++at) {
        const char c = pattern[at];
        if (c == '.' && !in_decimals) {
            in_decimals = true;
        } else if (!is_placeholder(c)) {
            break;
        } else if (in_decimals) {
            ++p.decimals;
            if (c == '0') p.min_decimals = p.decimals;
        } else {
            zero_seen = zero_seen || c == '0';
            if (zero_seen) ++p.min_integer_digits;
        }
    }
    p.suffix = pattern.substr(at);
    return p;
}

// Fixed-point digits of a non-negative finite value, rounded half away from
// zero to the given decimals. to_chars rounds the exact binary value
// correctly but breaks exact ties towards even; a double lies exactly
// half-way at d decimals only when value * 2^(d+1) is an odd integer, and
// then its d+1 decimals are exact and end in 5, so the tie is rounded up by
// hand.
std::string rounded_digits(double magnitude, std::size_t decimals)
{
    // On the stack: the read-outs are formatted on every recording tick,
    // which must not allocate. The largest double needs 309 integer digits.
    const int d = static_cast<int>(std::min<std::size_t>(decimals, kMostDecimals));
    std::array<char, 309 + 2 + kMostDecimals + 1> buffer;
    char* const first = buffer.data();
    char* const last = buffer.data() + buffer.size();

    const double scaled = std::ldexp(magnitude, d + 1);
    if (!(std::isfinite(scaled) && std::fmod(scaled, 2.0) == 1.0)) {
        const auto result = std::to_chars(first, last, magnitude, std::chars_format::fixed, d);
        return std::string(first, result.ptr);
    }

    const auto result = std::to_chars(first, last, magnitude, std::chars_format::fixed, d + 1);
    char* end = result.ptr - 1;  // drop the final 5
    if (end[-1] == '.') --end;
    for (char* c = end; c-- != first;) {
        if (*c == '.') continue;
        if (*c != '9') {
            ++*c;
            return std::string(first, end);
        }
        *c = '0';
    }
    std::string carried(first, end);
    carried.insert(carried.begin(), '1');
    return carried;
}

// The number section: sign, integer digits, point and decimals.
std::string number_section(double value, const Pattern& p)
{
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";

    const std::string digits = rounded_digits(std::fabs(value), p.decimals);
    const std::size_t point = digits.find('.');
    std::string integer = digits.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : digits.substr(point + 1);

    const std::size_t nonzero = integer.find_first_not_of('0');
    integer.erase(0, nonzero == std::string::npos ? integer.size() : nonzero);
    if (integer.size() < p.min_integer_digits)
        integer.insert(0, p.min_integer_digits - integer.size(), '0');
    while (fraction.size() > p.min_decimals && fraction.back() == '0') fraction.pop_back();

    // A negative value keeps its minus sign also when it rounds to zero
    // (-0.0004 V reads -0.000 V): the read-out then tells that the potential
    // lies just below zero. Nothing reads these texts back. A pattern that
    // shows no digit at all ("####" of -0.4) shows no sign either.
    const bool shows_digits = !integer.empty() || !fraction.empty();
    std::string out = value < 0 && shows_digits ? "-" : "";
    out += integer;
    if (!fraction.empty()) {
        out += '.';
        out += fraction;
    }
    return out;
}

}  // namespace

std::string format_number(double value, std::string_view pattern)
{
    const Pattern p = parse_pattern(pattern);
    std::string out(p.prefix);
    if (p.has_number) out += number_section(p.percent ? value * 100 : value, p);
    out += p.suffix;
    return out;
}

}  // namespace kurvo
