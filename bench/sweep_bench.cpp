#include <benchmark/benchmark.h>

#include <chrono>

#include "boards/simulated/simulated_board.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace {

using kurvo::SimulatedBoard;
using kurvo::testing::ManualClock;
using kurvo::testing::TempDir;

// One default run (3 cycles, about 60 s, on the default cell) read as the
// program's 50 ms timer does.
void BM_DefaultSweepReadEvery50ms(benchmark::State& state)
{
    int64_t reads = 0;
    // A fresh folder: the factory sweep, whatever an earlier run left behind.
    const TempDir config;
    for (auto _ : state) {
        ManualClock clock;
        SimulatedBoard board(clock, config.path());
        board.PauseAnalogueSweep(0, 1);
        board.StartAnalogueSweep(0);
        board.PauseAnalogueSweep(0, 0);
        while (board.IsActiveAnalogueSweep(0) != 0) {
            clock.advance(std::chrono::milliseconds(50));
            benchmark::DoNotOptimize(board.GetAnalogue(0));
            benchmark::DoNotOptimize(board.GetAnalogue(1));
            benchmark::DoNotOptimize(board.GetAnalogueSweepCurrentDir(0));
            benchmark::DoNotOptimize(board.GetAnalogueSweepCurrentTimes(0));
            ++reads;
        }
    }
    state.SetItemsProcessed(reads);
}
BENCHMARK(BM_DefaultSweepReadEvery50ms)->Unit(benchmark::kMicrosecond);

// The program suspended for an hour during an endless sweep: 3.6 million
// ticks to catch up on the next read. Argument 0: the default sweep;
// 1: a zero range at the fastest rate, a new cycle every three ticks.
void BM_OneHourGap(benchmark::State& state)
{
    ManualClock clock;
    const TempDir config;
    SimulatedBoard board(clock, config.path());
    if (state.range(0) == 1) {
        board.SetAnalogueSweepLow(0, board.GetAnalogueSweepBegin(0));
        board.SetAnalogueSweepHigh(0, board.GetAnalogueSweepBegin(0));
        board.SetAnalogueSweepRate(0, 65535);
    }
    board.SetAnalogueSweepTimes(0, -1);
    board.StartAnalogueSweep(0);
    for (auto _ : state) {
        clock.advance(std::chrono::hours(1));
        benchmark::DoNotOptimize(board.GetAnalogue(1));
    }
}
BENCHMARK(BM_OneHourGap)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
