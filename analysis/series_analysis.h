#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/peak_report.h"

namespace kurvo {

// What a scan-rate study is asked for beyond the files.
struct SeriesSettings {
    int cycle = 2;  // the cycle of every file whose peaks are taken
    // Electrode area and bulk concentration of the species the forward sweep
    // converts: with both (and currents in amperes) the diffusion coefficient.
    std::optional<double> area_cm2;
    std::optional<double> concentration_mm;
    double electrons = 1;
    double temperature_k = 298.15;
    // A diffusion coefficient known otherwise, for k0 instead of the one found.
    std::optional<double> diffusion_cm2_s;
};

// One file of the series: its rate and the peaks of the chosen cycle.
struct RatePoint {
    std::string file;
    double rate_v_per_s = 0;
    std::optional<double> anodic_height;    // ipa
    std::optional<double> cathodic_height;  // ipc, negative
    std::optional<double> separation_v;     // dEp
    std::string note;                       // what the peak finder says of the cycle
    // Nicholson's ψ where n·ΔEp lies where the working curve is used.
    std::optional<double> psi;
    std::optional<double> rate_constant_cm_s;  // k0 from this rate alone
    // The forward peak's share of the reversible one that the series' k0
    // gives at this rate (Matsuda–Ayabe), where ψ was found.
    std::optional<double> kinetic_peak_ratio;
};

// Least-squares straight line y = slope·x + intercept.
struct LineFit {
    double slope = 0;
    double intercept = 0;
    double r_squared = 0;
    int points = 0;
};

// Nothing when fewer than three points are given or x does not vary.
std::optional<LineFit> fit_straight_line(const std::vector<double>& x,
                                         const std::vector<double>& y);

// What the peak separations say about the electrode kinetics.
enum class Kinetics {
    few_separations,  // fewer than three rates with both peaks
    reversible,       // ΔEp does not grow with the rate
    nearly_reversible,  // it grows, but stays below the usable part of the curve
    beyond_curve,     // n·ΔEp above the curve at every rate: Nicholson does not apply
    no_diffusion,     // k0 would need a diffusion coefficient
    found,
};

struct SeriesAnalysis {
    std::vector<RatePoint> points;  // by rising rate
    bool forward_anodic = true;     // the sweeps rise first
    std::optional<LineFit> anodic_fit;    // ipa against √v
    std::optional<LineFit> cathodic_fit;  // |ipc| against √v
    // From the forward peak's slope (Randles–Sevcik), given area and
    // concentration.
    std::optional<double> diffusion_cm2_s;
    // Where the peak separations give the kinetics: the forward peaks divided
    // by their kinetic_peak_ratio against √v, and the diffusion coefficient
    // from that line. A couple that is not reversible has lower peaks than
    // Randles–Sevcik assumes, the lower the faster the sweep.
    std::optional<LineFit> corrected_fit;
    std::optional<double> corrected_diffusion_cm2_s;
    // The fitted growth of n·ΔEp (at 25 °C) from the slowest to the fastest rate.
    std::optional<double> separation_rise_mv;
    Kinetics kinetics = Kinetics::few_separations;
    std::optional<double> rate_constant_cm_s;  // geometric mean of the rates that gave it
    std::vector<double> rate_constant_rates;   // those rates, V/s
    std::optional<double> kinetics_diffusion_cm2_s;  // the D k0 was computed with
    bool kinetics_diffusion_given = false;           // from the settings, not found
    bool kinetics_diffusion_corrected = false;       // corrected_diffusion_cm2_s
};

// ΔEp must grow by this much over the rates before it is read as kinetics.
inline constexpr double kSeparationRiseMv = 10;

// Why the files cannot be read as one series, or empty when they can: a
// file without the chosen cycle or without a sweep rate, files of another
// sample, driver or sweep program (a series differs in its rate alone),
// two files of the same rate, fewer than three rates.
std::string series_refusal(const std::vector<FileReport>& files, int cycle);

// The series of files that series_refusal accepts; currents as in the
// reports (amperes when with_amperes).
SeriesAnalysis analyse_series(const std::vector<FileReport>& files,
                              const SeriesSettings& settings, bool with_amperes);

}  // namespace kurvo
