// The peak analysis on whole runs of the simulated board, saved as
// kurvo-simulate saves them: the reversible couple against the cell's
// theory and against the cell swept smoothly, the irreversible one against
// the rate, and runs at the board's largest noise.

#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "analysis/peak_report.h"
#include "app/headless_run.h"
#include "boards/simulated/board_setup.h"
#include "boards/simulated/cell_choices.h"
#include "boards/simulated/simulated_board.h"
#include "formats/data_file_reader.h"
#include "tests/analysis/crafted_voltammogram.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

constexpr std::time_t kStart = 1797750000;  // any fixed moment

FileReport simulated_run(const testing::TempDir& dir, const std::string& cell, double rate_v_per_s,
                         std::optional<double> interval_s = std::nullopt,
                         std::optional<double> step_v = std::nullopt)
{
    SimulateOptions options;
    options.preset = cell;
    // Begin at LOW, where the solution does not react yet, so that the
    // first wave has a foot to extrapolate from.
    options.begin_v = -1.0;
    options.rate_v_per_s = rate_v_per_s;
    options.interval_s = interval_s;
    options.step_v = step_v;
    options.capacity = 20000;
    options.output = (dir.path() / (cell + std::to_string(rate_v_per_s) + ".esv")).string();
    const SimulateResult run = run_simulation(options, dir.path(), kStart);
    EXPECT_EQ(run.error, "");
    const DataFileReadResult read = read_data_file(options.output);
    EXPECT_TRUE(read.file) << read.error;
    if (!read.file) return {};
    return analyse_file(options.output, *read.file, std::nullopt);
}

// The peaks of the reversible couple swept smoothly between -1 V and +1 V,
// sampled every 0.25 mV.
CycleAnalysis smoothly_swept(double rate_v_per_s)
{
    testing::CraftedSweep sweep;
    sweep.low_v = -1.0;
    sweep.high_v = 1.0;
    sweep.rate_v_per_s = rate_v_per_s;
    return analyse_cycle(
        testing::sampled(testing::couple_curve(sweep, {testing::preset_couple("reversible")}),
                         0.00025)
            .points,
        true);
}

TEST(PeaksOfSimulatedRuns, ReversibleCoupleAgreesWithTheCellsTheory)
{
    testing::TempDir dir;
    const FileReport report = simulated_run(dir, "reversible", 0.2);
    const std::vector<CellChoice> choices = cell_choices();
    const CellChoice* cell = find_cell_choice(choices, "reversible");
    ASSERT_NE(cell, nullptr);
    const double rt_over_f = 8.314462618 * parameter_value(*cell, "Temperature") / 96485.33212;
    const double amperes_per_volt = parameter_value(*cell, "CurrentRange") * 1e-6;
    const double resistance = parameter_value(*cell, "Resistance");

    ASSERT_EQ(report.cycles.size(), 3u);
    for (const CycleReport& cycle : report.cycles) {
        SCOPED_TRACE(cycle.number);
        const CycleAnalysis& a = cycle.analysis;
        ASSERT_TRUE(a.anodic);
        ASSERT_TRUE(a.cathodic);
        // 2.218 RT/F for turning potentials far beyond the peaks, each peak
        // moved outward by its current's drop across the solution resistance.
        const double drops =
            (a.anodic->current - a.cathodic->current) * amperes_per_volt * resistance;
        EXPECT_NEAR(*a.separation_v(), 2.218 * rt_over_f + drops,
                    0.002 + SimulatedBoard::kVoltsPerCode);
        EXPECT_NEAR(*a.current_ratio(), 1.0, 0.02);
    }
}

TEST(PeaksOfSimulatedRuns, IrreversibleSeparationGrowsWithTheRate)
{
    testing::TempDir dir;
    double slower = 0;
    // Up to 0.5 V/s, where the samples of the run lie 25 mV apart.
    for (const double rate : {0.05, 0.2, 0.5}) {
        SCOPED_TRACE(rate);
        const FileReport report = simulated_run(dir, "irreversible", rate);
        ASSERT_FALSE(report.cycles.empty());
        const CycleAnalysis& first = report.cycles.front().analysis;
        ASSERT_TRUE(first.separation_v());
        EXPECT_GT(*first.separation_v(), slower + 0.02);
        slower = *first.separation_v();
    }
}

