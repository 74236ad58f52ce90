#pragma once

#include <cstdint>

namespace kurvo {

// The board's bipolar AD/DA converter: 2^bits codes spanning -range .. +range,
// the code of 0 V in the middle. Inputs and outputs share it.
struct Converter {
    int bits = 12;
    int range_mv = 5000;

    constexpr int16_t extent() const { return static_cast<int16_t>(1 << bits); }
    constexpr int16_t zero_code() const { return static_cast<int16_t>(1 << (bits - 1)); }
    constexpr int16_t highest_code() const { return static_cast<int16_t>((1 << bits) - 1); }
    // Full span in millivolts, as the driver reports it.
    constexpr int16_t maximum() const { return static_cast<int16_t>(2 * range_mv); }
    // One division: the span over a power of two rounds as the span alone.
    constexpr double volts_per_code() const { return maximum() / (1000.0 * extent()); }

    // Volts to a code, clamped to the converter; NaN reads 0 V.
    int16_t code_of(double volts, int noise) const;
    // A code to volts; codes beyond the converter read as its ends.
    double volts_of(int64_t code) const;
};

}  // namespace kurvo
