#include <string>

#include <benchmark/benchmark.h>

#include "base/cp932.h"

namespace kurvo {
namespace {

// Every line of a data file passes through the converter, which opens its
// descriptor per call; data lines are ASCII, title and comment lines not.
void BM_Cp932AsciiDataLine(benchmark::State& state)
{
    const std::string line = "-.2441406,.0125,2.441406E-04,-1.5";
    for (auto _ : state) benchmark::DoNotOptimize(to_cp932(line));
}
BENCHMARK(BM_Cp932AsciiDataLine);

void BM_Cp932TitleLine(benchmark::State& state)
{
    const std::string line = ";CV曲線 ｻﾝﾌﾟﾙ#:CV12";
    for (auto _ : state) benchmark::DoNotOptimize(to_cp932(line));
}
BENCHMARK(BM_Cp932TitleLine);

}  // namespace
}  // namespace kurvo
