/*
 * Reads one table of working points in both directions, from separation to psi and back, and
 * supplies the conversions around it. A measured separation goes through separation_at_25c_mv
 * before nicholson_psi, since the table holds for that temperature only.
 */
#include "analysis/nicholson.h"

#include <array>
#include <cmath>
#include <numbers>

#include "analysis/electrochemistry.h"

namespace kurvo {
namespace {

// Rows must run with rising separation and falling, positive psi: both lookups stop at the first
// row that reaches the value, and both interpolate on the logarithm of psi.
struct WorkingPoint {
    double separation_mv;
    double psi;
};

// Nicholson (1965), α = 0.5, 25 °C.
constexpr std::array<WorkingPoint, 13> kCurve = {{{61, 20},
                                                 {63, 7},
                                                 {64, 6},
                                                 {65, 5},
                                                 {66, 4},
                                                 {68, 3},
                                                 {72, 2},
                                                 {84, 1},
                                                 {92, 0.75},
                                                 {105, 0.5},
                                                 {121, 0.35},
                                                 {141, 0.25},
                                                 {212, 0.1}}};

}  // namespace

double separation_at_25c_mv(double separation_v, double electrons, double temperature_k)
{
    // For one electron, 0.070 V measured at 313.15 K becomes 70 · 298.15 / 313.15 = 66.6 mV.
    return electrons * separation_v * 1000 * kRoomTemperatureK / temperature_k;
}

std::optional<double> nicholson_psi(double n_separation_mv)
{
    // Written as a negated range test so that NaN, which fails every comparison, also yields
    // nothing.
    if (!(n_separation_mv >= kCurve.front().separation_mv &&
          n_separation_mv <= kCurve.back().separation_mv))
        return std::nullopt;
    for (std::size_t k = 1; k < kCurve.size(); ++k) {
        const WorkingPoint& a = kCurve[k - 1];
        const WorkingPoint& b = kCurve[k];
        if (n_separation_mv > b.separation_mv) continue;
        const double t = (n_separation_mv - a.separation_mv) / (b.separation_mv - a.separation_mv);
        // At 78 mV the rows 72 (psi 2) and 84 (psi 1) give t = 0.5, and the result is √2 = 1.414,
        // the geometric mean rather than 1.5.
        return std::exp(std::log(a.psi) + t * (std::log(b.psi) - std::log(a.psi)));
    }
    return kCurve.back().psi;
}

std::optional<double> nicholson_separation_mv(double psi)
{
    if (!(psi <= kCurve.front().psi && psi >= kCurve.back().psi)) return std::nullopt;
    for (std::size_t k = 1; k < kCurve.size(); ++k) {
        const WorkingPoint& a = kCurve[k - 1];
        const WorkingPoint& b = kCurve[k];
        // Psi falls along the table, so the test runs opposite to the one in nicholson_psi. A psi
        // equal to a row's ends the search there with t = 1.
        if (psi < b.psi) continue;
        const double t = (std::log(psi) - std::log(a.psi)) / (std::log(b.psi) - std::log(a.psi));
        return a.separation_mv + t * (b.separation_mv - a.separation_mv);
    }
    return kCurve.back().separation_mv;
}

double nicholson_scale_cm_s(double diffusion_cm2_s, double electrons, double rate_v_per_s,
                            double temperature_k)
{
    return std::sqrt(std::numbers::pi * diffusion_cm2_s * electrons * rate_v_per_s /
                     volts_per_thermal_unit(temperature_k));
}

}  // namespace kurvo
