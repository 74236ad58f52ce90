#pragma once

#include <ostream>
#include <string>

#include "analysis/series_analysis.h"

namespace kurvo {

// What the series says of k0: the value and where it came from, or why
// there is none.
std::string kinetics_text(const SeriesAnalysis& series, const SeriesSettings& settings);

// A heading, one aligned row per rate, then the two fits, the forward
// peak's line corrected for the kinetics (where ΔEp gives them), the
// diffusion coefficient (when asked for) and k0.
void print_series_table(std::ostream& out, const SeriesAnalysis& series,
                        const SeriesSettings& settings, const std::string& sample, bool amperes);

// One header row; one row per rate ("rate"), then one per fit ("ipa_fit",
// "ipc_fit", "ipa_corrected" or "ipc_corrected" where the forward peaks were
// corrected, "k0"), full precision.
void print_series_csv(std::ostream& out, const SeriesAnalysis& series,
                      const SeriesSettings& settings, bool amperes);

}  // namespace kurvo
