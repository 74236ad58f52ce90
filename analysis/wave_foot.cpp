#include "analysis/wave_foot.h"

#include <algorithm>
#include <utility>

namespace kurvo {
namespace {

// A bend this many standard errors large ends the straight stretch of a foot.
constexpr double kBendSignificance = 2;
// A stretch bent less than this many standard errors counts as straight.
constexpr double kStraightSignificance = 1.25;
// A foot is halved to fit it on one half of its samples only when it has
// at least this many.
constexpr std::size_t kFewestHalvedSamples = 20;
// What noise may tilt the baseline by at the top, as a share of the wave.
constexpr double kFootTiltShare = 0.0025;
// What is left of a wave before at the middle of its fall must be within
// this share of what a decay limited by diffusion leaves, for it to count
// as one.
constexpr double kDecayAgreement = 0.2;
// The straight foot of the first wave of a leg reaches no closer to its top
// than this many half widths of its rise; the foot of a later wave, where
// what is left of the wave before is measured, lies this many before it.
constexpr double kFirstFootRises = 3;
constexpr double kLaterFootRises = 4;
// A noisy foot fitted whole ends this many half widths of the rise before
// the top, where the wave has hardly begun to rise; it needs at least this
// many samples, and counts as straight while it bends by less than this
// many standard errors.
constexpr double kStraightFootRises = 3.5;
constexpr std::size_t kFewestStraightSamples = 8;
constexpr double kCurvedSignificance = 2.5;
// What the waves of a leg leave is fitted from this many half widths of
// the last one's rise after its top, where its current has begun to fall
// off as diffusion has it, to the end of the leg, over at least this many
// samples; its origin is sought from this many half widths before the top,
// on a grid of this many steps and then on a finer one.
constexpr double kTailRises = 1;
constexpr std::size_t kFewestTailSamples = 6;
constexpr double kOriginRises = 3;
constexpr int kOriginGrid = 64;
// What is left at the end of the leg must be at least this share of the
// wave, to be worth carrying on.
constexpr double kLeastLeftShare = 0.05;
// Noise may move the current left over the middle of the fit by this many
// of its standard errors before the decay counts as disagreeing.
constexpr double kLeftNoiseMultiple = 3;

// Straight lines fitted around each sample j in [from + half, to - half]
// over half samples either side.
struct Slopes {
    std::size_t first = 0;  // the sample of lines[0]
    std::vector<Line> lines;
    std::size_t sample(std::size_t line) const { return first + line; }
};

Slopes slopes(const Trace& t, std::size_t from, std::size_t to, std::size_t half)
{
    Slopes out{from + half, {}};
    for (std::size_t j = from + half; j + half <= to; ++j)
        out.lines.push_back(fit_line(t.s, t.y, j - half, j + half));
    return out;
}

std::size_t foot_half_width(std::size_t start, std::size_t p)
{
    return std::max<std::size_t>(2, (p - start) / 6);
}

// The trace with samples [start, end] replaced by a parabola fitted over
// `half` samples either side of each: quieter, with the bends of the curve
// kept where they were.
Trace quietened(const Trace& t, std::size_t start, std::size_t end, std::size_t half)
{
    Trace out = t;
    std::vector<double> u, y;
    for (std::size_t k = start; k <= end; ++k) {
        const std::size_t from = k >= start + half ? k - half : start;
        const std::size_t to = std::min(end, k + half);
        const double scale = std::max(t.s[to] - t.s[k], t.s[k] - t.s[from]);
        if (!(scale > 0)) continue;
        u.clear();
        y.clear();
        for (std::size_t j = from; j <= to; ++j) {
            u.push_back((t.s[j] - t.s[k]) / scale);
            y.push_back(t.y[j]);
        }
        if (const auto c = fit_polynomial(u, y, 2)) out.y[k] = (*c)[0];
    }
    return out;
}

// How many samples either side noise needs for a fit through them to tilt
// the baseline under the top by no more than a small share of the wave;
// the slope of a fit through N samples errs by noise·√12 / N^1.5 per
// sample's spacing, and the top lies about half the stretch further on.
std::size_t needed_half_width(const Trace& t, std::size_t start, std::size_t p, double noise)
{
    const double wave = t.y[p] - *std::min_element(t.y.begin() + static_cast<std::ptrdiff_t>(start),
                                                   t.y.begin() + static_cast<std::ptrdiff_t>(p));
    if (!(wave > 0) || !(noise > 0)) return 0;
    const double wanted =
        std::sqrt(12.0) * noise * static_cast<double>(p - start) / 2 / (kFootTiltShare * wave);
    const double samples = std::cbrt(wanted * wanted);
    return static_cast<std::size_t>(std::min(std::ceil((samples - 1) / 2), double(p - start)));
}

// The half width of the parabolas that quieten the stretch before a wave:
// what noise needs, up to a sixth of the stretch.
std::size_t quieting_half_width(const Trace& t, std::size_t start, std::size_t p, double noise)
{
    return std::min(needed_half_width(t, start, p, noise), (p - start) / 6);
}

// The samples around the foot [from, to] taken on towards `start`, then
// towards `end`, as far as the curve shows no bend beyond its noise. The
// furthest reach that passes counts, so that one unlucky sample on the
// way does not end a straight stretch.
std::pair<std::size_t, std::size_t> straight_stretch(const Trace& t, std::size_t start,
                                                     std::size_t from, std::size_t to,
                                                     std::size_t end, double noise)
{
    ParabolaSums sums;
    for (std::size_t k = from; k <= to; ++k) sums.add(t.s[k], t.y[k]);
    ParabolaSums kept = sums;
    std::size_t reach = from;
    for (std::size_t k = from; k-- > start;) {
        sums.add(t.s[k], t.y[k]);
        if (sums.bend_significance(noise) <= kBendSignificance) {
            reach = k;
            kept = sums;
        }
    }
    sums = kept;
    std::size_t last = to;
    for (std::size_t k = to + 1; k <= end; ++k) {
        sums.add(t.s[k], t.y[k]);
        if (sums.bend_significance(noise) <= kBendSignificance) last = k;
    }
    return {reach, last};
}

// The tangent at s_centre of a parabola fitted to the samples of t.
std::optional<Line> tangent(const Trace& t, double s_centre)
{
    if (t.s.size() < 4) return std::nullopt;
    const double scale = std::max(s_centre - t.s.front(), t.s.back() - s_centre);
    if (!(scale > 0)) return std::nullopt;
    std::vector<double> u;
    for (double s : t.s) u.push_back((s - s_centre) / scale);
    const auto c = fit_polynomial(u, t.y, 2);
    if (!c) return std::nullopt;
    return Line{s_centre, (*c)[0], (*c)[1] / scale};
}

// Every other sample of [start, end], beginning with start + parity.
Trace every_other(const Trace& t, std::size_t start, std::size_t end, std::size_t parity)
{
    Trace out;
    for (std::size_t k = start + parity; k <= end; k += 2) {
        out.s.push_back(t.s[k]);
        out.y.push_back(t.y[k]);
    }
    return out;
}

// How far samples [from, to] bend from a straight line, against their
// noise: the larger of the quadratic and the cubic coefficient of a fit
// in polynomials orthonormal over the samples, in units of the noise.
// Those coefficients are independent of the straight line through the
// samples, so that a line taken where they are small is not tilted by
// their being small.
double curvature_significance(const Trace& t, std::size_t from, std::size_t to, double noise)
{
    if (!(noise > 0) || to < from + 4) return INFINITY;
    const double centre = (t.s[from] + t.s[to]) / 2;
    const double scale = (t.s[to] - t.s[from]) / 2;
    if (!(scale > 0)) return INFINITY;
    const std::size_t n = to - from + 1;
    std::vector<std::vector<double>> basis;
    double most = 0;
    for (int degree = 0; degree <= 3; ++degree) {
        std::vector<double> q(n);
        for (std::size_t j = 0; j < n; ++j) q[j] = std::pow((t.s[from + j] - centre) / scale, degree);
        for (const auto& b : basis) {
            double dot = 0;
            for (std::size_t j = 0; j < n; ++j) dot += q[j] * b[j];
            for (std::size_t j = 0; j < n; ++j) q[j] -= dot * b[j];
        }
        double norm = 0;
        for (double v : q) norm += v * v;
        norm = std::sqrt(norm);
        if (!(norm > 0)) return INFINITY;
        for (double& v : q) v /= norm;
        if (degree >= 2) {
            double c = 0;
            for (std::size_t j = 0; j < n; ++j) c += q[j] * t.y[from + j];
            most = std::max(most, std::abs(c));
        }
        basis.push_back(std::move(q));
    }
    return most / noise;
}

// The samples of t between s_from and s_to.
Trace between(const Trace& t, double s_from, double s_to)
{
    Trace out;
    for (std::size_t k = 0; k < t.s.size(); ++k) {
        if (t.s[k] < s_from || t.s[k] > s_to) continue;
        out.s.push_back(t.s[k]);
        out.y.push_back(t.y[k]);
    }
    return out;
}

// The flattest point between `start` and the steepest point of the rise
// to the top p: the sample where the slope of lines over `half` samples
// either side is least, and that position to a fraction of a sample, the
// vertex of a parabola through the slopes around the least, which noise
// moves less than the least one itself.
struct Flattest {
    std::size_t sample = 0;
    double position = 0;
};

std::optional<Flattest> flattest(const Trace& t, std::size_t start, std::size_t p, std::size_t half)
{
    if (p < start + 2 * half + 2) return std::nullopt;
    const Slopes fits = slopes(t, start, p, half);
    const auto by_slope = [](const Line& a, const Line& b) { return a.slope < b.slope; };
    const auto lines = fits.lines.begin();
    const auto steepest = std::max_element(lines, fits.lines.end(), by_slope) - lines;
    const auto least = std::min_element(lines, lines + steepest + 1, by_slope) - lines;
    Flattest out{fits.sample(static_cast<std::size_t>(least)), lines[least].x};
    const auto reach = static_cast<std::ptrdiff_t>(half);
    const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, least - reach);
    const std::ptrdiff_t to = std::min(steepest, least + reach);
    const double scale = std::max(lines[to].x - out.position, out.position - lines[from].x);
    std::vector<double> u, slope;
    for (std::ptrdiff_t k = from; k <= to; ++k) {
        u.push_back((lines[k].x - out.position) / scale);
        slope.push_back(lines[k].slope);
    }
    const auto c = scale > 0 && u.size() > 3 ? fit_polynomial(u, slope, 2) : std::nullopt;
    if (c && (*c)[2] > 0)
        out.position += std::clamp(-(*c)[1] / (2 * (*c)[2]), u.front(), u.back()) * scale;
    return out;
}

// The tangent at the flattest point of the first wave of a leg.
//
// On a noisy curve whose foot runs straight from the start of the leg to
// well before the wave, a line fitted to all of it: no point needs placing
// then, and nothing that noise chose tilts the line. Otherwise the point is
// sought on a quietened copy, and the foot reaches out from it as far as
// the curve runs straight, up to three half widths of the rise before the
// top, where the wave's own current is still negligible. A straight foot is
// fitted whole by a line; a bending one by a parabola, whose tangent at the
// point counts. The point and the reach of the foot are found on one half
// of the samples and the line fitted to the other, both ways round, so that
// the noise that placed them does not tilt the baseline.
std::optional<Line> first_foot(const Trace& t, const std::vector<double>& smooth, std::size_t start,
                               std::size_t p, double noise)
{
    const std::size_t half = foot_half_width(start, p);
    const auto foot = flattest(t, start, p, half);
    if (!foot) return std::nullopt;
    const std::size_t centre = foot->sample;
    const Line rough = fit_line(t.s, t.y, centre - half, centre + half);
    // Noise that the line at the flattest point averages well enough leaves
    // it as it is; so does a foot too short to halve.
    if (needed_half_width(t, start, p, noise) <= half || p - start < kFewestHalvedSamples)
        return rough;

    double rise = 0;  // the half width of the wave's rise, over the rough line
    const double height = smooth[p] - rough.at(t.s[p]);
    if (height > 0) {
        std::size_t k = p;
        while (k > centre && smooth[k] - rough.at(t.s[k]) > height / 2) --k;
        rise = t.s[p] - t.s[k];
    }
    if (rise > 0) {
        const std::size_t from = start + 1;  // past the sample the sweep turned at
        std::size_t to = from;
        while (to + 1 < p && t.s[to + 1] <= t.s[p] - kStraightFootRises * rise) ++to;
        if (to >= from + kFewestStraightSamples &&
            curvature_significance(t, from, to, noise) < kCurvedSignificance)
            return fit_line(t.s, t.y, from, to);
    }
    const double reach = std::max(t.s[centre + half], t.s[p] - kFirstFootRises * rise);

    std::optional<Line> lines[2];
    for (std::size_t parity : {0, 1}) {
        const Trace seeking = every_other(t, start, p, parity);
        const std::size_t top = seeking.s.size() - 1;
        const std::size_t quiet = quieting_half_width(seeking, 0, top, noise);
        const Trace seen = quiet > 0 ? quietened(seeking, 0, top, quiet) : seeking;
        const std::size_t around = foot_half_width(0, top);
        const auto point = flattest(seen, 0, top, around);
        if (!point) return rough;
        std::size_t end = point->sample + around;
        while (end + 1 < top && seeking.s[end + 1] <= reach) ++end;
        const auto [from, to] = straight_stretch(seeking, 0, point->sample - around,
                                                 point->sample + around, end, noise);
        ParabolaSums bend;
        for (std::size_t k = from; k <= to; ++k) bend.add(seeking.s[k], seeking.y[k]);

        const Trace fitting =
            between(every_other(t, start, p, 1 - parity), seeking.s[from], seeking.s[to]);
        std::optional<Line> line;
        if (bend.bend_significance(noise) < kStraightSignificance && fitting.s.size() > 2)
            line = fit_line(fitting.s, fitting.y, 0, fitting.s.size() - 1);
        else
            line = tangent(fitting, std::clamp(point->position, seeking.s[from], seeking.s[to]));
        if (!line) return rough;
        lines[parity] = line;
    }
    // The mean of the two lines, at the mean of their positions.
    const double x = (lines[0]->x + lines[1]->x) / 2;
    return Line{x, (lines[0]->at(x) + lines[1]->at(x)) / 2, (lines[0]->slope + lines[1]->slope) / 2};
}

// The baseline of a wave after another: the baseline of the wave before,
// plus what is left of that wave, carried on under this one. What is left
// falls off as 1/√ of the distance from some origin, as the current of a
// wave limited by diffusion does. What is left where the wave before falls
// most steeply and at the foot of this one, four half widths of its rise
// before its top, gives the origin and the size; what is left halfway
// between tells whether the wave before falls off that way at all.
std::optional<TraceBaseline> later_baseline(const Trace& raw, std::size_t start, std::size_t p,
                                            const TraceBaseline& before, double noise)
{
    const std::size_t half = foot_half_width(start, p);
    if (p < start + 2 * half + 4) return std::nullopt;
    const std::size_t quiet = quieting_half_width(raw, start, p, noise);
    const Trace t = quiet > 0 ? quietened(raw, start, p, quiet) : raw;
    const Slopes fits = slopes(t, start, p, half);
    const auto by_slope = [](const Line& a, const Line& b) { return a.slope < b.slope; };
    const auto lines = fits.lines.begin();
    const auto count = static_cast<std::ptrdiff_t>(fits.lines.size());
    const std::ptrdiff_t descent = std::min_element(lines, lines + count, by_slope) - lines;
    const std::size_t fall_end = fits.sample(static_cast<std::size_t>(descent));
    std::size_t valley = fall_end;
    for (std::size_t k = fall_end; k <= p; ++k)
        if (t.y[k] < t.y[valley]) valley = k;

    // The half width of the rise, over the valley.
    const double height = t.y[p] - t.y[valley];
    if (!(height > 0)) return before;
    std::size_t k = p;
    while (k > valley && t.y[k] - t.y[valley] > height / 2) --k;
    const double over = (t.y[k + 1] - t.y[valley] - height / 2) / (t.y[k + 1] - t.y[k]);
    const double rise = t.s[p] - (t.s[k + 1] - over * (t.s[k + 1] - t.s[k]));
    const double foot_s = std::max(t.s[fall_end], t.s[p] - kLaterFootRises * rise);
    std::size_t foot = fall_end;
    while (foot + 1 < valley && t.s[foot + 1] <= foot_s) ++foot;
    const std::size_t middle = fall_end + (foot - fall_end) / 2;

    const auto left = [&](std::size_t j) { return t.y[j] - before.at(t.s[j]); };
    const double nearer = left(foot), further = left(fall_end);
    TraceBaseline baseline;
    if (fall_end < middle && middle < foot && nearer > 0 && further > nearer) {
        // nearer / further = √((s_fall_end − origin) / (s_foot − origin)).
        const double r = (further / nearer) * (further / nearer);
        baseline.origin = (t.s[foot] - r * t.s[fall_end]) / (1 - r);
        baseline.decay = nearer * std::sqrt(t.s[foot] - baseline.origin);
        baseline.line = {t.s[foot], before.at(t.s[foot]), before.slope_at(t.s[foot])};
        // A wave that falls off much faster than that, as an adsorbed layer
        // does, has ended before this one: the baseline before holds.
        const double expected = baseline.decay / std::sqrt(t.s[middle] - baseline.origin);
        if (std::abs(left(middle) / expected - 1) <= kDecayAgreement) return baseline;
    }
    return before;
}

}  // namespace

