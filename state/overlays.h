#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kurvo {

// A saved run laid over the live one. It is drawn with the chart and never
// becomes part of the measurement: nothing of it is stored, saved, copied
// as data or kept in the run journal.
struct Overlay {
    std::string name;  // the file's name, for the legend
    double sweep_rate_v_per_s = 0.0;
    // Amperes per volt of its current column, when the file gives it.
    std::optional<double> current_range_a_per_v;
    // Its samples in the file's volts, in the order recorded.
    std::vector<float> x_v;
    std::vector<float> y_v;
};

// At most this many at once, each in its own colour of the trace palette.
inline constexpr std::size_t kMostOverlays = 8;

}  // namespace kurvo
