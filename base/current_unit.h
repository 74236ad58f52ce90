#pragma once

#include <optional>
#include <string>
#include <string_view>

// Currents as a chemist reads them: an instrument's current range (amperes
// per volt of its output) and the unit, an SI prefix of the ampere, in which
// the currents on that range are shown.

namespace kurvo {

// Ranges outside these bounds are no instrument's: a driver or a settings
// file that gives one is taken as giving none.
inline constexpr double kSmallestCurrentRange = 1e-15;  // A/V
inline constexpr double kLargestCurrentRange = 1e3;     // A/V

// A positive range within the bounds, or nothing.
std::optional<double> usable_current_range(double amperes_per_volt);

struct CurrentUnit {
    double amperes = 1.0;   // one unit in amperes
    std::string_view name;  // "fA", "pA", "nA", "µA", "mA" or "A" (UTF-8)
};

// The unit for a range: the one in which the range's span, one volt of
// output, is at least 1 and below 1000 (100 µA/V: µA; 2 mA/V: mA).
CurrentUnit current_unit_for_range(double amperes_per_volt);

// Decimals enough to show a change of `step` (in the shown unit), 0 to 6.
int decimals_for_step(double step);

// A range as an operator types it: a number, then optionally an SI prefix
// (f, p, n, u, µ, μ, m) with or without "A", and "/V" after an "A"; blanks
// between number and unit are allowed. "1e-4", "100uA", "100 µA/V", "0.1mA"
// and "100n" all read. Nothing when the text is not such a range or its
// value lies outside the bounds.
std::optional<double> parse_current_range(std::string_view text);

// The range in its unit, for the operator: "100 µA/V", "2.5 mA/V".
std::string current_range_text(double amperes_per_volt);

}  // namespace kurvo
