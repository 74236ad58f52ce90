/*
 * Runs the same simulation once per sweep rate and saves each run under its own name. All rates
 * and file names are checked before the first run, so a refusal there leaves nothing written. Each
 * run gets a copy of the options reduced to one rate, and its warnings and path are added to the
 * shared result. The first failure returns with what has been gathered so far.
 */
#include "app/headless_series.h"

#include <cmath>
#include <system_error>

#include "app/series_plan.h"

namespace kurvo {

SeriesSimulateResult run_simulation_series(const SimulateOptions& options,
                                           const std::filesystem::path& config_folder,
                                           std::time_t start)
{
    SeriesSimulateResult result;
    const std::optional<double> limit = configured_rate_limit(config_folder);
    const std::string beyond =
        limit ? series_rates_problem(options.rates, *limit)
              : "ボードの割り込み周期が 0 のため、掃引速度を計算できません。";
    if (!beyond.empty()) {
        result.error = "--rates: " + beyond;
        result.bad_option = true;
        return result;
    }
    const std::filesystem::path folder(options.output_dir.value_or(""));
    // With the error code argument is_directory returns false instead of throwing, so a missing
    // folder and a path that names a file both end here.
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        result.error = "出力フォルダ " + folder.string() + " がありません。";
        return result;
    }
    if (const auto taken = existing_series_file(folder, options.output, options.rates)) {
        result.error = "ファイル " + taken->string() +
                       " がすでにあります。連続測定はファイルを置き換えないので、何も書きません。";
        return result;
    }
    for (double rate : options.rates) {
        // Looked for again before each run: a file may have come meanwhile.
        if (const auto taken = existing_series_file(folder, options.output, {rate})) {
            result.error = "ファイル " + taken->string() +
                           " がすでにあります。連続測定はファイルを置き換えないので、ここで終えます。";
            return result;
        }
        // The copy becomes a single run: its output turns from a stem into a full path, so the
        // folder must not be applied again.
        SimulateOptions run = options;
        run.rates.clear();
        run.output_dir.reset();
        run.rate_v_per_s = rate;
        run.output = (folder / series_file_name(options.output, rate)).string();
        const SimulateResult done = run_simulation(run, config_folder, start);
        // Warnings are taken over before the error is looked at, so those of a failing run reach
        // the caller too.
        for (const std::string& warning : done.warnings)
            result.warnings.push_back(rate_caption(rate) + ": " + warning);
        if (!done.error.empty()) {
            result.error = rate_caption(rate) + ": " + done.error;
            result.bad_option = done.bad_option;
            return result;
        }
        result.written.push_back(run.output);
        // The next run begins when this one has ended, to the second.
        start += static_cast<std::time_t>(std::ceil(done.seconds));
    }
    return result;
}

}  // namespace kurvo
