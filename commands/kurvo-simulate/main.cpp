// kurvo-simulate: one whole sweep on the simulated board, without a window,
// saved as KURVO's Save As would save it; or a series of them, one per rate.

#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "app/headless_run.h"
#include "app/headless_series.h"
#include "base/clock.h"
#include "state/settings.h"

namespace {

const char* const kUsageHint = "使い方は kurvo-simulate --help で表示されます。\n";

}  // namespace

int main(int argc, char* argv[])
{
    // The date line of the file follows the user's regional settings, as in
    // the program, whose toolkit takes them from the environment.
    std::setlocale(LC_ALL, "");
    const std::vector<std::string> args(argv + 1, argv + argc);
    kurvo::SimulateOptions options;
    const std::string error = kurvo::parse_simulate_options(args, options);
    if (options.help && error.empty()) {
        std::cout << kurvo::simulate_help();
        return 0;
    }
    if (!error.empty()) {
        std::cerr << "kurvo-simulate: " << error << "\n" << kUsageHint;
        return 2;
    }
    const kurvo::SystemClock clock;
    if (!options.seed) options.seed = kurvo::seed_from(clock);
    std::string failure;
    std::vector<std::string> warnings;
    bool bad_option = false;
    if (options.rates.empty()) {
        const kurvo::SimulateResult result =
            kurvo::run_simulation(options, kurvo::config_directory(), clock.calendar_now());
        failure = result.error;
        warnings = result.warnings;
        bad_option = result.bad_option;
    } else {
        const kurvo::SeriesSimulateResult result = kurvo::run_simulation_series(
            options, kurvo::config_directory(), clock.calendar_now());
        failure = result.error;
        warnings = result.warnings;
        bad_option = result.bad_option;
    }
    for (const std::string& warning : warnings) std::cerr << "kurvo-simulate: " << warning << "\n";
    if (!failure.empty()) {
        std::cerr << "kurvo-simulate: " << failure << "\n";
        if (bad_option) {
            std::cerr << kUsageHint;
            return 2;
        }
        return 1;
    }
    return 0;
}
