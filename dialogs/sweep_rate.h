#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kurvo {

// A driver's sweep rate code is a fraction of one output code per driver
// tick, 65535 being one whole code. These turn it into volts per second and
// back for a driver tick and a converter scale.
constexpr double kFullRateCode = 65535.0;

struct RateScale {
    int16_t tick = 0;  // microseconds
    double ticks_per_second = 0.0;
    double volts_per_code = 0.0;
};

// The scale, when both the tick and volts per output code are usable; a
// driver that reports no tick (or no scale) leaves every rate undefined.
std::optional<RateScale> rate_scale(int16_t tick, double volts_per_code);

double volts_per_second(uint16_t rate_code, const RateScale& scale);

// The fastest sweep: one output code per driver tick.
double rate_limit(const RateScale& scale);

// The rate code for a rate, rounded to a whole code but not limited to the
// 16 bits of one: a caller refuses what exceeds rate_limit.
double rate_code_for(double rate, const RateScale& scale);

// "#0.000 V/s", with more decimals when three would read back as another
// rate code: a slow rate confirmed again must stay the rate it was.
std::string rate_text(uint16_t rate_code, const RateScale& scale);

}  // namespace kurvo
