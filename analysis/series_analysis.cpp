/*
 * Takes files that differ in sweep rate as one series and derives from their peaks the lines
 * against √v, the diffusion coefficient and the rate constant k0. series_refusal has to come
 * first, since analyse_series does not repeat its checks. One SeriesAnalysis is passed along and
 * filled in stages: the points and plain lines, then ψ for each rate, then the corrected peaks,
 * then k0. When find_psi fails, the last two stages are left out and series.kinetics says why.
 */
#include "analysis/series_analysis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/electrochemistry.h"
#include "analysis/nicholson.h"
#include "analysis/quasi_reversible_peak.h"
#include "base/number_text.h"

namespace kurvo {
namespace {

// The files give their potentials to the millivolt and their rate to the
// millivolt per second.
constexpr double kSamePotentialV = 0.0005;
// Far below the 0.001 V/s step of the recorded rates, so it absorbs rounding without joining
// neighbouring rates.
constexpr double kSameRateVPerS = 1e-9;
// Two points always lie on a line, so three are the fewest whose scatter r² can show.
constexpr int kFewestRates = 3;

std::string quoted(const std::string& name) { return "「" + name + "」"; }

std::string rate_text(double rate) { return format_number(rate, "#0.000 V/s"); }

// The pointer leads into the caller's report and lasts only as long as that does; null when the
// cycle is absent.
const CycleReport* chosen_cycle(const FileReport& file, int cycle)
{
    for (const CycleReport& c : file.cycles)
        if (c.number == cycle) return &c;
    return nullptr;
}

// What two files of one series must share, and its name; empty when they do.
std::string difference(const DataFileComment& a, const DataFileComment& b)
{
    // Half a millivolt of tolerance: 0.1000 and 0.1004 V agree, 0.100 and 0.101 V do not.
    const auto apart = [](double x, double y) { return std::abs(x - y) > kSamePotentialV; };
    if (a.sample_name != b.sample_name) return "試料";
    if (a.driver != b.driver) return "アナログドライバ";
    if (apart(a.begin_potential_v, b.begin_potential_v)) return "開始電位";
    if (apart(a.low_potential_v, b.low_potential_v)) return "LOW 電位";
    if (apart(a.high_potential_v, b.high_potential_v)) return "HIGH 電位";
    if (a.ascending_first != b.ascending_first) return "掃引方向";
    return {};
}

// ln-mean: the rates' values of k0 spread by factors, not by amounts.
double geometric_mean(const std::vector<double>& values)
{
    // Needs at least one value and positive ones; 0.001 and 0.1 give 0.01, where the plain mean
    // would be 0.0505. Both callers run after find_psi has found a ψ, so the list is not empty.
    double sum = 0;
    for (double v : values) sum += std::log(v);
    return std::exp(sum / static_cast<double>(values.size()));
}

// ψ of each rate whose n·ΔEp lies on the usable part of Nicholson's curve;
// false, with the reason in series.kinetics, where the separations give no k0.
bool find_psi(SeriesAnalysis& series, const SeriesSettings& settings)
{
    std::vector<double> log_rates, separations;
    for (const RatePoint& p : series.points) {
        if (!p.separation_v) continue;
        log_rates.push_back(std::log10(p.rate_v_per_s));
        separations.push_back(
            separation_at_25c_mv(*p.separation_v, settings.electrons, settings.temperature_k));
    }
    // Also fails with fewer than three separations, which is the usual way to few_separations.
    const std::optional<LineFit> trend = fit_straight_line(log_rates, separations);
    if (!trend) {
        series.kinetics = Kinetics::few_separations;
        return false;
    }
    const auto [slowest, fastest] = std::minmax_element(log_rates.begin(), log_rates.end());
    // The rise is read off the fitted line, not the two end points, so that one stray separation
    // counts for less. A slope of 20 mV per decade from 0.01 to 1 V/s, two decades, gives 40 mV.
    series.separation_rise_mv = trend->slope * (*fastest - *slowest);

    // Tested before the rise: separations that all lie above the table could be flat too, and
    // would otherwise pass for reversible.
    if (std::all_of(separations.begin(), separations.end(),
                    [](double mv) { return mv > kNicholsonTableHighestMv; })) {
        series.kinetics = Kinetics::beyond_curve;
        return false;
    }
    if (*series.separation_rise_mv < kSeparationRiseMv) {
        series.kinetics = Kinetics::reversible;
        return false;
    }

    // ψ is written only after the tests above, so a series refused by them leaves every psi empty.
    // Points under the usable range also stay empty, and later steps that need a ψ of their own
    // pass over them.
    for (RatePoint& p : series.points) {
        if (!p.separation_v) continue;
        const double mv =
            separation_at_25c_mv(*p.separation_v, settings.electrons, settings.temperature_k);
        if (mv >= kNicholsonUsableLowestMv) p.psi = nicholson_psi(mv);
    }
    if (std::none_of(series.points.begin(), series.points.end(),
                     [](const RatePoint& p) { return p.psi.has_value(); })) {
        // With no ψ at all, nearly_reversible requires every separation to be under the usable
        // range; a single one above it makes the result beyond_curve.
        const bool below = std::all_of(separations.begin(), separations.end(),
                                       [](double mv) { return mv < kNicholsonUsableLowestMv; });
        series.kinetics = below ? Kinetics::nearly_reversible : Kinetics::beyond_curve;
        return false;
    }
    return true;
}

// k0 / √D as the rates' ψ give it together. Each rate's k0 is
// ψ √(π D n F v / RT), so the ratio needs no diffusion coefficient, and
// neither does the kinetic share of the peaks, which depends on Λ = k0 / √(D n F v / RT)
// alone: the peaks can be corrected before D is known.
double rate_constant_per_root_diffusion(const SeriesAnalysis& series,
                                        const SeriesSettings& settings)
{
    std::vector<double> values;
    for (const RatePoint& p : series.points)
        if (p.psi)
            values.push_back(*p.psi * nicholson_scale_cm_s(1, settings.electrons, p.rate_v_per_s,
                                                           settings.temperature_k));
    return geometric_mean(values);
}

// The forward peaks as a reversible couple would give them, each divided by
// the share that the series' k0 leaves of it at its rate, and the
// Randles–Sevcik line and D of those.
void correct_forward_peaks(SeriesAnalysis& series, const SeriesSettings& settings,
                           bool with_amperes)
{
    const double per_root_diffusion = rate_constant_per_root_diffusion(series, settings);
    std::vector<double> x, y;
    for (RatePoint& p : series.points) {
        const std::optional<double>& forward =
            series.forward_anodic ? p.anodic_height : p.cathodic_height;
        if (!forward) continue;
        // Turns the common k0 / √D back into a ψ for this rate, so that peaks without a ψ of their
        // own are corrected as well. The scale grows with √v: four times the rate halves ψ.
        const double psi = per_root_diffusion / nicholson_scale_cm_s(1, settings.electrons,
                                                                     p.rate_v_per_s,
                                                                     settings.temperature_k);
        p.kinetic_peak_ratio = quasi_reversible_peak_ratio(std::sqrt(std::numbers::pi) * psi,
                                                           kNicholsonTransferCoefficient);
        x.push_back(std::sqrt(p.rate_v_per_s));
        // Cathodic heights are negative and are turned round to give a rising line in either
        // direction. A ratio of 0.8 raises a peak of 8 to 10.
        y.push_back((series.forward_anodic ? *forward : -*forward) / *p.kinetic_peak_ratio);
    }
    // Empty with fewer than three forward peaks, and then there is no corrected diffusion
    // coefficient either.
    series.corrected_fit = fit_straight_line(x, y);
    if (with_amperes && settings.area_cm2 && settings.concentration_mm && series.corrected_fit &&
        series.corrected_fit->slope > 0)
        series.corrected_diffusion_cm2_s = diffusion_from_slope(
            series.corrected_fit->slope, settings.electrons, *settings.area_cm2,
            *settings.concentration_mm, settings.temperature_k);
}

void find_rate_constant(SeriesAnalysis& series, const SeriesSettings& settings)
{
    // The given diffusion coefficient comes first, then the corrected one, then that of the plain
    // line; the two flags record which was used. The corrected one exists only if
    // correct_forward_peaks ran before.
    series.kinetics_diffusion_given = settings.diffusion_cm2_s.has_value();
    series.kinetics_diffusion_corrected =
        !series.kinetics_diffusion_given && series.corrected_diffusion_cm2_s.has_value();
    if (series.kinetics_diffusion_given)
        series.kinetics_diffusion_cm2_s = settings.diffusion_cm2_s;
    else if (series.kinetics_diffusion_corrected)
        series.kinetics_diffusion_cm2_s = series.corrected_diffusion_cm2_s;
    else
        series.kinetics_diffusion_cm2_s = series.diffusion_cm2_s;
    // The ψ values stay in the points, but without D they give no k0.
    if (!series.kinetics_diffusion_cm2_s) {
        series.kinetics = Kinetics::no_diffusion;
        return;
    }
    std::vector<double> constants;
    for (RatePoint& p : series.points) {
        if (!p.psi) continue;
        p.rate_constant_cm_s =
            *p.psi * nicholson_scale_cm_s(*series.kinetics_diffusion_cm2_s, settings.electrons,
                                          p.rate_v_per_s, settings.temperature_k);
        constants.push_back(*p.rate_constant_cm_s);
        // Follows the order of series.points, so the rates that contributed come out ascending.
        series.rate_constant_rates.push_back(p.rate_v_per_s);
    }
    series.rate_constant_cm_s = geometric_mean(constants);
    series.kinetics = Kinetics::found;
}

}  // namespace

// Least squares about the means; surplus values of the longer list are ignored. For x = 1, 2, 3
// and y = 2, 4, 6, sxx is 2 and sxy is 4, so the slope is 2, the intercept 4 − 2 · 2 = 0 and r² =
// 16 / (2 · 8) = 1.
std::optional<LineFit> fit_straight_line(const std::vector<double>& x,
                                         const std::vector<double>& y)
{
    const std::size_t n = std::min(x.size(), y.size());
    if (n < kFewestRates) return std::nullopt;
    double mx = 0, my = 0;
    for (std::size_t k = 0; k < n; ++k) {
        mx += x[k];
        my += y[k];
    }
    mx /= static_cast<double>(n);
    my /= static_cast<double>(n);
    double sxx = 0, sxy = 0, syy = 0;
    for (std::size_t k = 0; k < n; ++k) {
        sxx += (x[k] - mx) * (x[k] - mx);
        sxy += (x[k] - mx) * (y[k] - my);
        syy += (y[k] - my) * (y[k] - my);
    }
    // Equal x values allow no slope; written this way round, the test also turns away NaN.
    if (!(sxx > 0)) return std::nullopt;
    LineFit fit;
    fit.slope = sxy / sxx;
    fit.intercept = my - fit.slope * mx;
    // A flat line through flat data fits it exactly.
    fit.r_squared = syy > 0 ? sxy * sxy / (sxx * syy) : 1.0;
    fit.points = static_cast<int>(n);
    return fit;
}

// Returns the first obstacle as a message, or an empty text. Each file is checked alone, then
// against the first, then pairwise for its rate, and the count comes last, so two files that do
// not match are told so before being told they are too few. An empty list ends at the count.
std::string series_refusal(const std::vector<FileReport>& files, int cycle)
{
    for (const FileReport& file : files) {
        if (!chosen_cycle(file, cycle))
            return quoted(file.name) + "には第 " + std::to_string(cycle) +
                   " サイクルがありません（--cycle でほかのサイクルを選べます）。";
        // Everything later takes the root or logarithm of the rate, so zero, negative and NaN are
        // refused.
        if (!(file.comment.sweep_rate_v_per_s > 0))
            return quoted(file.name) + "には掃引速度が記録されていません。";
    }
    for (std::size_t k = 1; k < files.size(); ++k) {
        const std::string differs = difference(files.front().comment, files[k].comment);
        if (!differs.empty())
            return quoted(files.front().name) + "と" + quoted(files[k].name) + "では、" + differs +
                   "が異なります。連続測定の解析には、同じ試料を掃引速度だけ変えて測った"
                   "ファイルを与えてください。";
    }
    // Every pair is compared because the files are still in the order given, not sorted by rate.
    for (std::size_t a = 0; a < files.size(); ++a)
        for (std::size_t b = a + 1; b < files.size(); ++b)
            if (std::abs(files[a].comment.sweep_rate_v_per_s -
                         files[b].comment.sweep_rate_v_per_s) <= kSameRateVPerS)
                return quoted(files[a].name) + "と" + quoted(files[b].name) +
                       "は同じ掃引速度 (" + rate_text(files[a].comment.sweep_rate_v_per_s) +
                       ") です。速度ごとに 1 つのファイルを与えてください。";
    if (files.size() < kFewestRates)
        return "連続測定の解析には掃引速度の異なるファイルが 3 つ以上要ります（" +
               std::to_string(files.size()) + " つしかありません）。";
    return {};
}

SeriesAnalysis analyse_series(const std::vector<FileReport>& files,
                              const SeriesSettings& settings, bool with_amperes)
{
    SeriesAnalysis series;
    // The first file speaks for all, since series_refusal has made sure that they sweep the same
    // way.
    if (!files.empty()) series.forward_anodic = files.front().comment.ascending_first;
    for (const FileReport& file : files) {
        const CycleReport* cycle = chosen_cycle(file, settings.cycle);
        if (!cycle) continue;
        RatePoint p;
        p.file = file.name;
        p.rate_v_per_s = file.comment.sweep_rate_v_per_s;
        const CycleAnalysis& a = cycle->analysis;
        // A peak that was not found leaves its height empty; the point is kept, and the fits pass
        // over it.
        if (a.anodic) p.anodic_height = a.anodic->height;
        if (a.cathodic) p.cathodic_height = a.cathodic->height;
        p.separation_v = a.separation_v();
        p.note = cycle_note(a);
        series.points.push_back(std::move(p));
    }
    std::sort(series.points.begin(), series.points.end(),
              [](const RatePoint& a, const RatePoint& b) {
                  return a.rate_v_per_s < b.rate_v_per_s;
              });

    std::vector<double> anodic_x, anodic_y, cathodic_x, cathodic_y;
    for (const RatePoint& p : series.points) {
        // The peak current of a diffusing species grows with √v: from 0.01 to 0.04 V/s the root
        // goes from 0.1 to 0.2 and the peak doubles.
        const double root = std::sqrt(p.rate_v_per_s);
        if (p.anodic_height) {
            anodic_x.push_back(root);
            anodic_y.push_back(*p.anodic_height);
        }
        if (p.cathodic_height) {
            cathodic_x.push_back(root);
            cathodic_y.push_back(-*p.cathodic_height);
        }
    }
    series.anodic_fit = fit_straight_line(anodic_x, anodic_y);
    series.cathodic_fit = fit_straight_line(cathodic_x, cathodic_y);

    const std::optional<LineFit>& forward =
        series.forward_anodic ? series.anodic_fit : series.cathodic_fit;
    // D needs amperes, area, concentration and a rising line; if one is missing it stays empty,
    // while the fits are still reported.
    if (with_amperes && settings.area_cm2 && settings.concentration_mm && forward &&
        forward->slope > 0)
        series.diffusion_cm2_s =
            diffusion_from_slope(forward->slope, settings.electrons, *settings.area_cm2,
                                 *settings.concentration_mm, settings.temperature_k);

    // The order matters: the correction uses the ψ values, and the rate constant may use the
    // corrected D.
    if (find_psi(series, settings)) {
        correct_forward_peaks(series, settings, with_amperes);
        find_rate_constant(series, settings);
    }
    return series;
}

}  // namespace kurvo
