#pragma once

#include <string>

#include "analysis/series_analysis.h"

namespace kurvo {

// One SVG figure of two plots: the peak heights ipa and |ipc| against √v
// with their fitted lines, and ΔEp against the rate on a logarithmic axis,
// with the reversible separation and, where k0 was found, the separation
// Nicholson's curve gives for it.
std::string series_svg(const SeriesAnalysis& series, const SeriesSettings& settings,
                       bool amperes);

}  // namespace kurvo
