#include "analysis/peak_finder.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kurvo {
namespace {

constexpr double kTurnShare = 0.02;        // of the potential span
constexpr double kProminenceShare = 0.05;  // of the cycle's current span
constexpr double kTopShare = 0.3;          // of the peak height, for the vertex fit
constexpr double kBaselineSlack = 0.05;    // of the peak height, below the lowest current before it
constexpr std::size_t kFewestLegSamples = 12;
constexpr std::size_t kFewestSideSamples = 3;  // on each side of the top, for the vertex fit
constexpr double kNoiseMultiple = 10;          // of the averaged noise, for a peak to count

// A leg seen in the direction of its sweep: s grows from 0 along the leg,
// y is the current with the sign that makes this leg's peak positive.
struct Trace {
    std::vector<double> s;
    std::vector<double> y;
};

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

std::vector<double> moving_average(const std::vector<double>& y, std::size_t half_width)
{
    std::vector<double> out(y.size());
    for (std::size_t k = 0; k < y.size(); ++k) {
        const std::size_t from = k >= half_width ? k - half_width : 0;
        const std::size_t to = std::min(y.size() - 1, k + half_width);
        double sum = 0;
        for (std::size_t j = from; j <= to; ++j) sum += y[j];
        out[k] = sum / static_cast<double>(to - from + 1);
    }
    return out;
}

// Least-squares straight line through samples [from, to].
struct Line {
    double s = 0;  // mean position
    double y = 0;  // value there
    double slope = 0;
};

Line fit_line(const Trace& t, std::size_t from, std::size_t to)
{
    const auto n = static_cast<double>(to - from + 1);
    double ms = 0, my = 0;
    for (std::size_t k = from; k <= to; ++k) {
        ms += t.s[k];
        my += t.y[k];
    }
    ms /= n;
    my /= n;
    double sss = 0, ssy = 0;
    for (std::size_t k = from; k <= to; ++k) {
        sss += (t.s[k] - ms) * (t.s[k] - ms);
        ssy += (t.s[k] - ms) * (t.y[k] - my);
    }
    return {ms, my, sss > 0 ? ssy / sss : 0.0};
}

constexpr int kVertexDegree = 3;
constexpr int kVertexGrid = 2000;

// Least-squares polynomial of kVertexDegree by the normal equations,
// solved by elimination with pivoting; nothing when they are singular.
// u should lie within [-1, 1] to keep them well conditioned.
using Polynomial = std::array<double, kVertexDegree + 1>;
std::optional<Polynomial> fit_polynomial(const std::vector<double>& u, const std::vector<double>& y)
{
    constexpr int n = kVertexDegree + 1;
    double m[n][n + 1] = {};
    for (std::size_t k = 0; k < u.size(); ++k) {
        double powers[n];
        powers[0] = 1;
        for (int i = 1; i < n; ++i) powers[i] = powers[i - 1] * u[k];
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c) m[r][c] += powers[r] * powers[c];
            m[r][n] += powers[r] * y[k];
        }
    }
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int r = col + 1; r < n; ++r)
            if (std::abs(m[r][col]) > std::abs(m[pivot][col])) pivot = r;
        if (std::abs(m[pivot][col]) < 1e-12) return std::nullopt;
        std::swap(m[col], m[pivot]);
        for (int r = 0; r < n; ++r) {
            if (r == col) continue;
            const double factor = m[r][col] / m[col][col];
            for (int c = col; c <= n; ++c) m[r][c] -= factor * m[col][c];
        }
    }
    Polynomial coefficients{};
    for (int i = 0; i < n; ++i) coefficients[static_cast<std::size_t>(i)] = m[i][n] / m[i][i];
    return coefficients;
}

double evaluate(const Polynomial& c, double u)
{
    double value = 0;
    for (std::size_t i = c.size(); i-- > 0;) value = value * u + c[i];
    return value;
}

