#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kurvo {

// A scan-rate series run in the window: its runs one after the other, each
// at its rate with the present sweep otherwise, each saved in the folder as
// stem_0.100Vs.esv.
struct SeriesState {
    bool active = false;
    std::vector<double> rates_v_per_s;
    std::filesystem::path folder;
    std::string stem;
    std::size_t run = 0;          // the run going, from 0
    uint16_t rate_code_before = 0;  // the board's rate, put back when the series ends

    // What the series dialog showed when it was last confirmed.
    std::string rates_text;
    std::string folder_text;
    std::string stem_text;
};

}  // namespace kurvo
