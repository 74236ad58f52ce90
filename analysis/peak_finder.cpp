#include "analysis/peak_finder.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "analysis/curve_fit.h"
#include "analysis/peak_top.h"
#include "analysis/wave_foot.h"

namespace kurvo {
namespace {

constexpr double kProminenceShare = 0.05;  // of the cycle's current span
// The top of a peak is fitted over its upper part: the upper tenth
// without noise, where a cubic follows it closely; more the noisier it is,
// up to the upper 30 %.
constexpr double kLeastTopShare = 0.1;
constexpr double kMostTopShare = 0.3;
constexpr double kTopShareForNoise = 10;  // per noise over the height
constexpr std::size_t kFewestLegSamples = 8;
constexpr std::size_t kFewestTopSamples = 4;  // for the cubic through the top
constexpr double kNoiseMultiple = 10;         // of the averaged noise, for a peak to count
// Noise below this share of the prominence a peak needs leaves the
// samples unaveraged.
constexpr double kQuietShare = 0.01;
// Samples further apart than this share of the peak's narrower half width
// at half height cannot place it.
constexpr double kResolvedShare = 0.5;
// A leg over this share of the cycle's potential span with too few samples
// for a peak has them too far apart.
// A jump of the potential, as from the standby to the beginning potential,
// makes a leg of two or three samples and says nothing about the spacing.
constexpr double kWholeLegShare = 0.25;
constexpr std::size_t kFewestSparseLegSamples = 4;

Trace oriented(std::span<const CurvePoint> leg, bool ascending)
{
    const double sign = ascending ? 1.0 : -1.0;
    Trace t;
    t.s.reserve(leg.size());
    t.y.reserve(leg.size());
    for (const CurvePoint& p : leg) {
        t.s.push_back(sign * (p.e - leg.front().e));
        t.y.push_back(sign * p.i);
    }
    return t;
}

// The local maxima of y that stand out from the curve on both sides by
// at least `prominence`: on each side, how far the curve falls before it
// climbs above the maximum again.
std::vector<std::size_t> prominent_maxima(const std::vector<double>& y, double prominence)
{
    std::vector<std::size_t> found;
    for (std::size_t p = 1; p + 1 < y.size(); ++p) {
        if (!(y[p] > y[p - 1] && y[p] >= y[p + 1])) continue;
        double low = y[p];
        for (std::size_t q = p + 1; q < y.size() && y[q] <= y[p]; ++q) low = std::min(low, y[q]);
        const double right = y[p] - low;
        low = y[p];
        for (std::size_t r = p; r > 0 && y[r - 1] <= y[p]; --r) low = std::min(low, y[r - 1]);
        const double left = y[p] - low;
        const double standing = std::min(left, right);
        if (standing > 0 && standing >= prominence) found.push_back(p);
    }
    return found;
}

// How far from the top at s_top the current above the baseline falls to
// half the height, walking one way from sample p; nothing when it does not
// within the leg.
std::optional<double> half_height_distance(const Trace& t, const TraceBaseline& base, std::size_t p,
                                           double s_top, double height, int step)
{
    const auto above = [&](std::size_t k) { return t.y[k] - base.at(t.s[k]) - height / 2; };
    for (std::size_t k = p; step > 0 ? k + 1 < t.s.size() : k > 0;) {
        const std::size_t next = step > 0 ? k + 1 : k - 1;
        if (above(next) <= 0) {
            const double share = above(k) / (above(k) - above(next));
            return std::abs(t.s[k] + share * (t.s[next] - t.s[k]) - s_top);
        }
        k = next;
    }
    return std::nullopt;
}

// A wave in the trace's terms.
struct Wave {
    double s = 0;
    double y = 0;
    double height = 0;
    double rise = 0;  // the half width of the rise at half height; 0 when unknown
    TraceBaseline baseline;
    std::optional<double> sparse_spacing;
};

std::optional<Wave> wave_at(const Trace& t, const std::vector<double>& smooth, std::size_t start,
                            std::size_t p, const TraceBaseline* before, const Decay* carried,
                            double noise)
{
    const auto base = wave_baseline(t, smooth, start, p, before, carried, noise);
    if (!base) return std::nullopt;
    const double rough_height = smooth[p] - base->at(t.s[p]);
    if (!(rough_height > 0)) return std::nullopt;

    const std::size_t n = t.s.size();
    const double top_share = std::clamp(kLeastTopShare + kTopShareForNoise * noise / rough_height,
                                        kLeastTopShare, kMostTopShare);
    const double threshold = smooth[p] - top_share * rough_height;
    std::size_t from = p, to = p;
    while (from > 0 && smooth[from - 1] >= threshold) --from;
    while (to + 1 < n && smooth[to + 1] >= threshold) ++to;
    // Sparse samples still give the cubic its four, the nearer ones first.
    while (to - from + 1 < kFewestTopSamples && (from > 0 || to + 1 < n)) {
        const bool left = from > 0 && (to + 1 >= n || t.y[from - 1] >= t.y[to + 1]);
        if (left)
            --from;
        else
            ++to;
    }
    Wave wave;
    std::tie(wave.s, wave.y) = peak_top(t, *base, from, to, p, noise);
    wave.height = wave.y - base->at(wave.s);
    wave.baseline = *base;

    const auto rise = half_height_distance(t, *base, p, wave.s, wave.height, -1);
    const auto fall = half_height_distance(t, *base, p, wave.s, wave.height, +1);
    wave.rise = rise.value_or(0.0);
    const double narrower = std::min(rise.value_or(INFINITY), fall.value_or(INFINITY));
    const double spacing = (t.s[to] - t.s[from]) / static_cast<double>(to - from);
    if (!(spacing <= kResolvedShare * narrower)) wave.sparse_spacing = spacing;
    return wave;
}

// How far the sweep went on beyond the turning sample between two legs
// before it came back: the turn lies where the straight line through the
// two samples before the turning one meets that through the two after it,
// the samples being taken at a steady pace.
double beyond_turning_sample(const std::vector<CurvePoint>& before,
                             const std::vector<CurvePoint>& after)
{
    const std::size_t n = before.size();
    if (n < 3 || after.size() < 3) return 0;
    const double sign = before[n - 2].e > before[n - 3].e ? 1.0 : -1.0;
    const auto e = [&](const CurvePoint& p) { return sign * p.e; };
    const double rising = e(before[n - 2]) - e(before[n - 3]);
    const double falling = e(after[2]) - e(after[1]);
    if (!(rising > 0) || !(falling < 0)) return 0;
    // Positions counted in samples from the turning one.
    const double at = (e(after[1]) - falling - e(before[n - 2]) - rising) / (rising - falling);
    const double turn = e(before[n - 2]) + rising * (std::clamp(at, -1.0, 1.0) + 1);
    return std::max(0.0, turn - e(before[n - 1]));
}

}  // namespace

double Baseline::at(double e) const
{
    const double line = foot_i + slope * (e - foot_e);
    if (decay == 0) return line;
    const auto falling = [&](double x) { return decay / std::sqrt(std::abs(x - decay_origin_e)); };
    return line + falling(e) - falling(foot_e);
}

LegPeaks find_peaks(std::span<const CurvePoint> leg, bool ascending, double prominence,
                    const std::optional<Leftover>& before)
{
    LegPeaks result;
    const std::size_t n = leg.size();
    if (n < kFewestLegSamples) return result;
    const double sign = ascending ? 1.0 : -1.0;
    const Trace t = oriented(leg, ascending);
    const double noise = noise_level(t.y);
    std::optional<Decay> carried;
    if (before) carried = Decay{sign * before->decay, -before->to_origin_v};
    // An average over neighbours keeps noise from picking the top, and
    // would flatten the peak of a sparse curve without noise.
    const std::size_t width = std::max<std::size_t>(noise > kQuietShare * prominence, n / 200);
    const std::vector<double> smooth = moving_average(t.y, width);
    // Wiggles of the averaged noise must not pass for a peak.
    const double averaged_noise = noise / std::sqrt(static_cast<double>(2 * width + 1));
    const std::vector<std::size_t> tops =
        prominent_maxima(smooth, std::max(prominence, kNoiseMultiple * averaged_noise));

    // Each wave's baseline comes from its own foot, after the wave before.
    std::vector<Wave> waves;
    for (std::size_t k = 0; k < tops.size(); ++k) {
        const std::size_t start = waves.empty() ? 0 : tops[k - 1];
        const TraceBaseline* wave_before = waves.empty() ? nullptr : &waves.back().baseline;
        if (auto wave = wave_at(t, smooth, start, tops[k], wave_before,
                                carried ? &*carried : nullptr, noise))
            waves.push_back(*wave);
    }
    if (waves.empty()) return result;
    const Wave& last = waves.back();
    if (const auto left =
            what_is_left(t, waves.front().baseline, last.s, last.height, last.rise, noise))
        result.leftover = Leftover{sign * left->size, t.s.back() - left->origin};
    const auto main =
        std::max_element(waves.begin(), waves.end(),
                         [](const Wave& a, const Wave& b) { return a.height < b.height; });
    result.other_waves = static_cast<int>(waves.size()) - 1;
    if (main->sparse_spacing) {
        result.sparse_spacing_v = main->sparse_spacing;
        return result;
    }
    const double e0 = leg.front().e;
    const auto potential = [&](double s) { return e0 + sign * s; };
    const TraceBaseline& base = main->baseline;
    Peak peak;
    peak.potential_v = potential(main->s);
    peak.current = sign * main->y;
    peak.height = sign * main->height;
    peak.baseline.foot_e = potential(base.line.x);
    peak.baseline.foot_i = sign * base.at(base.line.x);
    peak.baseline.slope = base.line.slope;
    peak.baseline.decay = sign * base.decay;
    peak.baseline.decay_origin_e = potential(base.origin);
    result.main = peak;
    return result;
}

std::optional<double> CycleAnalysis::separation_v() const
{
    if (!anodic || !cathodic) return std::nullopt;
    return anodic->potential_v - cathodic->potential_v;
}

std::optional<double> CycleAnalysis::half_wave_potential_v() const
{
    if (!anodic || !cathodic) return std::nullopt;
    return (anodic->potential_v + cathodic->potential_v) / 2;
}

std::optional<double> CycleAnalysis::current_ratio() const
{
    if (!anodic || !cathodic) return std::nullopt;
    const double forward = std::abs(ascending_first ? anodic->height : cathodic->height);
    const double reverse = std::abs(ascending_first ? cathodic->height : anodic->height);
    if (!(forward > 0)) return std::nullopt;
    return reverse / forward;
}

CycleAnalysis analyse_cycle(std::span<const CurvePoint> points, bool ascending_first)
{
    CycleAnalysis result;
    result.ascending_first = ascending_first;
    if (points.empty()) return result;
    const auto [low, high] = std::minmax_element(
        points.begin(), points.end(), [](const auto& a, const auto& b) { return a.i < b.i; });
    const double prominence = kProminenceShare * (high->i - low->i);
    const auto [left, right] = std::minmax_element(
        points.begin(), points.end(), [](const auto& a, const auto& b) { return a.e < b.e; });
    std::optional<Leftover> leftover;
    std::vector<CurvePoint> before;
    for (const Leg& leg : sweep_legs(points)) {
        std::vector<CurvePoint> samples = steadied(points.subspan(leg.first, leg.end - leg.first));
        // The sweep went on to its turn and came back to the turning sample.
        if (leftover) leftover->to_origin_v += 2 * beyond_turning_sample(before, samples);
        LegPeaks found = find_peaks(samples, leg.ascending, prominence, leftover);
        leftover = found.leftover;
        const double span = std::abs(samples.back().e - samples.front().e);
        if (samples.size() >= kFewestSparseLegSamples && samples.size() < kFewestLegSamples &&
            span > kWholeLegShare * (right->e - left->e))
            found.sparse_spacing_v = span / static_cast<double>(samples.size() - 1);
        std::optional<double>& sparse =
            leg.ascending ? result.anodic_sparse_v : result.cathodic_sparse_v;
        if (found.sparse_spacing_v)
            sparse = std::max(sparse.value_or(0.0), *found.sparse_spacing_v);
        std::optional<Peak>& slot = leg.ascending ? result.anodic : result.cathodic;
        if (found.main && (!slot || std::abs(found.main->height) > std::abs(slot->height))) {
            slot = found.main;
            (leg.ascending ? result.other_anodic_waves : result.other_cathodic_waves) =
                found.other_waves;
        }
        before = std::move(samples);
    }
    // Samples too far apart to place one peak say nothing of a peak missed
    // the other way.
    if (!result.anodic && !result.anodic_sparse_v)
        result.anodic_sparse_v = result.cathodic_sparse_v;
    if (!result.cathodic && !result.cathodic_sparse_v)
        result.cathodic_sparse_v = result.anodic_sparse_v;
    // A wave the samples cannot place leaves its direction without numbers.
    if (result.anodic_sparse_v) {
        result.anodic.reset();
        result.other_anodic_waves = 0;
    }
    if (result.cathodic_sparse_v) {
        result.cathodic.reset();
        result.other_cathodic_waves = 0;
    }
    return result;
}

}  // namespace kurvo
