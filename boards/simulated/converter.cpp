/*
 * Converts between volts and converter codes, holding both directions within the code range.
 */
#include "boards/simulated/converter.h"

#include <algorithm>
#include <cmath>

namespace kurvo {

int16_t Converter::code_of(double volts, int noise) const
{
    if (std::isnan(volts)) return zero_code();
    // 12 bits, ±5 V: 1 V is 409.6 steps, so 410 + 2048 = 2458.
    const double code = std::round(volts / volts_per_code()) + zero_code() + noise;
    return static_cast<int16_t>(std::clamp(code, 0.0, static_cast<double>(highest_code())));
}

double Converter::volts_of(int64_t code) const
{
    return static_cast<double>(std::clamp<int64_t>(code, 0, highest_code()) - zero_code()) *
           volts_per_code();
}

}  // namespace kurvo
