// Scan-rate series built from peaks with known answers: the straight lines,
// the diffusion coefficient, k0 from Nicholson's curve and where it stops,
// and the series that cannot be read as one.

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/electrochemistry.h"
#include "analysis/nicholson.h"
#include "analysis/quasi_reversible_peak.h"
#include "analysis/series_analysis.h"
#include "analysis/series_report.h"

namespace kurvo {
namespace {

// Kept in rising order and at these places: the tests pick files by index, so files[2] is the one
// at 0.05 V/s, and the order test compares the sorted points with this list one by one.
const std::vector<double> kRates = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5};
constexpr double kArea = 0.0707, kConcentration = 5, kDiffusion = 6.5e-6;

using Value = std::function<std::optional<double>(double rate)>;

// The chosen cycle's peaks of one file; the first cycle has other peaks,
// which must not be taken.
FileReport rate_file(const std::string& name, double rate, std::optional<double> ipa,
                     std::optional<double> ipc, std::optional<double> separation_v,
                     bool rising_first = true)
{
    FileReport file;
    file.name = name;
    file.comment.sweep_rate_v_per_s = rate;
    file.comment.ascending_first = rising_first;
    file.comment.driver = "KURVO Simulated Board 1.0";
    file.comment.low_potential_v = -0.3;
    file.comment.high_potential_v = 0.8;
    file.comment.begin_potential_v = rising_first ? -0.3 : 0.8;
    CycleReport first;
    first.number = 1;
    // These heights and the 1.8 V between the two peaks fit none of the expected lines, so a peak
    // taken from cycle 1 by mistake shows up in the slope and in ΔEp.
    first.analysis.anodic = Peak{0.9, 9, 9, {}};
    first.analysis.cathodic = Peak{-0.9, -9, -9, {}};
    CycleReport second;
    second.number = 2;
    const double half_wave = 0.22;
    // The peaks lie evenly about the half-wave potential, so their distance is ΔEp: 0.057 V puts
    // them at 0.2485 and 0.1915 V. Without a separation they stand 60 mV apart, since only a
    // missing height leaves a peak out.
    const double half = separation_v.value_or(0.06) / 2;
    if (ipa) second.analysis.anodic = Peak{half_wave + half, *ipa, *ipa, {}};
    // ipc comes signed, so a cathodic peak is passed as a negative height. A missing height leaves
    // the peak out of the cycle, and with it that rate's ΔEp.
    if (ipc) second.analysis.cathodic = Peak{half_wave - half, *ipc, *ipc, {}};
    file.cycles = {first, second};
    return file;
}

std::vector<FileReport> series_of(const Value& ipa, const Value& ipc, const Value& separation,
                                  bool rising_first = true,
                                  const std::vector<double>& rates = kRates)
{
    std::vector<FileReport> files;
    for (double rate : rates)
        files.push_back(rate_file("cv_" + std::to_string(rate) + ".esv", rate, ipa(rate),
                                  ipc(rate), separation(rate), rising_first));
    return files;
}

// Heights of a diffusion-controlled peak, n electrons, at temperature.
Value randles_sevcik(double n = 1, double temperature = 298.15, double sign = 1)
{
    // Captured by value, because the returned function outlives the arguments it was made from.
    // The height is the slope times √v, so a tenth of the slope at 0.01 V/s; a sign of -1 makes it
    // a cathodic peak.
    return [=](double rate) {
        return sign * slope_from_diffusion(kDiffusion, n, kArea, kConcentration, temperature) *
               std::sqrt(rate);
    };
}

// Heights of the forward peak of a couple of this k0, as much below
// Randles–Sevcik's as its kinetics put them.
Value kinetic_peaks(double k0, double n = 1, double temperature = 298.15, double sign = 1)
{
    return [=](double rate) {
        const double psi = k0 / nicholson_scale_cm_s(kDiffusion, n, rate, temperature);
        // The peak ratio takes Λ, which is √π times Nicholson's ψ, so ψ is scaled before it is
        // passed; 0.5 is the transfer coefficient. ψ falls as the rate grows, so the fast peaks
        // are lowered most and the heights leave the straight line through zero.
        return *randles_sevcik(n, temperature, sign)(rate) *
               quasi_reversible_peak_ratio(std::sqrt(std::numbers::pi) * psi, 0.5);
    };
}

// ΔEp that Nicholson's curve gives a couple of this k0.
Value nicholson(double k0, double n = 1, double temperature = 298.15)
{
    return [=](double rate) -> std::optional<double> {
        const double psi = k0 / nicholson_scale_cm_s(kDiffusion, n, rate, temperature);
        const std::optional<double> mv = nicholson_separation_mv(psi);
        // When the curve gives no separation for this ψ, the empty value goes on to rate_file,
        // which falls back to 60 mV.
        if (!mv) return std::nullopt;
        // The curve is in mV for one electron at 298.15 K, and the separation scales as T/n. For
        // two electrons at 310 K, 100 mV becomes 0.1 / 2 · 310 / 298.15, about 0.052 V.
        return *mv / 1000 / n * temperature / 298.15;
    };
}

Value constant(double value)
{
    return [=](double) { return value; };
}

// Grows by per_decade for each tenfold rate and equals at_one at 1 V/s: log_line(0.6, 0.12) gives
// 0.48 at 0.1 V/s and 0.36 at 0.01 V/s.
Value log_line(double at_one, double per_decade)
{
    return [=](double rate) { return at_one + per_decade * std::log10(rate); };
}

// Area and concentration are what turn a slope into D. The electrons and temperature must be those
// the heights and separations were built with, or the expected D and k0 do not come back.
SeriesSettings with_electrode(double n = 1, double temperature = 298.15)
{
    SeriesSettings s;
    s.area_cm2 = kArea;
    s.concentration_mm = kConcentration;
    s.electrons = n;
    s.temperature_k = temperature;
    return s;
}

// A series, its settings and what the analysis must say of it. An empty diffusion or k0 means that
// none may be reported, not that it goes unchecked.
struct KnownSeries {
    const char* name;
    std::vector<FileReport> files;
    SeriesSettings settings;
    std::optional<double> diffusion;  // expected
    bool corrected;  // the diffusion coefficient comes from the peaks corrected for the kinetics
    Kinetics kinetics;
    std::optional<double> k0;  // expected
    std::size_t k0_rates = 0;
};

TEST(SeriesAnalysis, FindsTheKnownAnswersOfCraftedSeries)
{
    // With D given but neither area nor concentration, k0 can be worked out while no D can come
    // from the peaks, so that case expects a k0 and an empty diffusion.
    SeriesSettings known_diffusion;
    known_diffusion.diffusion_cm2_s = kDiffusion;
    // 0.30 V at 0.5 V/s is too wide to be read from the curve. The five slower rates still follow
    // k0 = 0.005, and k0 must come from those five.
    const Value partly = [](double rate) -> std::optional<double> {
        if (rate > 0.2) return 0.30;  // beyond the curve at the fastest rate
        return *nicholson(0.005)(rate);
    };
    constexpr bool corrected = true, as_found = false;

    // Heights and separations are set independently, so a row can pair reversible heights with a
    // growing ΔEp. In the falling-first row the anodic heights are halved: D goes as the square of
    // the slope, so reading the wrong peak would give about a quarter of the expected D.
    const std::vector<KnownSeries> cases = {
        {"reversible", series_of(randles_sevcik(), randles_sevcik(1, 298.15, -1), constant(0.057)),
         with_electrode(), kDiffusion, as_found, Kinetics::reversible, std::nullopt},
        {"quasi-reversible, D found",
         series_of(kinetic_peaks(0.005), randles_sevcik(1, 298.15, -1), nicholson(0.005)),
         with_electrode(), kDiffusion, corrected, Kinetics::found, 0.005, 6},
        {"quasi-reversible, D given",
         series_of(randles_sevcik(), randles_sevcik(1, 298.15, -1), nicholson(0.002)),
         known_diffusion, std::nullopt, corrected, Kinetics::found, 0.002, 6},
        {"two electrons at 310 K",
         series_of(kinetic_peaks(0.01, 2, 310), randles_sevcik(2, 310, -1),
                   nicholson(0.01, 2, 310)),
         with_electrode(2, 310), kDiffusion, corrected, Kinetics::found, 0.01, 6},
        {"falling first: the cathodic peak is the forward one",
         series_of([](double r) { return 0.5 * *randles_sevcik()(r); },
                   kinetic_peaks(0.005, 1, 298.15, -1), nicholson(0.005), false),
         with_electrode(), kDiffusion, corrected, Kinetics::found, 0.005, 6},
        {"irreversible", series_of(randles_sevcik(), randles_sevcik(1, 298.15, -1),
                                   log_line(0.6, 0.12)),
         with_electrode(), kDiffusion, as_found, Kinetics::beyond_curve, std::nullopt},
        {"beyond the curve at the fastest rate only",
         series_of(kinetic_peaks(0.005), randles_sevcik(1, 298.15, -1), partly),
         with_electrode(), kDiffusion, corrected, Kinetics::found, 0.005, 5},
        {"growing, but below the usable part of the curve",
         series_of(randles_sevcik(), randles_sevcik(1, 298.15, -1), log_line(0.0655, 0.007)),
         with_electrode(), kDiffusion, as_found, Kinetics::nearly_reversible, std::nullopt},
        {"growing, without a diffusion coefficient",
         series_of(randles_sevcik(), randles_sevcik(1, 298.15, -1), nicholson(0.005)), {},
         std::nullopt, corrected, Kinetics::no_diffusion, std::nullopt},
        {"two rates with both peaks",
         series_of(randles_sevcik(),
                   [](double r) {
                       // Of the rates 0.01, 0.05 and 0.2 V/s the last gets no cathodic peak. Three
                       // anodic peaks are still enough for a line and D, but two separations are
                       // too few for k0.
                       return r < 0.1 ? randles_sevcik(1, 298.15, -1)(r) : std::nullopt;
                   },
                   nicholson(0.005), true, {0.01, 0.05, 0.2}),
         with_electrode(), kDiffusion, as_found, Kinetics::few_separations, std::nullopt},
    };
    for (const KnownSeries& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<FileReport>& files = c.files;
        EXPECT_EQ(series_refusal(files, 2), "");
        const SeriesAnalysis s = analyse_series(files, c.settings, true);
        ASSERT_EQ(s.points.size(), files.size());
        EXPECT_EQ(s.corrected_fit.has_value(), c.corrected);
        if (c.diffusion) {
            const std::optional<double>& found =
                c.corrected ? s.corrected_diffusion_cm2_s : s.diffusion_cm2_s;
            ASSERT_TRUE(found);
            EXPECT_NEAR(*found, *c.diffusion, *c.diffusion * 1e-9);
            const std::optional<LineFit>& forward =
                s.forward_anodic ? s.anodic_fit : s.cathodic_fit;
            // The crafted heights are proportional to √v once any kinetic lowering is undone, so
            // the right line passes through zero with a perfect correlation.
            const LineFit& line = c.corrected ? *s.corrected_fit : *forward;
            EXPECT_NEAR(line.intercept, 0, 1e-12);
            EXPECT_NEAR(line.r_squared, 1, 1e-12);
            if (c.corrected) {
                // The peaks as found give the lower D of the reversible equation,
                // and k0 is worked out with the corrected one.
                EXPECT_LT(*s.diffusion_cm2_s, 0.95 * *c.diffusion);
                EXPECT_EQ(s.kinetics_diffusion_cm2_s, s.corrected_diffusion_cm2_s);
                EXPECT_TRUE(s.kinetics_diffusion_corrected);
            }
        } else {
            // This holds for a D given in the settings too: it serves k0 but is not reported as
            // found from the peaks.
            EXPECT_FALSE(s.diffusion_cm2_s);
            EXPECT_FALSE(s.corrected_diffusion_cm2_s);
        }
        EXPECT_EQ(s.kinetics, c.kinetics);
        if (c.k0) {
            ASSERT_TRUE(s.rate_constant_cm_s);
            EXPECT_NEAR(*s.rate_constant_cm_s, *c.k0, *c.k0 * 1e-9);
            EXPECT_EQ(s.rate_constant_rates.size(), c.k0_rates);
        } else {
            EXPECT_FALSE(s.rate_constant_cm_s);
        }
    }
}

// Runs the same couple rising and falling first, with both peaks lowered by the kinetics, so that
// only the direction decides which one is corrected and named in the table and the CSV.
TEST(SeriesAnalysis, TheReportNamesTheForwardPeakItCorrected)
{
    for (const bool rising_first : {true, false}) {
        SCOPED_TRACE(rising_first);
        const std::vector<FileReport> files =
            series_of(kinetic_peaks(0.005, 1, 298.15, 1), kinetic_peaks(0.005, 1, 298.15, -1),
                      nicholson(0.005), rising_first);
        const SeriesSettings settings = with_electrode();
        const SeriesAnalysis s = analyse_series(files, settings, true);
        std::ostringstream table, csv;
        print_series_table(table, s, settings, "", true);
        print_series_csv(csv, s, settings, true);
        const std::string peak = rising_first ? "ipa" : "|ipc|";
        EXPECT_NE(table.str().find("補正した " + peak + " の直線: 傾き "), std::string::npos)
            << table.str();
        EXPECT_NE(table.str().find("各速度の " + peak + " を、"), std::string::npos);
        EXPECT_NE(table.str().find("拡散係数 D = 6.5e-06 cm²/s（補正した " + peak), std::string::npos);
        // The corrected row, before k0's, with the slope and D of the corrected line.
        const std::string name = rising_first ? "ipa_corrected" : "ipc_corrected";
        std::istringstream lines(csv.str());
        std::vector<std::string> cells;
        for (std::string line; std::getline(lines, line) && cells.empty();) {
            if (line.rfind(name + ",", 0) != 0) continue;
            // The added comma keeps an empty last cell, which getline would otherwise drop, so the
            // count of 16 columns holds for a row without a note.
            std::istringstream fields(line + ",");
            for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
        }
        ASSERT_EQ(cells.size(), 16u) << csv.str();
        EXPECT_NEAR(std::stod(cells[9]), s.corrected_fit->slope, 1e-15);
        EXPECT_NEAR(std::stod(cells[13]), kDiffusion, kDiffusion * 1e-9);
    }
}

// Gives the two peaks different lines and takes one anodic peak away, so a fit that mixed them up
// or dropped the whole rate would show in the slopes or in the number of points.
TEST(SeriesAnalysis, FitsEachPeakAgainstTheRootOfTheRateFromItsOwnRates)
{
    // ipa = 2e-4 √v + 1e-6 where found; |ipc| on a line of its own.
    const Value ipa = [](double r) -> std::optional<double> {
        if (r == 0.05) return std::nullopt;
        return 2e-4 * std::sqrt(r) + 1e-6;
    };
    std::vector<FileReport> files =
        series_of(ipa, [](double r) { return -(1e-4 * std::sqrt(r) + 3e-6); }, constant(0.06));
    const SeriesAnalysis s = analyse_series(files, {}, true);
    ASSERT_TRUE(s.anodic_fit);
    EXPECT_EQ(s.anodic_fit->points, 5);
    EXPECT_NEAR(s.anodic_fit->slope, 2e-4, 1e-15);
    EXPECT_NEAR(s.anodic_fit->intercept, 1e-6, 1e-15);
    ASSERT_TRUE(s.cathodic_fit);
    EXPECT_EQ(s.cathodic_fit->points, 6);
    EXPECT_NEAR(s.cathodic_fit->slope, 1e-4, 1e-15);
    EXPECT_NEAR(s.cathodic_fit->intercept, 3e-6, 1e-15);
    // Without area and concentration, no diffusion coefficient.
    EXPECT_FALSE(s.diffusion_cm2_s);
    // The row of the rate without its anodic peak says so.
    EXPECT_EQ(s.points[2].rate_v_per_s, 0.05);
    EXPECT_NE(s.points[2].note, "");
}

TEST(SeriesAnalysis, ScatterLowersTheSquaredCorrelation)
{
    std::vector<double> x = {1, 2, 3, 4}, y = {1, 2, 3, 4};
    EXPECT_NEAR(fit_straight_line(x, y)->r_squared, 1, 1e-15);
    // The squared deviations of x and of y each sum to 5 and their products to 4, so r = 4 / 5 and
    // r² = 0.64.
    y = {1, 3, 2, 4};
    // r = 0.8 for these points.
    EXPECT_NEAR(fit_straight_line(x, y)->r_squared, 0.64, 1e-12);
    // Two points lie on a line whatever they are, and equal x leave no slope to find, so neither
    // gives a fit.
    EXPECT_FALSE(fit_straight_line({1, 2}, {1, 2}));
    EXPECT_FALSE(fit_straight_line({2, 2, 2}, {1, 2, 3}));
}

TEST(SeriesAnalysis, PutsTheRatesInOrderWhateverTheFilesOrder)
{
    std::vector<FileReport> files =
        series_of(randles_sevcik(), randles_sevcik(1, 298.15, -1), constant(0.06));
    std::swap(files[0], files[4]);
    std::swap(files[1], files[3]);
    const SeriesAnalysis s = analyse_series(files, {}, true);
    for (std::size_t k = 0; k < kRates.size(); ++k) EXPECT_EQ(s.points[k].rate_v_per_s, kRates[k]);
}

struct Refused {
    const char* name;
    std::function<void(std::vector<FileReport>&)> change;
    const char* says;
};

TEST(SeriesAnalysis, RefusesWhatIsNotOneSeries)
{
    // Each row spoils a good series in one way. Setting files[3] to 0.02 V/s clashes with
    // files[1], and a HIGH of 0.801 V is a whole millivolt away from 0.8 V.
    const std::vector<Refused> cases = {
        {"one rate", [](auto& f) { f.resize(1); }, "3 つ以上要ります（1 つしかありません）"},
        {"two rates", [](auto& f) { f.resize(2); }, "3 つ以上要ります（2 つしかありません）"},
        {"a rate that repeats", [](auto& f) { f[3].comment.sweep_rate_v_per_s = 0.02; },
         "は同じ掃引速度 (0.020 V/s) です"},
        {"one rate, every file", [](auto& f) {
             for (auto& file : f) file.comment.sweep_rate_v_per_s = 0.1;
         }, "は同じ掃引速度 (0.100 V/s) です"},
        {"another sample", [](auto& f) { f[2].comment.sample_name = "ferrocene"; },
         "では、試料が異なります"},
        {"another driver", [](auto& f) { f[5].comment.driver = "Board B"; },
         "では、アナログドライバが異なります"},
        {"another LOW potential", [](auto& f) { f[1].comment.low_potential_v = -0.5; },
         "では、LOW 電位が異なります"},
        {"another HIGH potential", [](auto& f) { f[1].comment.high_potential_v = 0.801; },
         "では、HIGH 電位が異なります"},
        {"another direction", [](auto& f) { f[4].comment.ascending_first = false; },
         "では、掃引方向が異なります"},
        {"no second cycle", [](auto& f) { f[4].cycles.pop_back(); },
         "には第 2 サイクルがありません"},
        {"no rate", [](auto& f) { f[0].comment.sweep_rate_v_per_s = 0; },
         "には掃引速度が記録されていません"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FileReport> files =
            series_of(randles_sevcik(), randles_sevcik(1, 298.15, -1), constant(0.06));
        c.change(files);
        EXPECT_NE(series_refusal(files, 2).find(c.says), std::string::npos)
            << series_refusal(files, 2);
    }
    // The same files taken at their first cycle are one series.
    std::vector<FileReport> files =
        series_of(randles_sevcik(), randles_sevcik(1, 298.15, -1), constant(0.06));
    // Cycle 1 is still there, so taking away the second cycle matters only when cycle 2 is asked
    // for.
    files[4].cycles.pop_back();
    EXPECT_EQ(series_refusal(files, 1), "");
    // Potentials that round to the same millivolt are the same.
    files[2].comment.low_potential_v = -0.3004;
    EXPECT_EQ(series_refusal(files, 1), "");
}

}  // namespace
}  // namespace kurvo
