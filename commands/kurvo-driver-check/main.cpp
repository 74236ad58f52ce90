// kurvo-driver-check LIBRARY: loads a board driver library as KURVO would
// and checks its interface version and every operation, so that KURVO can
// try a library in a process of its own before it loads it itself. Writes
// one line to standard output (see driver/library_trial.h) and ends with 0
// when the library can serve, 1 when it cannot.

#include <unistd.h>

#include <cstdio>
#include <string>
#include <variant>

#include "driver/library_trial.h"
#include "driver/loaded_driver.h"

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("使い方: kurvo-driver-check ライブラリのパス\n", stderr);
        return 2;
    }
    // What the library itself prints goes to the error output, so that the
    // one line of the report stays the only thing on standard output.
    const int report = ::dup(STDOUT_FILENO);
    if (report < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return 2;

    const auto loaded = kurvo::LoadedDriver::load(argv[1]);
    const auto* why = std::get_if<std::string>(&loaded);
    const std::string line = (why != nullptr ? *why : kurvo::kDriverUsable) + std::string("\n");
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(report, line.data() + done, line.size() - done);
        if (n <= 0) return 2;
        done += static_cast<std::size_t>(n);
    }
    return why != nullptr ? 1 : 0;
}
