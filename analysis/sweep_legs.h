#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "analysis/curve_point.h"

namespace kurvo {

// A stretch of samples sweeping one way, from one turning point to the next.
struct Leg {
    std::size_t first = 0;
    std::size_t end = 0;  // one past the last; the turning sample starts the next leg too
    bool ascending = true;
};

// Splits a sweep at its turning points, found on the trend of the
// potential: a reversal counts when the potential, averaged enough to
// quiet its noise, comes back by more than 2 % of the whole span.
std::vector<Leg> sweep_legs(std::span<const CurvePoint> points);

// The samples of one leg with the potentials the sweep put out: the
// readings themselves, or, when their noise is large against the spacing
// of the samples, a straight line fitted to the readings around each one.
std::vector<CurvePoint> steadied(std::span<const CurvePoint> leg);

}  // namespace kurvo
