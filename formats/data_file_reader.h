#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/sample_limits.h"

namespace kurvo {

// What the ";" rows after the data say about the run.
struct DataFileComment {
    std::string operator_name;
    std::string sample_name;
    std::string software;
    std::string driver;
    // Date and time as written (the writer's short date); empty when the
    // run never started or stopped.
    std::string start_time;
    std::string stop_time;
    double standby_potential_v = 0;
    double rest_potential_v = 0;
    double begin_potential_v = 0;
    double low_potential_v = 0;
    double high_potential_v = 0;
    double sweep_rate_v_per_s = 0;
    std::optional<int> sweep_times;  // nothing for an endless sweep
    bool ascending_first = true;
    // Recording on change gives the two resolutions, recording at fixed
    // intervals the time resolution, recording at each potential step the
    // step.
    std::optional<double> x_resolution_v;
    std::optional<double> y_resolution_v;
    std::optional<double> time_resolution_s;
    // Amperes per volt of the current column, when the file gives it.
    std::optional<double> current_range_a_per_v;
    // Rows this reader does not know, each a whole line, in their order.
    std::vector<std::string> other_rows;
    std::optional<double> step_resolution_v;
};

// One sample in volts; extra1 and extra2 stay 0 in a two-column file.
struct DataSample {
    double x = 0;
    double y = 0;
    double extra1 = 0;
    double extra2 = 0;
};

struct DataCycle {
    int number = 0;         // as the cycle line says
    std::size_t first = 0;  // index of its first sample
};

struct DataFile {
    std::string stem;  // the title line after "#:"
    int columns = 2;   // 2 or 4
    // Each sample once: the boundary sample that the file holds twice, at
    // the end of one block and the start of the next, is one sample here.
    std::vector<DataSample> samples;
    std::vector<DataCycle> cycles;
    DataFileComment comment;
};

// A file holds one measurement of at most as many samples as a store holds;
// a longer one is refused rather than read in part. Its size is bounded by
// the longest lines such a file can have, so that it can be read whole.
std::size_t max_data_file_bytes(std::size_t max_samples);

struct DataFileReadResult {
    std::optional<DataFile> file;
    std::string error;  // Japanese, for the operator; empty on success
};

// Reads a data file in code page 932 with CR LF or LF line ends, of at most
// max_samples samples: the store it goes to, or any store.
DataFileReadResult read_data_file(const std::filesystem::path& path,
                                  std::size_t max_samples = kLargestSampleCapacity);
DataFileReadResult parse_data_file(std::string_view bytes,
                                   std::size_t max_samples = kLargestSampleCapacity);

// The samples of one part of the file: each cycle runs from its first
// sample to the next cycle's first; samples before the first cycle line
// come as a part with number 0. A file without cycle lines is one part.
struct SamplePart {
    int number = 0;
    std::size_t first = 0;
    std::size_t end = 0;  // one past the last
};
std::vector<SamplePart> sample_parts(const DataFile& file);

}  // namespace kurvo