// The top of the peak from a cubic fitted to samples [from, to] (not a
// parabola, because a sweep's peak falls off more slowly than it rises),
// searched on a fine grid between them; the highest sample when there are
// too few samples for the fit. Fitting the upper 30 % of the peak keeps
// the top steady when samples lie 10 to 25 mV apart, as they do when
// recording once per tick, at the cost of about 1 mV.
std::pair<double, double> vertex(const Trace& t, std::size_t from, std::size_t to, std::size_t at)
{
    std::size_t top = at;
    for (std::size_t k = from; k <= to; ++k)
        if (t.y[k] > t.y[top]) top = k;
    const std::pair<double, double> highest{t.s[top], t.y[top]};
    if (to - from + 1 < 2 * kFewestSideSamples + 1) return highest;

    const double s0 = t.s[at];
    const double scale = std::max(std::abs(t.s[to] - s0), std::abs(t.s[from] - s0));
    if (!(scale > 0)) return highest;
    std::vector<double> u, y;
    for (std::size_t k = from; k <= to; ++k) {
        u.push_back((t.s[k] - s0) / scale);
        y.push_back(t.y[k]);
    }
    const auto c = fit_polynomial(u, y);
    if (!c) return highest;
    const auto [low, high] = std::minmax_element(u.begin(), u.end());
    std::pair<double, double> best{*low, evaluate(*c, *low)};
    for (int g = 1; g <= kVertexGrid; ++g) {
        const double x = *low + (*high - *low) * g / kVertexGrid;
        const double value = evaluate(*c, x);
        if (value > best.second) best = {x, value};
    }
    // A maximum at the edge of the samples is no top of a peak.
    if (best.first == *low || best.first == *high) return highest;
    return {s0 + best.first * scale, best.second};
}

// The local maximum of y that stands out most from the curve on both
// sides: on each side, how far the curve falls before it climbs above the
// maximum again.
std::optional<std::size_t> most_prominent_maximum(const std::vector<double>& y, double prominence)
{
    std::optional<std::size_t> best;
    double best_prominence = prominence;
    for (std::size_t p = 1; p + 1 < y.size(); ++p) {
        if (!(y[p] > y[p - 1] && y[p] >= y[p + 1])) continue;
        double low = y[p];
        for (std::size_t q = p + 1; q < y.size() && y[q] <= y[p]; ++q) low = std::min(low, y[q]);
        const double right = y[p] - low;
        low = y[p];
        for (std::size_t r = p; r > 0 && y[r - 1] <= y[p]; --r) low = std::min(low, y[r - 1]);
        const double left = y[p] - low;
        const double standing = std::min(left, right);
        if (standing > 0 && standing >= best_prominence) {
            best = p;
            best_prominence = standing;
        }
    }
    return best;
}

// Standard deviation of the noise on a curve, from the median of its second
// differences, which a smooth curve keeps near zero.
double noise_level(const std::vector<double>& y)
{
    if (y.size() < 3) return 0;
    std::vector<double> second;
    second.reserve(y.size() - 2);
    for (std::size_t k = 1; k + 1 < y.size(); ++k)
        second.push_back(std::abs(y[k + 1] - 2 * y[k] + y[k - 1]));
    const auto middle = second.begin() + static_cast<std::ptrdiff_t>(second.size() / 2);
    std::nth_element(second.begin(), middle, second.end());
    // Median of |N(0, 6σ²)| is 0.6745 · √6 σ.
    return *middle / (0.6745 * std::sqrt(6.0));
}

}  // namespace

std::vector<Leg> sweep_legs(std::span<const CurvePoint> points)
{
    std::vector<Leg> legs;
    if (points.size() < 2) return legs;
    const auto [low, high] = std::minmax_element(
        points.begin(), points.end(), [](const auto& a, const auto& b) { return a.e < b.e; });
    const double turn = kTurnShare * (high->e - low->e);
    if (!(turn > 0)) return legs;

    std::size_t start = 0;
    int direction = 0;
    std::size_t extreme = 0;  // the furthest sample in the current direction
    std::size_t lowest = 0, highest = 0;
    for (std::size_t k = 1; k < points.size(); ++k) {
        const double e = points[k].e;
        if (direction == 0) {
            if (e < points[lowest].e) lowest = k;
            if (e > points[highest].e) highest = k;
            if (e >= points[start].e + turn) {
                direction = 1;
                extreme = highest;
            } else if (e <= points[start].e - turn) {
                direction = -1;
                extreme = lowest;
            }
            continue;
        }
        const bool further = direction > 0 ? e > points[extreme].e : e < points[extreme].e;
        if (further) {
            extreme = k;
            continue;
        }
        if (std::abs(points[extreme].e - e) <= turn) continue;
        legs.push_back({start, extreme + 1, direction > 0});
        start = extreme;
        direction = -direction;
        extreme = start;
        for (std::size_t j = start; j <= k; ++j) {
            const bool beyond =
                direction > 0 ? points[j].e > points[extreme].e : points[j].e < points[extreme].e;
            if (beyond) extreme = j;
        }
    }
    if (direction != 0) legs.push_back({start, points.size(), direction > 0});
    return legs;
}

