/*
 * Turns a current range into text with a fitting unit and reads typed text back into amperes per
 * volt. Both directions work on plain A/V values; the unit is chosen only for showing. Typed
 * values pass the same bounds check that callers can use for ranges from elsewhere.
 */
#include "base/current_unit.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace kurvo {
namespace {

struct Prefix {
    std::string_view letter;  // as typed
    double factor;
};

// Longest spellings first where one begins another.
constexpr std::array<Prefix, 7> kTypedPrefixes = {{
    {"f", 1e-15}, {"p", 1e-12}, {"n", 1e-9}, {"u", 1e-6},
    {"\u00B5", 1e-6},  // micro sign
    {"\u03BC", 1e-6},  // Greek mu, as code page 932 and input methods give it
    {"m", 1e-3},
}};

// Must stay in ascending order, because the search for a unit keeps the last one that fits.
constexpr std::array<CurrentUnit, 6> kUnits = {{
    {1e-15, "fA"}, {1e-12, "pA"}, {1e-9, "nA"}, {1e-6, "\u00B5A"}, {1e-3, "mA"}, {1.0, "A"},
}};

void skip_blanks(std::string_view& text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
}

bool take(std::string_view& text, std::string_view what)
{
    // On a mismatch the text stays untouched, so spellings can be tried one after another.
    if (!text.starts_with(what)) return false;
    text.remove_prefix(what.size());
    return true;
}

}  // namespace

std::optional<double> usable_current_range(double amperes_per_volt)
{
    // Compared so that NaN falls outside.
    if (!(amperes_per_volt >= kSmallestCurrentRange && amperes_per_volt <= kLargestCurrentRange))
        return std::nullopt;
    return amperes_per_volt;
}

CurrentUnit current_unit_for_range(double amperes_per_volt)
{
    // A little below 1 still counts as 1, so that 1 µA/V, which a float
    // holds as 0.99999997 µA/V, is shown in µA.
    CurrentUnit chosen = kUnits.front();
    // 1e-4 A/V passes fA to µA but not mA, so µA is kept; a range below the first unit stays in
    // fA.
    for (const CurrentUnit& unit : kUnits)
        if (amperes_per_volt >= unit.amperes * (1 - 1e-6)) chosen = unit;
    return chosen;
}

int decimals_for_step(double step)
{
    if (!(step > 0) || !std::isfinite(step)) return 0;
    // A step of 0.05 gives 1.3, hence 2 decimals. The small subtraction keeps rounding noise in
    // the logarithm of 0.001 from turning 3 into 4.
    const double decimals = std::ceil(-std::log10(step) - 1e-9);
    return static_cast<int>(std::clamp(decimals, 0.0, 6.0));
}

std::optional<double> parse_current_range(std::string_view text)
{
    skip_blanks(text);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // from_chars accepts a minus sign but no plus sign.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end == text.data()) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    skip_blanks(text);

    double factor = 1.0;
    for (const Prefix& prefix : kTypedPrefixes) {
        if (take(text, prefix.letter)) {
            factor = prefix.factor;
            break;
        }
    }
    const bool amperes = take(text, "A");
    if (amperes) take(text, "/V");
    // Leftover text refuses the whole entry: "5 mV" stops at "V", while "100 µA/V" is used up and
    // gives 1e-4.
    if (!text.empty()) return std::nullopt;
    return usable_current_range(value * factor);
}

std::string current_range_text(double amperes_per_volt)
{
    const CurrentUnit unit = current_unit_for_range(amperes_per_volt);
    std::array<char, 32> number{};
    // Six significant digits hide float noise, so 0.99999997 is shown as 1.
    std::snprintf(number.data(), number.size(), "%.6g", amperes_per_volt / unit.amperes);
    return std::string(number.data()) + " " + std::string(unit.name) + "/V";
}

}  // namespace kurvo
