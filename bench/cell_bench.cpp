#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <memory>

#include "app/headless_run.h"
#include "boards/simulated/cell_choices.h"
#include "boards/simulated/simulated_board.h"

namespace {

using namespace kurvo;

// The default cell advanced by one 50 ms timer tick: 50 driver ticks of
// 0.2 mV each, back and forth across the wave.
void BM_CellAdvanceOneTimerTick(benchmark::State& state)
{
    const std::unique_ptr<Cell> cell = make_cell(cell_choices().front(), 1.0e-3);
    double e = 0.0, step = 2.0e-4;
    for (auto _ : state) {
        for (int tick = 0; tick < 50; ++tick) {
            if (e + step > 0.6 || e + step < -0.2) step = -step;
            benchmark::DoNotOptimize(cell->advance(e, e + step, 1.0e-3));
            e += step;
        }
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_CellAdvanceOneTimerTick);

// kurvo-simulate's whole run on the default settings: three cycles, 60 s of
// simulated time through the acquisition tick, and the data file.
void BM_HeadlessThreeCycleSweep(benchmark::State& state)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "kurvo-bench-simulate";
    std::filesystem::create_directories(folder);
    SimulateOptions options;
    options.output = (folder / "CV.esv").string();
    for (auto _ : state) {
        const SimulateResult result = run_simulation(options, folder, 0);
        if (!result.error.empty()) state.SkipWithError(result.error.c_str());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_HeadlessThreeCycleSweep)->Unit(benchmark::kMillisecond);

}  // namespace
