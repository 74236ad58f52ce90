#pragma once

// The top of a peak, fitted to the samples around its highest one.

#include <cstddef>
#include <utility>

#include "analysis/wave_foot.h"

namespace kurvo {

// The top of the peak whose highest sample is `at`: the current above the
// baseline is fitted with the exponential of a cubic over samples
// [from, to] (exact for a Gaussian peak, and close for a sweep's peak,
// which falls off more slowly than it rises), and the highest current
// searched on a fine grid between them, less what noise of this standard
// deviation raises it by on average; the highest sample when the top lies
// at the edge of the samples or the fit fails. The position and the
// current there.
std::pair<double, double> peak_top(const Trace& t, const TraceBaseline& base, std::size_t from,
                                   std::size_t to, std::size_t at, double noise);

}  // namespace kurvo