// Recording at every 50 ms tick puts the samples rate × 50 ms apart: 10 mV
// at 0.2 V/s, 25 mV at 0.5 V/s, where the peaks are still placed as the
// smoothly swept cell has them (give or take the board's noise of one
// converter step); 50 mV at 1 V/s and 100 mV at 2 V/s, which the analysis
// says instead of giving numbers.
TEST(PeaksOfSimulatedRuns, ScanRatesGiveTheCellsPeaksOrTheSpacing)
{
    testing::TempDir dir;
    for (const double rate : {0.2, 0.5, 1.0, 2.0}) {
        SCOPED_TRACE(rate);
        const FileReport report = simulated_run(dir, "reversible", rate, 0.05);
        ASSERT_FALSE(report.cycles.empty());
        const CycleAnalysis& a = report.cycles.front().analysis;
        if (rate > 0.5) {
            EXPECT_FALSE(a.anodic);
            EXPECT_FALSE(a.cathodic);
            EXPECT_EQ(cycle_note(a), rate < 2 ? "測定点の間隔 50 mV" : "測定点の間隔 100 mV");
            continue;
        }
        const CycleAnalysis smooth = smoothly_swept(rate);
        ASSERT_TRUE(a.anodic && a.cathodic && smooth.anodic && smooth.cathodic);
        const double tolerance = 0.002 + SimulatedBoard::kVoltsPerCode;
        EXPECT_NEAR(a.anodic->potential_v, smooth.anodic->potential_v, tolerance);
        EXPECT_NEAR(a.cathodic->potential_v, smooth.cathodic->potential_v, tolerance);
        EXPECT_NEAR(a.anodic->height / smooth.anodic->height, 1.0, 0.02);
        EXPECT_NEAR(a.cathodic->height / smooth.cathodic->height, 1.0, 0.02);
        EXPECT_EQ(cycle_note(a), "");
    }
}

// Recording at each 1 mV step keeps the peaks where the smoothly swept cell
// has them at the rates that recording at the ticks cannot follow: the
// separation within 2 mV and the heights within 2 %. At 2 V/s the board's
// 1 ms readings lie 2 mV apart, and every one is a sample.
TEST(PeaksOfSimulatedRuns, RecordingByStepGivesTheCellsPeaksAtFastRates)
{
    testing::TempDir dir;
    for (const double rate : {0.5, 1.0, 2.0}) {
        SCOPED_TRACE(rate);
        const FileReport report = simulated_run(dir, "reversible", rate, std::nullopt, 0.001);
        ASSERT_EQ(report.cycles.size(), 3u);
        const CycleAnalysis smooth = smoothly_swept(rate);
        ASSERT_TRUE(smooth.separation_v());
        for (const CycleReport& cycle : report.cycles) {
            SCOPED_TRACE(cycle.number);
            const CycleAnalysis& a = cycle.analysis;
            ASSERT_TRUE(a.separation_v()) << cycle_note(a);
            EXPECT_NEAR(*a.separation_v(), *smooth.separation_v(), 0.002);
            EXPECT_NEAR(a.anodic->height / smooth.anodic->height, 1.0, 0.02);
            EXPECT_NEAR(a.cathodic->height / smooth.cathodic->height, 1.0, 0.02);
            EXPECT_EQ(cycle_note(a), "");
        }
    }
}

// At the largest noise setting, 20 converter steps (±49 mV) on both inputs,
// the legs of the sweep hold together and every cycle has its peaks.
TEST(PeaksOfSimulatedRuns, TheLargestBoardNoiseStillGivesThePeaks)
{
    testing::TempDir dir;
    BoardSetup setup;
    setup.noise_codes = kMostNoiseCodes;
    ASSERT_TRUE(write_board_setup(dir.path() / "analog.ini", setup));
    const FileReport report = simulated_run(dir, "reversible", 0.2, 0.05);
    const std::vector<CellChoice> choices = cell_choices();
    const CellChoice* cell = find_cell_choice(choices, "reversible");
    ASSERT_NE(cell, nullptr);
    const double rt_over_f = 8.314462618 * parameter_value(*cell, "Temperature") / 96485.33212;

    ASSERT_EQ(report.cycles.size(), 3u);
    for (const CycleReport& cycle : report.cycles) {
        SCOPED_TRACE(cycle.number);
        // Besides the jump from the standby potential to LOW that starts the
        // first cycle: one leg up and one down, each over the whole range.
        std::size_t whole = 0;
        for (const Leg& leg : sweep_legs(cycle.points))
            if (leg.end - leg.first > cycle.points.size() / 3) ++whole;
        EXPECT_EQ(whole, 2u);
        const CycleAnalysis& a = cycle.analysis;
        ASSERT_TRUE(a.separation_v());
        EXPECT_NEAR(*a.separation_v(), 2.218 * rt_over_f, 0.015);
        EXPECT_NEAR(*a.half_wave_potential_v(), parameter_value(*cell, "FormalPotential"), 0.01);
        EXPECT_NEAR(*a.current_ratio(), 1.0, 0.1);
    }
}

}  // namespace
}  // namespace kurvo
