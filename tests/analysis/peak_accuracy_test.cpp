// The peak analysis against curves with known answers, read back from data
// files as a run would have saved them: simulated couples, whose answer is
// the same curve sampled densely, and Gaussian peaks, whose answer is exact.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/peak_report.h"
#include "formats/data_file_reader.h"
#include "tests/analysis/crafted_voltammogram.h"

namespace kurvo {
namespace {

using testing::Background;
using testing::CraftedCurve;
using testing::CraftedSamples;
using testing::CraftedSweep;
using testing::GaussianPeak;

constexpr double kPotentialTolerance = 0.002;  // V
constexpr double kHeightTolerance = 0.02;      // of the height

// The analysis of the first cycle of the data file holding the samples.
CycleAnalysis analysed(const CraftedSweep& sweep, const CraftedSamples& samples)
{
    const DataFileReadResult read = parse_data_file(testing::data_file_bytes(sweep, samples));
    EXPECT_TRUE(read.file) << read.error;
    if (!read.file) return {};
    const FileReport report = analyse_file("crafted.esv", *read.file, std::nullopt);
    EXPECT_EQ(report.cycles.size(), static_cast<std::size_t>(sweep.cycles));
    return report.cycles.empty() ? CycleAnalysis{} : report.cycles.front().analysis;
}

// What the analysis should find.
struct Truth {
    double epa = 0, ipa = 0, epc = 0, ipc = 0;
    double ratio() const { return std::abs(ipc / ipa); }
};

// The extreme of the current on each leg of a curve sampled a quarter
// millivolt apart, and its height over the baseline the analysis finds at
// that density.
Truth dense_truth(const CraftedCurve& curve)
{
    const std::vector<CurvePoint> points = testing::sampled(curve, 0.00025).points;
    const CycleAnalysis dense = analyse_cycle(points, curve.sweep.rising_first);
    EXPECT_TRUE(dense.anodic && dense.cathodic);
    if (!dense.anodic || !dense.cathodic) return {};
    Truth t;
    const std::size_t turn = points.size() / 2;
    std::size_t top = 0, bottom = turn;
    for (std::size_t k = 0; k < turn; ++k)
        if (points[k].i > points[top].i) top = k;
    for (std::size_t k = turn; k < points.size(); ++k)
        if (points[k].i < points[bottom].i) bottom = k;
    t.epa = points[top].e;
    t.ipa = points[top].i - dense.anodic->baseline.at(t.epa);
    t.epc = points[bottom].e;
    t.ipc = points[bottom].i - dense.cathodic->baseline.at(t.epc);
    return t;
}

// For a Gaussian peak on a straight background: the highest current of
// peak and background together, found on a grid of 1 µV, and the peak's
// height there.
std::pair<double, double> gaussian_top(const GaussianPeak& p, double slope)
{
    const double sign = p.height > 0 ? 1.0 : -1.0;
    const auto g = [&](double e) {
        const double z = (e - p.potential_v) / p.width_v;
        return p.height * std::exp(-z * z / 2);
    };
    double best = p.potential_v;
    for (double e = p.potential_v - 0.02; e <= p.potential_v + 0.02; e += 1e-6)
        if (sign * (g(e) + slope * e) > sign * (g(best) + slope * best)) best = e;
    return {best, g(best)};
}

Truth gaussian_truth(const GaussianPeak& anodic, const GaussianPeak& cathodic, double slope)
{
    const auto [epa, ipa] = gaussian_top(anodic, slope);
    const auto [epc, ipc] = gaussian_top(cathodic, slope);
    return {epa, ipa, epc, ipc};
}

void expect_near_truth(const CycleAnalysis& a, const Truth& t, double potential_tolerance,
                       double height_tolerance)
{
    ASSERT_TRUE(a.anodic);
    ASSERT_TRUE(a.cathodic);
    EXPECT_NEAR(a.anodic->potential_v, t.epa, potential_tolerance);
    EXPECT_NEAR(a.cathodic->potential_v, t.epc, potential_tolerance);
    EXPECT_NEAR(a.anodic->height / t.ipa, 1.0, height_tolerance);
    EXPECT_NEAR(a.cathodic->height / t.ipc, 1.0, height_tolerance);
}

CraftedSweep sweep_at(double rate_v_per_s)
{
    CraftedSweep s;
    s.rate_v_per_s = rate_v_per_s;
    return s;
}

// A symmetric pair of peaks 60 mV apart on a sloping background with a
// charging current.
const GaussianPeak kGaussianAnodic{0.25, 1.0, 0.045};
const GaussianPeak kGaussianCathodic{0.19, -1.0, 0.045};
const Background kSloping{0.1, 0.3, 0.05};

struct Shape {
    const char* name;
    CraftedCurve curve;
    Truth truth;
};

const std::vector<Shape>& shapes()
{
    static const std::vector<Shape> all = [] {
        std::vector<Shape> out;
        const auto couple = [&](const char* name, const char* preset, double rate) {
            const CraftedCurve curve =
                testing::couple_curve(sweep_at(rate), {testing::preset_couple(preset)});
            out.push_back({name, curve, dense_truth(curve)});
        };
        couple("ReversibleAt0.2VPerS", "reversible", 0.2);
        couple("ReversibleAt1VPerS", "reversible", 1.0);
        couple("QuasiReversibleAt0.2VPerS", "quasi-reversible", 0.2);
        out.push_back(
            {"GaussianOnASlope",
             testing::gaussian_curve(sweep_at(0.2), {kGaussianAnodic, kGaussianCathodic}, kSloping),
             gaussian_truth(kGaussianAnodic, kGaussianCathodic, kSloping.slope)});
        return out;
    }();
    return all;
}

// Up to 25 mV between samples every sampling phase places the peaks within
// 2 mV and their heights within 2 %.
TEST(PeakAccuracy, SamplesUpTo25MillivoltsApartPlaceThePeaks)
{
    for (const Shape& shape : shapes()) {
        for (const double spacing_mv : {2.0, 5.0, 10.0, 15.0, 20.0, 25.0}) {
            for (const double phase : {0.0, 0.25, 0.5, 0.75}) {
                SCOPED_TRACE(std::string(shape.name) + " " + std::to_string(spacing_mv) +
                             " mV, phase " + std::to_string(phase));
                const CraftedSamples samples =
                    testing::sampled(shape.curve, spacing_mv / 1000, phase);
                const CycleAnalysis a = analysed(shape.curve.sweep, samples);
                expect_near_truth(a, shape.truth, kPotentialTolerance, kHeightTolerance);
                EXPECT_FALSE(a.anodic_sparse_v);
                EXPECT_FALSE(a.cathodic_sparse_v);
            }
        }
    }
}

// However far apart the samples lie, a peak the analysis reports is right,
// and one it cannot place comes with the spacing instead of numbers.
TEST(PeakAccuracy, SparserSamplesGiveRightNumbersOrTheirSpacing)
{
    for (const Shape& shape : shapes()) {
        for (const double spacing_mv : {28.0, 32.0, 36.0, 40.0, 50.0, 60.0, 75.0, 100.0}) {
            for (const double phase : {0.0, 0.5}) {
                SCOPED_TRACE(std::string(shape.name) + " " + std::to_string(spacing_mv) +
                             " mV, phase " + std::to_string(phase));
                const CraftedSamples samples =
                    testing::sampled(shape.curve, spacing_mv / 1000, phase);
                const CycleAnalysis a = analysed(shape.curve.sweep, samples);
                if (a.anodic) {
                    EXPECT_NEAR(a.anodic->potential_v, shape.truth.epa, kPotentialTolerance);
                    EXPECT_NEAR(a.anodic->height / shape.truth.ipa, 1.0, kHeightTolerance);
                } else {
                    ASSERT_TRUE(a.anodic_sparse_v);
                    EXPECT_NEAR(*a.anodic_sparse_v * 1000, spacing_mv, 1.0);
                }
                if (a.cathodic) {
                    EXPECT_NEAR(a.cathodic->potential_v, shape.truth.epc, kPotentialTolerance);
                    EXPECT_NEAR(a.cathodic->height / shape.truth.ipc, 1.0, kHeightTolerance);
                } else {
                    ASSERT_TRUE(a.cathodic_sparse_v);
                    EXPECT_NEAR(*a.cathodic_sparse_v * 1000, spacing_mv, 1.0);
                }
            }
        }
    }
}

// The bound is half the width of the steeper side of the peak at half its
// height: about 29 mV for the reversible couple's peaks, and less for a
// narrow peak.
TEST(PeakAccuracy, SamplesBeyondWhatTheMethodResolvesAreNamed)
{
    const CraftedCurve reversible =
        testing::couple_curve(sweep_at(0.2), {testing::preset_couple("reversible")});
    const CraftedCurve narrow =
        testing::gaussian_curve(sweep_at(0.2), {{0.25, 1.0, 0.02}, {0.19, -1.0, 0.02}}, kSloping);
    const struct {
        const char* name;
        const CraftedCurve& curve;
        double spacing_mv;
    } cases[] = {
        {"Reversible35mV", reversible, 35},
        {"Reversible50mV", reversible, 50},
        {"Reversible100mV", reversible, 100},
        {"Gaussian20mVWideAt25mV", narrow, 25},
    };
    for (const auto& c : cases) {
        for (const double phase : {0.0, 0.3, 0.6}) {
            SCOPED_TRACE(std::string(c.name) + " phase " + std::to_string(phase));
            const CycleAnalysis a =
                analysed(c.curve.sweep, testing::sampled(c.curve, c.spacing_mv / 1000, phase));
            EXPECT_FALSE(a.anodic);
            EXPECT_FALSE(a.cathodic);
            ASSERT_TRUE(a.anodic_sparse_v);
            EXPECT_NEAR(*a.anodic_sparse_v * 1000, c.spacing_mv, 1.0);
            EXPECT_EQ(cycle_note(a), "測定点の間隔 " + std::to_string(int(c.spacing_mv)) + " mV");
        }
    }
}

// A wave before the main one on the same leg: each baseline comes from the
// foot of its own wave, the main peak is the one standing highest above
// its own, and the others are counted. For couples, what is left of the
// earlier wave under the later one falls off as diffusion has it.
TEST(PeakAccuracy, AnEarlierWaveLeavesTheMainPeakRight)
{
    CraftedSweep sweep = sweep_at(0.2);
    sweep.low_v = -0.5;
    const RedoxCouple main = testing::preset_couple("reversible");
    const auto couples_with = [&](double share, bool before) {
        RedoxCouple other = main;
        other.formal_potential_v = main.formal_potential_v + (before ? -0.35 : 0.35);
        other.bulk_r_mm = main.bulk_r_mm * share;
        return testing::couple_curve(sweep, {main, other});
    };
    const Truth couple_alone = dense_truth(testing::couple_curve(sweep, {main}));
    const auto gaussians = [&](double earlier, double later, double slope) {
        return testing::gaussian_curve(
            sweep, {{-0.1, earlier, 0.045}, {0.25, later, 0.045}, kGaussianCathodic},
            {0.05, slope, 0.05});
    };
    const struct {
        const char* name;
        CraftedCurve curve;
        Truth truth;
    } cases[] = {
        {"SmallGaussianBefore", gaussians(0.2, 1.0, 0),
         gaussian_truth({0.25, 1.0, 0.045}, kGaussianCathodic, 0)},
        {"LargerGaussianBefore", gaussians(0.6, 1.0, 0),
         gaussian_truth({0.25, 1.0, 0.045}, kGaussianCathodic, 0)},
        {"GaussianBeforeOnASlope", gaussians(0.6, 1.0, 0.3),
         gaussian_truth({0.25, 1.0, 0.045}, kGaussianCathodic, 0.3)},
        {"MainGaussianFirst", gaussians(1.0, 0.6, 0),
         gaussian_truth({-0.1, 1.0, 0.045}, kGaussianCathodic, 0)},
        {"SmallCoupleBefore", couples_with(0.2, true), couple_alone},
        {"LargerCoupleBefore", couples_with(0.6, true), couple_alone},
    };
    for (const auto& c : cases) {
        for (const double phase : {0.0, 0.5}) {
            SCOPED_TRACE(std::string(c.name) + " phase " + std::to_string(phase));
            const CycleAnalysis a = analysed(c.curve.sweep, testing::sampled(c.curve, 0.01, phase));
            ASSERT_TRUE(a.anodic);
            EXPECT_NEAR(a.anodic->potential_v, c.truth.epa, kPotentialTolerance);
            EXPECT_NEAR(a.anodic->height / c.truth.ipa, 1.0, kHeightTolerance);
            EXPECT_EQ(a.other_anodic_waves, 1);
            ASSERT_TRUE(a.separation_v());
            EXPECT_NEAR(*a.separation_v(), c.truth.epa - c.truth.epc, 2 * kPotentialTolerance);
            EXPECT_NE(cycle_note(a).find("ほかにも酸化ピークあり"), std::string::npos);
        }
    }

    // The larger couple first: it is the main peak both ways, and on the
    // reverse leg it stands on what both forward waves leave.
    const Truth larger_alone = [&] {
        RedoxCouple larger = main;
        larger.formal_potential_v -= 0.35;
        return dense_truth(testing::couple_curve(sweep, {larger}));
    }();
    const CraftedCurve larger_first = [&] {
        RedoxCouple larger = main, smaller = main;
        larger.formal_potential_v -= 0.35;
        smaller.bulk_r_mm *= 0.6;
        return testing::couple_curve(sweep, {larger, smaller});
    }();
    const CycleAnalysis a = analysed(sweep, testing::sampled(larger_first, 0.01));
    expect_near_truth(a, larger_alone, kPotentialTolerance, kHeightTolerance);
    EXPECT_EQ(a.other_anodic_waves, 1);
    EXPECT_EQ(a.other_cathodic_waves, 1);
}

// The reverse peak stands on what the forward wave leaves, its current
// falling off as diffusion has it. The answer is the same couple swept on
// beyond the turn, less the turn of the charging current: over that, the
// reverse peak is as high as the theory has it (about as high as the
// forward one), wherever the sweep turns once the forward wave has fallen
// off well.
TEST(PeakAccuracy, TheReversePeakStandsOnTheForwardWavesDecay)
{
    const struct {
        const char* name;
        const char* preset;
        double beyond_v;  // the turn, beyond the formal potential
    } cases[] = {
        {"Reversible0.3V", "reversible", 0.3},
        {"Reversible0.5V", "reversible", 0.5},
        {"Reversible0.8V", "reversible", 0.8},
        {"QuasiReversible0.5V", "quasi-reversible", 0.5},
        {"QuasiReversible0.8V", "quasi-reversible", 0.8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RedoxCouple couple = testing::preset_couple(c.preset);
        CraftedSweep sweep = sweep_at(0.2);
        sweep.high_v = couple.formal_potential_v + c.beyond_v;
        CraftedSweep swept_on = sweep;
        swept_on.high_v += 2;
        const CraftedCurve curve = testing::couple_curve(sweep, {couple});
        const CraftedCurve on = testing::couple_curve(swept_on, {couple});
        const Truth t = dense_truth(curve);
        const double turn = sweep.leg_v();
        const double at_reverse_peak = turn + (sweep.high_v - t.epc);
        const double charging_turn = on.current(turn + 0.01) - curve.current(turn + 0.01);
        const double reverse = curve.current(at_reverse_peak) -
                               (on.current(at_reverse_peak) - charging_turn);
        const double ratio = std::abs(reverse / t.ipa);
        for (const double phase : {0.0, 0.5}) {
            SCOPED_TRACE(phase);
            const CycleAnalysis a = analysed(sweep, testing::sampled(curve, 0.01, phase));
            ASSERT_TRUE(a.current_ratio());
            EXPECT_NEAR(*a.current_ratio(), ratio, 0.005);
            EXPECT_NEAR(a.cathodic->height / reverse, 1.0, 0.005);
        }
    }
}

struct Scatter {
    double mean = 0;
    double rms = 0;
};

Scatter scatter(const std::vector<double>& errors)
{
    Scatter s;
    for (double e : errors) {
        s.mean += e / static_cast<double>(errors.size());
        s.rms += e * e / static_cast<double>(errors.size());
    }
    s.rms = std::sqrt(s.rms);
    return s;
}

// Uniform noise of ±5 % of the peak on the current, in pairs of runs with
// the same noise both ways round, shifts the heights and their ratio by
// less than 0.5 % on average, and scatters single heights by less than 4 %.
// The potentials lean outward by less than 1.5 mV.
TEST(PeakAccuracy, NoiseLeavesHeightsAndRatioRightOnAverage)
{
    const Shape& reversible = shapes().front();
    const Shape& gaussian = shapes().back();
    const struct {
        const Shape& shape;
        double spacing_mv;
    } cases[] = {{reversible, 10}, {reversible, 5}, {gaussian, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shape.name) + " " + std::to_string(c.spacing_mv) + " mV");
        const Truth& t = c.shape.truth;
        std::vector<double> epa, epc, ipa, ipc, ratio;
        for (unsigned seed = 1; seed <= 60; ++seed) {
            for (const double sign : {1.0, -1.0}) {
                CraftedSamples samples =
                    testing::sampled(c.shape.curve, c.spacing_mv / 1000, (seed % 4) / 4.0);
                testing::add_uniform_noise(samples, 0.05 * t.ipa, 0, seed, sign);
                const CycleAnalysis a = analysed(c.shape.curve.sweep, samples);
                ASSERT_TRUE(a.current_ratio()) << seed;
                epa.push_back(a.anodic->potential_v - t.epa);
                epc.push_back(a.cathodic->potential_v - t.epc);
                ipa.push_back(a.anodic->height / t.ipa - 1);
                ipc.push_back(a.cathodic->height / t.ipc - 1);
                ratio.push_back(*a.current_ratio() / t.ratio() - 1);
            }
        }
        EXPECT_NEAR(scatter(ipa).mean, 0, 0.005);
        EXPECT_NEAR(scatter(ipc).mean, 0, 0.005);
        EXPECT_NEAR(scatter(ratio).mean, 0, 0.005);
        EXPECT_LT(scatter(ipa).rms, 0.04);
        EXPECT_LT(scatter(ipc).rms, 0.04);
        EXPECT_NEAR(scatter(epa).mean, 0, 0.0015);
        EXPECT_NEAR(scatter(epc).mean, 0, 0.0015);
        EXPECT_LT(scatter(epa).rms, 0.004);
    }
}

// Noise of ±50 mV on the potential, at the board's largest noise setting,
// splits no leg, and the peaks stay in place: the analysis follows the
// potential's trend. Runs in pairs with the same noise both ways round, as
// above.
TEST(PeakAccuracy, NoisyPotentialsKeepTheLegsAndThePeaks)
{
    CraftedSweep sweep = sweep_at(0.2);
    sweep.low_v = -1.0;
    sweep.high_v = 1.0;
    const CraftedCurve curve = testing::couple_curve(sweep, {testing::preset_couple("reversible")});
    const Truth t = dense_truth(curve);
    std::vector<double> epa, epc, ipa, ipc;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        for (const double sign : {1.0, -1.0}) {
            CraftedSamples samples = testing::sampled(curve, 0.01, (seed % 4) / 4.0);
            testing::add_uniform_noise(samples, 0.05 * t.ipa, 0.05, seed, sign);
            EXPECT_EQ(sweep_legs(samples.points).size(), 2u) << seed;
            const CycleAnalysis a = analysed(sweep, samples);
            ASSERT_TRUE(a.anodic && a.cathodic) << seed;
            epa.push_back(a.anodic->potential_v - t.epa);
            epc.push_back(a.cathodic->potential_v - t.epc);
            ipa.push_back(a.anodic->height / t.ipa - 1);
            ipc.push_back(a.cathodic->height / t.ipc - 1);
        }
    }
    for (const auto* errors : {&epa, &epc}) {
        EXPECT_NEAR(scatter(*errors).mean, 0, 0.002);
        EXPECT_LT(scatter(*errors).rms, 0.006);
    }
    for (const auto* errors : {&ipa, &ipc}) EXPECT_NEAR(scatter(*errors).mean, 0, 0.005);
}

}  // namespace
}  // namespace kurvo
