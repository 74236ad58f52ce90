#include "analysis/sweep_legs.h"

#include <algorithm>
#include <cmath>

#include "analysis/curve_fit.h"

namespace kurvo {
namespace {

constexpr double kTurnShare = 0.02;  // of the potential span
// The averaged potential's noise (its standard deviation) must stay within
// this share of a turn, so that noise never reverses it.
constexpr double kTurnNoiseShare = 1.0 / 6;
// Readings noisier than this share of the samples' spacing are replaced
// by their trend, averaged until this share is left.
constexpr double kSteadyNoiseShare = 0.25;
constexpr double kSteadiedNoiseShare = 0.05;

std::vector<double> potentials(std::span<const CurvePoint> points)
{
    std::vector<double> e;
    e.reserve(points.size());
    for (const CurvePoint& p : points) e.push_back(p.e);
    return e;
}

// How many neighbours either side an average needs to bring noise down to
// the wanted level.
std::size_t half_width_for(double noise, double wanted, std::size_t count)
{
    if (!(noise > wanted)) return 0;
    const double samples = (noise / wanted) * (noise / wanted);
    return static_cast<std::size_t>(std::min(std::ceil((samples - 1) / 2), double(count)));
}

}  // namespace

std::vector<Leg> sweep_legs(std::span<const CurvePoint> points)
{
    std::vector<Leg> legs;
    if (points.size() < 2) return legs;
    const std::vector<double> readings = potentials(points);
    const auto [low, high] = std::minmax_element(readings.begin(), readings.end());
    const double turn = kTurnShare * (*high - *low);
    if (!(turn > 0)) return legs;
    const std::vector<double> e = moving_average(
        readings, half_width_for(noise_level(readings), kTurnNoiseShare * turn, points.size()));

    std::size_t start = 0;
    int direction = 0;
    std::size_t extreme = 0;  // the furthest sample in the current direction
    std::size_t lowest = 0, highest = 0;
    for (std::size_t k = 1; k < e.size(); ++k) {
        if (direction == 0) {
            if (e[k] < e[lowest]) lowest = k;
            if (e[k] > e[highest]) highest = k;
            if (e[k] >= e[start] + turn) {
                direction = 1;
                extreme = highest;
            } else if (e[k] <= e[start] - turn) {
                direction = -1;
                extreme = lowest;
            }
            continue;
        }
        const bool further = direction > 0 ? e[k] > e[extreme] : e[k] < e[extreme];
        if (further) {
            extreme = k;
            continue;
        }
        if (std::abs(e[extreme] - e[k]) <= turn) continue;
        legs.push_back({start, extreme + 1, direction > 0});
        start = extreme;
        direction = -direction;
        extreme = start;
        for (std::size_t j = start; j <= k; ++j) {
            const bool beyond = direction > 0 ? e[j] > e[extreme] : e[j] < e[extreme];
            if (beyond) extreme = j;
        }
    }
    if (direction != 0) legs.push_back({start, points.size(), direction > 0});
    return legs;
}

std::vector<CurvePoint> steadied(std::span<const CurvePoint> leg)
{
    std::vector<CurvePoint> out(leg.begin(), leg.end());
    const std::size_t n = leg.size();
    if (n < 3) return out;
    const std::vector<double> e = potentials(leg);
    const double spacing = std::abs(e.back() - e.front()) / static_cast<double>(n - 1);
    const double noise = noise_level(e);
    if (!(noise > kSteadyNoiseShare * spacing)) return out;

    // A straight line in the sample index around each sample: the sweep is
    // straight in time, and the samples of a leg are taken at a steady pace.
    const std::size_t half = half_width_for(noise, kSteadiedNoiseShare * spacing, n);
    std::vector<double> sum_k(n + 1, 0), sum_kk(n + 1, 0), sum_e(n + 1, 0), sum_ke(n + 1, 0);
    for (std::size_t k = 0; k < n; ++k) {
        const auto index = static_cast<double>(k);
        sum_k[k + 1] = sum_k[k] + index;
        sum_kk[k + 1] = sum_kk[k] + index * index;
        sum_e[k + 1] = sum_e[k] + e[k];
        sum_ke[k + 1] = sum_ke[k] + index * e[k];
    }
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t from = k >= half ? k - half : 0;
        const std::size_t to = std::min(n, k + half + 1);
        const auto count = static_cast<double>(to - from);
        const double mk = (sum_k[to] - sum_k[from]) / count;
        const double me = (sum_e[to] - sum_e[from]) / count;
        const double skk = (sum_kk[to] - sum_kk[from]) - count * mk * mk;
        const double ske = (sum_ke[to] - sum_ke[from]) - count * mk * me;
        const double slope = skk > 0 ? ske / skk : 0.0;
        out[k].e = me + slope * (static_cast<double>(k) - mk);
    }
    return out;
}

}  // namespace kurvo
