#include "tests/analysis/crafted_voltammogram.h"

#include <cmath>

#include <gtest/gtest.h>

#include "formats/data_file_reader.h"

namespace kurvo {
namespace {

using testing::CraftedSweep;

// The crafted files are what the accuracy tests stand on: they must read
// back as the program's own, with the samples where they were made.
TEST(CraftedVoltammogram, FilesReadBackWithTheirSamplesCyclesAndSweep)
{
    CraftedSweep sweep;
    sweep.low_v = -0.2;
    sweep.high_v = 0.6;
    sweep.rate_v_per_s = 0.5;
    sweep.cycles = 2;
    sweep.rising_first = false;
    const testing::CraftedCurve curve =
        testing::gaussian_curve(sweep, {{0.3, 2e-6, 0.04}, {0.2, -1e-6, 0.05}}, {1e-7, 0, 0});
    const testing::CraftedSamples samples = testing::sampled(curve, 0.01, 0.5);

    const DataFileReadResult read =
        parse_data_file(testing::data_file_bytes(sweep, samples, "フェロセン"));

    ASSERT_TRUE(read.file) << read.error;
    const DataFile& file = *read.file;
    ASSERT_EQ(file.samples.size(), samples.points.size());
    ASSERT_EQ(file.cycles.size(), 2u);
    EXPECT_EQ(file.cycles[0].number, 1);
    EXPECT_EQ(file.cycles[1].first, samples.cycle_starts[1]);
    for (std::size_t k = 0; k < file.samples.size(); ++k) {
        EXPECT_NEAR(file.samples[k].x, samples.points[k].e, 1e-6) << k;
        EXPECT_NEAR(file.samples[k].y, samples.points[k].i, 1e-6 * 2e-6) << k;
    }
    EXPECT_EQ(file.comment.sample_name, "フェロセン");
    EXPECT_FALSE(file.comment.ascending_first);
    EXPECT_DOUBLE_EQ(file.comment.sweep_rate_v_per_s, 0.5);
    EXPECT_DOUBLE_EQ(file.comment.low_potential_v, -0.2);
    EXPECT_DOUBLE_EQ(file.comment.begin_potential_v, 0.6);
    EXPECT_EQ(file.comment.sweep_times, 2);

    // Falling first from HIGH, half a spacing in; each leg carries its own peak.
    EXPECT_NEAR(samples.points[0].e, 0.595, 1e-12);
    EXPECT_NEAR(samples.points[1].e, 0.585, 1e-12);
    // 0.295 V on the falling leg: the cathodic peak's side, below the background.
    EXPECT_LT(samples.points[30].i, 1e-7);
    EXPECT_GT(samples.points[290].i, 1e-7);  // 0.285 V rising, the anodic peak's
    EXPECT_EQ(samples.points.size(), 320u);  // 3.2 V of sweep, 10 mV apart
}

// The cell's reversible couple, swept smoothly: its forward peak where
// the theory puts it, 28.5 mV beyond the half-wave potential and about
// 1 mV more for the drop across the solution, 0.4463 FAC√(FDv/RT) high.
TEST(CraftedVoltammogram, TheReversibleCoupleAgreesWithTheTheory)
{
    const RedoxCouple c = testing::preset_couple("reversible");
    CraftedSweep sweep;
    const testing::CraftedCurve curve = testing::couple_curve(sweep, {c});
    const std::vector<CurvePoint> points = testing::sampled(curve, 0.00025).points;
    std::size_t top = 0;
    for (std::size_t k = 0; k < points.size() / 2; ++k)
        if (points[k].i > points[top].i) top = k;

    const double f = 96485.33212 / (8.314462618 * c.temperature_k);
    const double peak_a = 0.4463 * 96485.33212 * c.area_cm2 * c.bulk_r_mm * 1e-6 *
                          std::sqrt(f * c.diffusion_r_cm2_s * sweep.rate_v_per_s);
    EXPECT_NEAR(points[top].i, peak_a * 1e4, 0.01 * peak_a * 1e4);
    const double half_wave =
        c.formal_potential_v + std::log(c.diffusion_r_cm2_s / c.diffusion_o_cm2_s) / (2 * f);
    EXPECT_NEAR(points[top].e, half_wave + 1.109 / f + peak_a * c.resistance_ohm, 0.001);
}

}  // namespace
}  // namespace kurvo
