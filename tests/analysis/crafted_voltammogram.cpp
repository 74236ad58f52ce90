/*
 * Builds test voltammograms from a sweep description through to file bytes. A curve pairs a
 * CraftedSweep with a function of the distance swept in volts, and that distance, not time or
 * potential, is the coordinate shared by the sweep, the curves and the sampler. The current comes
 * either from a formula or from a table that diffusion cells fill once. Sampling turns a curve
 * into points and cycle starts, noise may then be added in place, and the writer lays the result
 * out as text.
 */
#include "tests/analysis/crafted_voltammogram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string_view>

#include "base/cp932.h"
#include "boards/simulated/cell_choices.h"

namespace kurvo::testing {
namespace {

// Both the simulation step and the spacing of the table read back later, so the two uses must
// agree.
constexpr double kDenseStepV = 0.00025;
constexpr double kVoltsPerAmpere = 1.0e4;  // the 100 µA/V range

std::string number(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

double CraftedSweep::potential_at(double swept_v) const
{
    const double cycle = 2 * leg_v();
    // The distance is folded into one cycle. From the end of the sweep onward it stays at a full
    // cycle, which gives the beginning potential.
    double within = swept_v >= length_v() ? cycle : swept_v - cycle * std::floor(swept_v / cycle);
    const double out = within <= leg_v() ? within : cycle - within;
    return rising_first ? low_v + out : high_v - out;
}

bool CraftedSweep::rising_at(double swept_v) const
{
    const double cycle = 2 * leg_v();
    const double within =
        swept_v >= length_v() ? cycle : swept_v - cycle * std::floor(swept_v / cycle);
    // The turn belongs to the second leg. With the default sweep, 1.0 V swept is already falling,
    // and so is the end at 2.0 V, which would count as rising if it folded back to 0.
    return (within < leg_v()) == rising_first;
}

CraftedCurve gaussian_curve(const CraftedSweep& sweep, std::vector<GaussianPeak> peaks,
                            Background background)
{
    // The function captures copies, so the curve may outlive the arguments.
    return {sweep, [=](double swept_v) {
                const double e = sweep.potential_at(swept_v);
                const bool rising = sweep.rising_at(swept_v);
                double i = background.offset + background.slope * e +
                           (rising ? background.charging : -background.charging);
                for (const GaussianPeak& p : peaks) {
                    if ((p.height > 0) != rising) continue;
                    const double z = (e - p.potential_v) / p.width_v;
                    i += p.height * std::exp(-z * z / 2);
                }
                return i;
            }};
}

CraftedCurve couple_curve(const CraftedSweep& sweep, std::vector<RedoxCouple> couples)
{
    const double dt = kDenseStepV / sweep.rate_v_per_s;
    std::vector<DiffusionCell> cells;
    // The currents are summed, so a double layer in every cell would count the charging current
    // once per couple.
    for (std::size_t k = 0; k < couples.size(); ++k) {
        if (k > 0) {
            couples[k].double_layer_f = 0;
            couples[k].resistance_ohm = 0;
        }
        cells.emplace_back(couples[k], dt);
    }
    // Rounding keeps a quotient just under a whole number from losing a step: 2 V of sweep gives
    // 8000 steps and 8001 table entries.
    const auto steps = static_cast<std::size_t>(std::lround(sweep.length_v() / kDenseStepV));
    auto current = std::make_shared<std::vector<double>>(steps + 1, 0.0);
    const auto step = [&](double from_v, double to_v) {
        double amperes = 0;
        for (DiffusionCell& cell : cells) amperes += cell.advance(from_v, to_v, dt);
        return amperes * kVoltsPerAmpere;
    };
    // A moment at the beginning potential before the sweep starts.
    (*current)[0] = step(sweep.potential_at(0), sweep.potential_at(0));
    for (std::size_t k = 1; k <= steps; ++k) {
        // Potentials come from the step index, so rounding errors don't build up along the sweep.
        const auto at = static_cast<double>(k);
        (*current)[k] =
            step(sweep.potential_at((at - 1) * kDenseStepV), sweep.potential_at(at * kDenseStepV));
    }
    return {sweep, [current](double swept_v) {
                const double at = std::clamp(swept_v / kDenseStepV, 0.0,
                                             static_cast<double>(current->size() - 1));
                // Stopping one short of the last entry keeps below + 1 inside the table. At the
                // very end of 8001 entries, below is 7999 and share is 1, which gives the last
                // value.
                const auto below = std::min(static_cast<std::size_t>(at), current->size() - 2);
                const double share = at - static_cast<double>(below);
                return (*current)[below] * (1 - share) + (*current)[below + 1] * share;
            }};
}

// The key must be one that cell_choices offers, as the lookup's result is dereferenced directly.
RedoxCouple preset_couple(const std::string& key)
{
    const std::vector<CellChoice> choices = cell_choices();
    return redox_couple(*find_cell_choice(choices, key));
}

CraftedSamples sampled(const CraftedCurve& curve, double spacing_v, double phase)
{
    CraftedSamples out;
    const double length = curve.sweep.length_v();
    const double cycle = 2 * curve.sweep.leg_v();
    int next_cycle = 0;
    for (double k = 0;; ++k) {
        const double swept = (phase + k) * spacing_v;
        // The tolerance keeps a sample that rounding puts just past the end.
        if (swept > length + 1e-12) break;
        while (next_cycle < curve.sweep.cycles && swept >= next_cycle * cycle - 1e-12) {
            // The index is that of the sample about to be added. With 1.6 V cycles, 10 mV spacing
            // and phase 0.5, the second cycle starts at sample 160, 1.605 V along.
            out.cycle_starts.push_back(out.points.size());
            ++next_cycle;
        }
        out.points.push_back({curve.sweep.potential_at(swept), curve.current(swept)});
    }
    return out;
}

void add_uniform_noise(CraftedSamples& samples, double current_amplitude,
                       double potential_amplitude, unsigned seed, double sign)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (CurvePoint& p : samples.points) {
        // Both numbers are drawn even when an amplitude is 0, so a seed gives the same current
        // noise with or without potential noise.
        p.i += sign * current_amplitude * unit(random);
        p.e += sign * potential_amplitude * unit(random);
    }
}

std::string data_file_bytes(const CraftedSweep& sweep, const CraftedSamples& samples,
                            const std::string& sample_name)
{
    std::string text;
    const auto line = [&](const std::string& utf8) { text += to_cp932(utf8) + "\r\n"; };
    const auto labels = [&] {
        for (const char* label : {"^A:Potential", "^A/:V", "^B:Current", "^B/:V"}) line(label);
    };
    const auto sample = [&](std::size_t k) {
        line(number("%.7g", samples.points[k].e) + "," + number("%.7g", samples.points[k].i));
    };
    const auto potential = [](double v) { return number("%.3f", v) + " V"; };

    line(";CV曲線 ｻﾝﾌﾟﾙ#:CV1");
    std::size_t next_cycle = 0;
    for (std::size_t k = 0; k < samples.points.size(); ++k) {
        // For starts {0, 160}, sample 0 is written alone before the first cycle heading, and
        // sample 160 both closes the first cycle and opens the second.
        if (next_cycle < samples.cycle_starts.size() && samples.cycle_starts[next_cycle] == k) {
            // The sample that starts a cycle also ends the block before it.
            sample(k);
            labels();
            ++next_cycle;
            line(";  " + std::to_string(next_cycle) + " サイクル目");
        }
        sample(k);
    }
    labels();
    line(";測定者 = ");
    line(";試料 = " + sample_name);
    line(";測定ソフト = KURVO Version 1.00.06");
    line(";アナログドライバ = crafted");
    line(";測定日時 = 01/02/26 10:00:00 \uFF5E 01/02/26 10:01:00");
    line(";自然電位 :  0 ");
    line(";待機電位 : 0.000 V");
    line(";開始電位 : " + potential(sweep.rising_first ? sweep.low_v : sweep.high_v));
    line(";LOW 電位 : " + potential(sweep.low_v));
    line(";HIGH 電位 : " + potential(sweep.high_v));
    line(";掃引速度 : " + number("%.3f", sweep.rate_v_per_s) + " V/s");
    line(";掃引回数 : " + std::to_string(sweep.cycles) + " 回");
    line(std::string(";掃引方向 : ") + (sweep.rising_first ? "上昇" : "下降"));
    line(";時間分解能 .05 ");
    return text;
}

}  // namespace kurvo::testing
