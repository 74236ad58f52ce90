#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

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
    std::span<const int32_t> cycle_starts;
    bool four_columns = false;
    // Values in volts that stand for the codes of the first samples, one
    // span per column (x, y, extra 1, extra 2): a measurement read from a
    // data file is written with the values the file gave. A column's span
    // may be shorter than the samples, or empty; its codes count beyond it.
    std::array<std::span<const double>, 4> volts;
};

// What the comment block at the end of a data file says of the run.
struct DataFileComments {
    std::string operator_name;
    std::string sample_name;
    std::string software;       // program name and version
    std::string driver;         // driver name, one blank, driver version
    // When the run started and stopped, as data_file_time_text gives them.
    std::string start_time;
    std::string stop_time;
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
    bool step_recording = false;  // recorded at each potential step, whatever trigger_event says
    float StepDelta = 0.0f;
    // Rows of a file read back that this program does not write itself,
    // each a whole line: they follow the rows above as they were.
    std::vector<std::string> other_rows;
    // What the measurement lost, in rows at the very end: when a reading
    // first found the store full (empty: nothing was lost), and how many
    // cycles were recorded as part of cycle merged_into for want of room in
    // the cycle table.
    std::string store_full_time;
    int32_t merged_cycles = 0;
    int merged_into = 0;
};

// The user's short date, one blank and the time with seconds; a time that
// was never set gives no text.
std::string data_file_time_text(const std::optional<DateTime>& time);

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
