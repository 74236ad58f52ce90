#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "base/clock.h"

namespace kurvo {

class ColumnTexts;
class ReplacingFile;

// Samples go to the file in pieces of this many lines; between two pieces
// the caller may show progress and let the message loop run.
constexpr int kDataFilePiece = 32;

// The samples of a data file, each channel's converter codes in the order
// they were recorded, and the index of each cycle's first sample; the extra
// channels only in four columns.
struct DataFileSamples {
    std::span<const int16_t> x;
    std::span<const int16_t> y;
    std::span<const int16_t> extra1;
    std::span<const int16_t> extra2;
    std::span<const int16_t> cycle_starts;
    bool four_columns = false;
};

// What the comment block at the end of a data file says of the run.
struct DataFileComments {
    std::string operator_name;
    std::string sample_name;
    std::string software;       // program name and version
    std::string driver;         // driver name, one blank, driver version
    std::optional<DateTime> run_start_time;
    std::optional<DateTime> run_stop_time;
    float standby_potential_v = 0.0f;
    float rest_v = 0.0f;        // the sweep's potentials in volts
    float begin_v = 0.0f;
    float low_v = 0.0f;
    float high_v = 0.0f;
    double rate_v_per_s = 0.0;
    int16_t times = 0;          // 0 or less: endless
    int16_t direction = 0;      // 0: rising first
    int16_t trigger_event = 0;  // nonzero: recorded on change
    float xDelta = 0.0f;
    float yDelta = 0.0f;
    float TimeInterval = 0.0f;
    std::string method_file;    // the method file the settings came from; empty: none
    // Amperes per volt of the current channel, when known: a line after the
    // resolutions, so that a reader can turn the current column into amperes.
    std::optional<double> current_range_a_per_v;
};

// The title line: ";CV曲線 ｻﾝﾌﾟﾙ#:" and the file's proposed stem.
void write_title_line(ReplacingFile& file, const std::string& stem);

// One block per cycle, each closed by its column labels. between_pieces is
// called with the number of samples written before each piece of
// kDataFilePiece lines, including the first.
void write_data_blocks(ReplacingFile& file, const DataFileSamples& samples, ColumnTexts& texts,
                       const std::function<void(int done)>& between_pieces);

// The ";" lines that describe who measured what, how and when.
void write_comment_block(ReplacingFile& file, const DataFileComments& comments);

}  // namespace kurvo
