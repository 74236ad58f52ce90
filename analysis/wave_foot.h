#pragma once

// The baseline under a wave, taken at the foot of the wave: the part of the
// peak analysis that decides what the current would have been without it.

#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "analysis/curve_fit.h"

namespace kurvo {

// A leg seen in the direction of its sweep: s grows from 0 along the leg,
// y is the current with the sign that makes the leg's peaks positive.
struct Trace {
    std::vector<double> s;
    std::vector<double> y;
};

// A baseline in a trace's terms: a straight line, plus for a wave that
// follows another on the leg the decaying current of the one before, which
// falls off as decay / √(s − origin) the way a wave limited by diffusion
// does.
struct TraceBaseline {
    Line line;
    double decay = 0;
    double origin = 0;

    double at(double s) const
    {
        return line.at(s) + (decay != 0 ? decay / std::sqrt(std::max(s - origin, 1e-12)) : 0.0);
    }
    double slope_at(double s) const
    {
        const double d = std::max(s - origin, 1e-12);
        return line.slope - (decay != 0 ? decay / (2 * d * std::sqrt(d)) : 0.0);
    }
};

// A current falling off as size / √(s − origin), the way the current of a
// wave limited by diffusion does.
struct Decay {
    double size = 0;
    double origin = 0;
    double at(double s) const { return size / std::sqrt(std::max(s - origin, 1e-12)); }
};

// The baseline of the wave whose top is sample p, from its foot between
// `start` and the steepest point of its rise. For the first wave of a leg
// (`before` empty) `start` is the start of the leg, and the baseline is the
// tangent where the curve is flattest; where the waves of the leg before
// leave a decaying current (`carried`), the tangent is taken to the curve
// without it, and the decay goes on under the wave. For a later wave
// `start` is the top of the wave before, whose baseline `before` is, and
// the decaying current of that wave is carried on under this one. `smooth`
// is the trace's current averaged over a few samples, `noise` the standard
// deviation of its noise. Nothing when the stretch is too short for a foot.
std::optional<TraceBaseline> wave_baseline(const Trace& t, const std::vector<double>& smooth,
                                           std::size_t start, std::size_t p,
                                           const TraceBaseline* before, const Decay* carried,
                                           double noise);

// What the waves of a leg leave above the baseline `base` of its first
// wave, after the last of them (its top at top_s, its height and the half
// width of its rise given): a current falling off as diffusion has it,
// fitted over the rest of the leg. Nothing when the rest is too short or
// the current left does not fall off that way; `noise` is the standard
// deviation of the trace's noise.
std::optional<Decay> what_is_left(const Trace& t, const TraceBaseline& base, double top_s,
                                  double height, double rise, double noise);

}  // namespace kurvo
