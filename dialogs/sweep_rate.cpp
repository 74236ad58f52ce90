/*
 * Converts between 16-bit sweep rate codes and volts per second, and writes a rate with just
 * enough decimals to survive being read back.
 */
#include "dialogs/sweep_rate.h"

#include <cmath>

#include "base/number_text.h"

namespace kurvo {
namespace {

// The most decimals a rate is shown with.
constexpr int kMostRateDecimals = 9;

}  // namespace

std::optional<RateScale> rate_scale(int16_t tick, double volts_per_code)
{
    if (tick <= 0 || !(volts_per_code > 0.0) || !std::isfinite(volts_per_code))
        return std::nullopt;
    return RateScale{tick, 1000.0 / tick * 1000.0, volts_per_code};
}

double volts_per_second(uint16_t rate_code, const RateScale& scale)
{
    return rate_code / kFullRateCode * scale.ticks_per_second * scale.volts_per_code;
}

double rate_limit(const RateScale& scale) { return scale.volts_per_code * scale.ticks_per_second; }

double rate_code_for(double rate, const RateScale& scale)
{
    return std::round(rate / scale.volts_per_code / 1000.0 / (1000.0 / scale.tick) *
                      kFullRateCode);
}

std::string rate_text(uint16_t rate_code, const RateScale& scale)
{
    const double rate = volts_per_second(rate_code, scale);
    std::string text;
    for (int decimals = 3; decimals <= kMostRateDecimals; ++decimals) {
        text = format_number(rate, "#0." + std::string(static_cast<std::size_t>(decimals), '0') +
                                       " V/s");
        // With a limit of 1 V/s, code 1 is about 0.0000153 V/s: three and four decimals read back
        // as code 0, while five give 0.00002, which rounds back to 1. If nine decimals still do
        // not match, the last text stands.
        if (rate_code_for(leading_number(text), scale) == rate_code) break;
    }
    return text;
}

}  // namespace kurvo
