#pragma once

#include <optional>
#include <span>
#include <vector>

#include "analysis/curve_point.h"
#include "analysis/sweep_legs.h"

namespace kurvo {

// What the current under a peak would have been without its wave: a
// straight line through the foot of the wave, with the slope of the
// current there; for a wave that follows another on the same leg, plus the
// decaying current of that one, which falls off as 1/√ of the distance
// from decay_origin_e, the way a wave limited by diffusion does.
struct Baseline {
    double foot_e = 0;
    double foot_i = 0;
    double slope = 0;  // current per volt
    double decay = 0;  // current · √V; 0 for a straight baseline
    double decay_origin_e = 0;
    double at(double e) const;
};

struct Peak {
    double potential_v = 0;
    double current = 0;  // the measured current at the peak
    // Current above the baseline at the peak potential: positive for an
    // anodic peak, negative for a cathodic one.
    double height = 0;
    Baseline baseline;
};

// What the waves of a leg leave at its end, falling off under the next leg
// as the current of a wave limited by diffusion does: decay / √ of the
// distance swept since a point to_origin_v before the end, in the current's
// own sign.
struct Leftover {
    double decay = 0;
    double to_origin_v = 0;
};

// What one leg, or the legs of one direction, show.
struct LegPeaks {
    // The wave standing highest above its own baseline.
    std::optional<Peak> main;
    // Waves besides it on the same leg.
    int other_waves = 0;
    // The spacing of the samples at a wave they lie too far apart to place;
    // there is no main peak then.
    std::optional<double> sparse_spacing_v;
    // What its waves leave to the next leg.
    std::optional<Leftover> leftover;
};

// The waves of one leg: on a rising leg peaks of the current, on a falling
// one troughs, that stand out from the curve on both sides by at least
// `prominence`. `before` is what the leg before left, beginning at the
// first sample of this one.
LegPeaks find_peaks(std::span<const CurvePoint> leg, bool ascending, double prominence,
                    const std::optional<Leftover>& before = std::nullopt);

struct CycleAnalysis {
    std::optional<Peak> anodic;
    std::optional<Peak> cathodic;
    bool ascending_first = true;
    // Waves besides the reported peak on its leg.
    int other_anodic_waves = 0;
    int other_cathodic_waves = 0;
    // The spacing of the samples at a wave they lie too far apart to
    // place; no peak is reported in that direction then.
    std::optional<double> anodic_sparse_v;
    std::optional<double> cathodic_sparse_v;

    // Epa − Epc.
    std::optional<double> separation_v() const;
    // (Epa + Epc) / 2.
    std::optional<double> half_wave_potential_v() const;
    // Height of the reverse peak over that of the forward one: ipc/ipa when
    // the sweep rises first, ipa/ipc when it falls first.
    std::optional<double> current_ratio() const;
};

// Anodic peak from the rising legs, cathodic peak from the falling ones.
CycleAnalysis analyse_cycle(std::span<const CurvePoint> points, bool ascending_first);

}  // namespace kurvo
