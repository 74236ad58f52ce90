#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kurvo {

// kurvo-peaks FILE... [--csv] [--gain A_PER_V] [--plot OUT.svg]: the peaks
// of every cycle of saved measurements. Returns the exit status: 0 when
// every file was analysed, 1 when a file could not be read or holds no
// samples (the others are still reported), 2 for a bad command line.
// With --series the files are one scan-rate study instead, analysed
// together; files that cannot be one series give 1.
int run_peaks_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kurvo
