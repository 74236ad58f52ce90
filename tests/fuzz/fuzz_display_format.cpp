// Display formats of arbitrary doubles, checked against an exact reference:
// the C library writes the value's full binary expansion, which is rounded
// half away from zero here by hand. The program's own patterns are checked
// digit for digit; any other pattern from the input must not crash and must
// keep the literal text before its number.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/number_text.h"

namespace {

void check(bool condition)
{
    if (!condition) std::abort();
}

struct KnownPattern {
    const char* pattern;
    const char* prefix;
    const char* suffix;
    std::size_t min_integer_digits;
    std::size_t decimals;
    bool percent;
};

// Every pattern the program formats with.
constexpr KnownPattern kPatterns[] = {
    {" #0.000", " ", "", 1, 3, false},   {"#0.000 V", "", " V", 1, 3, false},
    {"#0.000 V/s", "", " V/s", 1, 3, false}, {"#0 回", "", " 回", 1, 0, false},
    {"#0.0%", "", "%", 1, 1, true},      {"##0%", "", "%", 1, 0, true},
    {"####", "", "", 0, 0, false},       {"#0", "", "", 1, 0, false},
};

// |value| rounded half away from zero to `decimals`, as integer and fraction
// digits, from the exact expansion (1100 decimals hold any double exactly).
std::string exact_rounded(double magnitude, std::size_t decimals)
{
    std::vector<char> text(1500);
    std::snprintf(text.data(), text.size(), "%.1100f", magnitude);
    std::string digits(text.data());
    const std::size_t point = digits.find('.');
    std::string kept = digits.substr(0, point + 1 + decimals);
    const bool round_up = digits[point + 1 + decimals] >= '5';
    if (decimals == 0) kept.pop_back();  // the point
    if (round_up) {
        std::size_t i = kept.size();
        while (i-- > 0) {
            if (kept[i] == '.') continue;
            if (kept[i] != '9') {
                ++kept[i];
                break;
            }
            kept[i] = '0';
            if (i == 0) kept.insert(kept.begin(), '1');
        }
    }
    return kept;
}

std::string reference(double value, const KnownPattern& p)
{
    const double x = p.percent ? value * 100 : value;
    std::string number;
    if (std::isnan(x)) {
        number = "NaN";
    } else if (std::isinf(x)) {
        number = x < 0 ? "-Inf" : "Inf";
    } else {
        const std::string digits = exact_rounded(std::fabs(x), p.decimals);
        const std::size_t point = digits.find('.');
        std::string integer = digits.substr(0, point);
        integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
        if (integer.size() < p.min_integer_digits)
            integer.insert(0, p.min_integer_digits - integer.size(), '0');
        const std::string fraction = point == std::string::npos ? "" : digits.substr(point + 1);
        // A negative value keeps its sign, also when it rounds to zero, as
        // long as the pattern shows a digit at all.
        const bool shows_digits = !integer.empty() || !fraction.empty();
        number = (x < 0 && shows_digits ? "-" : "") + integer +
                 (fraction.empty() ? "" : "." + fraction);
    }
    return p.prefix + number + p.suffix;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < sizeof(double)) return 0;
    double value;
    std::memcpy(&value, data, sizeof value);

    for (const KnownPattern& p : kPatterns)
        check(kurvo::format_number(value, p.pattern) == reference(value, p));

    // The rest of the input is a pattern of its own.
    const std::string_view pattern(reinterpret_cast<const char*>(data) + sizeof value,
                                   size - sizeof value);
    const std::string out = kurvo::format_number(value, pattern);
    const std::size_t literal = pattern.find_first_of("#0");
    if (literal != std::string_view::npos && pattern.substr(0, literal).find('.') ==
                                                 std::string_view::npos)
        check(out.compare(0, literal, pattern.substr(0, literal)) == 0);
    return 0;
}
