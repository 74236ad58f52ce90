#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kurvo {

// What a scan-rate series of runs is made of, and the names of its files,
// for the window's series and kurvo-simulate's alike.

// The file the run at this rate is saved as: stem_0.100Vs.esv.
std::string series_file_name(const std::string& stem, double rate_v_per_s);

// Rates separated by blanks or commas, half- or full-width; an error
// message instead when a part is not a number.
struct RateList {
    std::vector<double> rates;
    std::string error;
};
RateList read_rate_list(std::string_view text);

// Why these rates cannot make a series, or empty: at least one, each above
// 0 and at most limit_v_per_s, each a whole number of mV/s (the data file
// keeps the rate to 0.001 V/s), none twice.
std::string series_rates_problem(const std::vector<double>& rates, double limit_v_per_s);

// Why the stem cannot begin the files' names, or empty.
std::string series_stem_problem(const std::string& stem);

// The first of the series' files that is in the folder already: a series
// never replaces a file.
std::optional<std::filesystem::path> existing_series_file(const std::filesystem::path& folder,
                                                          const std::string& stem,
                                                          const std::vector<double>& rates);

// "0.100 V/s", as the data file gives a rate.
std::string rate_caption(double rate_v_per_s);

}  // namespace kurvo