std::optional<Peak> find_peak(std::span<const CurvePoint> leg, bool ascending, double prominence)
{
    const std::size_t n = leg.size();
    if (n < kFewestLegSamples) return std::nullopt;
    const Trace t = oriented(leg, ascending);
    const std::size_t width = std::max<std::size_t>(1, n / 200);
    const std::vector<double> smooth = moving_average(t.y, width);
    // Wiggles of the averaged noise must not pass for a peak.
    const double noise = noise_level(t.y) / std::sqrt(static_cast<double>(2 * width + 1));
    const auto top = most_prominent_maximum(smooth, std::max(prominence, kNoiseMultiple * noise));
    if (!top) return std::nullopt;
    const std::size_t p = *top;

    // The foot: where the curve before the wave is flattest, that is where
    // its slope is least between the start of the leg and the steepest
    // point of the rising wave. Slopes are fitted over a third of the way
    // to the peak, so that noise does not pick the foot.
    const std::size_t half = std::max<std::size_t>(2, p / 6);
    if (p < 2 * half + 2) return std::nullopt;
    std::vector<Line> lines;
    for (std::size_t j = half; j + half <= p; ++j) lines.push_back(fit_line(t, j - half, j + half));
    const auto steepest = std::max_element(
        lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.slope < b.slope; });
    const Line foot =
        *std::min_element(lines.begin(), steepest + 1,
                          [](const Line& a, const Line& b) { return a.slope < b.slope; });
    const auto base = [&](double s) { return foot.y + foot.slope * (s - foot.s); };

    const double rough_height = smooth[p] - base(t.s[p]);
    if (!(rough_height > 0)) return std::nullopt;
    // A baseline that ends up below everything the leg went through before
    // the peak was fitted to no wave's foot.
    const double lowest_before =
        *std::min_element(smooth.begin(), smooth.begin() + static_cast<std::ptrdiff_t>(p) + 1);
    if (base(t.s[p]) < lowest_before - rough_height * kBaselineSlack) return std::nullopt;
    const double threshold = smooth[p] - kTopShare * rough_height;
    std::size_t from = p, to = p;
    while (from > 0 && smooth[from - 1] >= threshold) --from;
    while (to + 1 < n && smooth[to + 1] >= threshold) ++to;
    // Sparse samples (one per 10 mV, say) still give the fit three on
    // either side of the highest.
    from = std::min(from, p >= kFewestSideSamples ? p - kFewestSideSamples : 0);
    to = std::max(to, std::min(n - 1, p + kFewestSideSamples));
    const auto [s_peak, y_peak] = vertex(t, from, to, p);

    const double sign = ascending ? 1.0 : -1.0;
    const double e0 = leg.front().e;
    Peak peak;
    peak.potential_v = e0 + sign * s_peak;
    peak.current = sign * y_peak;
    peak.height = sign * (y_peak - base(s_peak));
    peak.baseline = {e0 + sign * foot.s, sign * foot.y, foot.slope};
    return peak;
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
    for (const Leg& leg : sweep_legs(points)) {
        const auto peak =
            find_peak(points.subspan(leg.first, leg.end - leg.first), leg.ascending, prominence);
        if (!peak) continue;
        std::optional<Peak>& slot = leg.ascending ? result.anodic : result.cathodic;
        if (!slot || std::abs(peak->height) > std::abs(slot->height)) slot = peak;
    }
    return result;
}

}  // namespace kurvo
