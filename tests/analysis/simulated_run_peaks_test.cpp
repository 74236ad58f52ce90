// The peak analysis on whole runs of the simulated board, saved as
// kurvo-simulate saves them: the reversible couple against the cell's
// theory, the irreversible one against the rate.

#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "analysis/peak_report.h"
#include "app/headless_run.h"
#include "boards/simulated/cell_choices.h"
#include "boards/simulated/simulated_board.h"
#include "formats/data_file_reader.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

constexpr std::time_t kStart = 1797750000;  // any fixed moment

FileReport simulated_run(const testing::TempDir& dir, const std::string& cell, double rate_v_per_s)
{
    SimulateOptions options;
    options.preset = cell;
    // Begin at LOW, where the solution does not react yet, so that the
    // first wave has a foot to extrapolate from.
    options.begin_v = -1.0;
    options.rate_v_per_s = rate_v_per_s;
    options.output = (dir.path() / (cell + std::to_string(rate_v_per_s) + ".esv")).string();
    const SimulateResult run = run_simulation(options, dir.path(), kStart);
    EXPECT_EQ(run.error, "");
    const DataFileReadResult read = read_data_file(options.output);
    EXPECT_TRUE(read.file) << read.error;
    if (!read.file) return {};
    return analyse_file(options.output, *read.file, std::nullopt);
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
    for (const double rate : {0.05, 0.2, 1.0}) {
        SCOPED_TRACE(rate);
        const FileReport report = simulated_run(dir, "irreversible", rate);
        ASSERT_FALSE(report.cycles.empty());
        const CycleAnalysis& first = report.cycles.front().analysis;
        ASSERT_TRUE(first.separation_v());
        EXPECT_GT(*first.separation_v(), slower + 0.02);
        slower = *first.separation_v();
    }
}

}  // namespace
}  // namespace kurvo
