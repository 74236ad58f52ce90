#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "base/number_text.h"

namespace kurvo {
namespace {

// The values of a full store: 8192 samples of four channels of a 12-bit
// board, the most the data file writer converts in one save.
std::vector<float> store_values()
{
    std::vector<float> values;
    values.reserve(32768);
    for (int i = 0; i < 32768; ++i) {
        const int code = (i * 37) % 4096 - 2048;
        values.push_back(static_cast<float>(code * (10.0 / 4096)));
    }
    return values;
}

void BM_PlainNumberFloatFullStore(benchmark::State& state)
{
    const std::vector<float> values = store_values();
    for (auto _ : state) {
        std::size_t characters = 0;
        for (float v : values) characters += plain_number(v).size();
        benchmark::DoNotOptimize(characters);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_PlainNumberFloatFullStore)->Unit(benchmark::kMillisecond);

// The same texts written into a buffer, as the data file writer does.
void BM_PlainNumberFloatFullStoreIntoBuffer(benchmark::State& state)
{
    const std::vector<float> values = store_values();
    char text[kPlainNumberMax];
    for (auto _ : state) {
        std::size_t characters = 0;
        for (float v : values)
            characters += static_cast<std::size_t>(write_plain_number(text, v) - text);
        benchmark::DoNotOptimize(characters);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_PlainNumberFloatFullStoreIntoBuffer)->Unit(benchmark::kMillisecond);

void BM_PlainNumberFloatSmallMagnitudes(benchmark::State& state)
{
    // Currents near zero take the exponent form.
    std::vector<float> values;
    for (int i = 1; i <= 1024; ++i) values.push_back(static_cast<float>(i) * 1e-7f);
    for (auto _ : state) {
        for (float v : values) benchmark::DoNotOptimize(plain_number(v));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_PlainNumberFloatSmallMagnitudes);

}  // namespace
}  // namespace kurvo
