#pragma once

#include <optional>
#include <span>
#include <vector>

namespace kurvo {

// One sample of a voltammogram: electrode potential and current in any
// unit (the file's volts, or amperes).
struct CurvePoint {
    double e = 0;
    double i = 0;
};

// Straight line through the foot of a wave with the slope of the current
// there, extended under the peak.
struct Baseline {
    double foot_e = 0;
    double foot_i = 0;
    double slope = 0;  // current per volt
    double at(double e) const { return foot_i + slope * (e - foot_e); }
};

struct Peak {
    double potential_v = 0;
    double current = 0;  // the measured current at the peak
    // Current above the baseline at the peak potential: positive for an
    // anodic peak, negative for a cathodic one.
    double height = 0;
    Baseline baseline;
};

// A stretch of samples sweeping one way, from one turning point to the next.
struct Leg {
    std::size_t first = 0;
    std::size_t end = 0;  // one past the last; the turning sample starts the next leg too
    bool ascending = true;
};

// Splits a sweep at its turning points. Reversals smaller than 2 % of the
// whole potential span count as noise.
std::vector<Leg> sweep_legs(std::span<const CurvePoint> points);

// The clearest peak of one leg: on a rising leg the highest current, on a
// falling one the lowest, that stands out from the curve on both sides by
// at least `prominence`. Nothing when there is none, or no foot before it.
std::optional<Peak> find_peak(std::span<const CurvePoint> leg, bool ascending, double prominence);

struct CycleAnalysis {
    std::optional<Peak> anodic;
    std::optional<Peak> cathodic;
    bool ascending_first = true;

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