std::optional<TraceBaseline> wave_baseline(const Trace& t, const std::vector<double>& smooth,
                                           std::size_t start, std::size_t p,
                                           const TraceBaseline* before, const Decay* carried,
                                           double noise)
{
    if (before) return later_baseline(t, start, p, *before, noise);
    if (!carried) {
        const auto line = first_foot(t, smooth, start, p, noise);
        if (!line) return std::nullopt;
        return TraceBaseline{*line};
    }
    Trace rest = t;
    std::vector<double> rest_smooth = smooth;
    for (std::size_t k = 0; k < t.s.size(); ++k) {
        rest.y[k] -= carried->at(t.s[k]);
        rest_smooth[k] -= carried->at(t.s[k]);
    }
    const auto line = first_foot(rest, rest_smooth, start, p, noise);
    if (!line) return std::nullopt;
    return TraceBaseline{*line, carried->size, carried->origin};
}

std::optional<Decay> what_is_left(const Trace& t, const TraceBaseline& base, double top_s,
                                  double height, double rise, double noise)
{
    const std::size_t n = t.s.size();
    if (!(rise > 0) || !(height > 0)) return std::nullopt;
    std::size_t from = 0;
    while (from < n && t.s[from] < top_s + kTailRises * rise) ++from;
    if (from + kFewestTailSamples > n) return std::nullopt;
    std::vector<double> s, left;
    for (std::size_t k = from; k < n; ++k) {
        s.push_back(t.s[k]);
        left.push_back(t.y[k] - base.at(t.s[k]));
    }
    // For an origin, the size by least squares and what it leaves unexplained.
    const auto fit = [&](double origin) {
        double lf = 0, ff = 0, ll = 0;
        for (std::size_t j = 0; j < s.size(); ++j) {
            const double f = 1 / std::sqrt(s[j] - origin);
            lf += left[j] * f;
            ff += f * f;
            ll += left[j] * left[j];
        }
        return std::pair{lf / ff, ll - lf * lf / ff};
    };
    const double low = top_s - kOriginRises * rise;
    const double high = s.front() - rise / 2;
    if (!(high > low)) return std::nullopt;
    // The origin on a grid, then on a finer one around the best, and there
    // the vertex of a parabola through the best and its neighbours, which
    // follows the samples smoothly.
    const auto residual = [&](double origin) { return fit(origin).second; };
    double from_origin = low, to_origin = high, origin = low;
    for (int stage = 0; stage < 2; ++stage) {
        const double step = (to_origin - from_origin) / kOriginGrid;
        int at = 0;
        for (int g = 1; g <= kOriginGrid; ++g)
            if (residual(from_origin + g * step) < residual(from_origin + at * step)) at = g;
        origin = from_origin + at * step;
        if (stage == 0) {
            from_origin = std::max(low, origin - step);
            to_origin = std::min(high, origin + step);
        } else if (at > 0 && at < kOriginGrid) {
            const double before = residual(origin - step), here = residual(origin),
                         after = residual(origin + step);
            const double bend = before - 2 * here + after;
            if (bend > 0) origin += step * (before - after) / (2 * bend);
        }
    }
    const Decay decay{fit(origin).first, origin};

    if (!(decay.at(s.back()) >= kLeastLeftShare * height)) return std::nullopt;
    // Over the middle third of the fit the decay must follow the current.
    const std::size_t third = s.size() / 3;
    double measured = 0, expected = 0;
    for (std::size_t j = third; j < s.size() - third; ++j) {
        measured += left[j];
        expected += decay.at(s[j]);
    }
    const auto count = static_cast<double>(s.size() - 2 * third);
    const double allowed =
        kDecayAgreement * std::abs(expected) + kLeftNoiseMultiple * noise * std::sqrt(count);
    if (!(std::abs(measured - expected) <= allowed)) return std::nullopt;
    return decay;
}

}  // namespace kurvo
