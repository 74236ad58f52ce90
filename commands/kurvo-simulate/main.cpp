// kurvo-simulate: one whole sweep on the simulated board, without a window,
// saved as KURVO's Save As would save it.

#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "app/headless_run.h"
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
    const kurvo::SimulateResult result =
        kurvo::run_simulation(options, kurvo::config_directory(), clock.calendar_now());
    for (const std::string& warning : result.warnings)
        std::cerr << "kurvo-simulate: " << warning << "\n";
    if (!result.error.empty()) {
        std::cerr << "kurvo-simulate: " << result.error << "\n";
        if (result.bad_option) {
            std::cerr << kUsageHint;
            return 2;
        }
        return 1;
    }
    return 0;
}
