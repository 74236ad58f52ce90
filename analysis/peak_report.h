#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/peak_finder.h"
#include "formats/data_file_reader.h"

namespace kurvo {

struct CycleReport {
    int number = 0;  // 0 for samples before the first cycle line
    std::vector<CurvePoint> points;
    CycleAnalysis analysis;
};

struct FileReport {
    std::string name;  // as given on the command line
    DataFileComment comment;
    std::vector<CycleReport> cycles;
};

// Every cycle of a file analysed; with a gain (amperes per volt of the
// current channel) the currents are in amperes, otherwise in the file's
// volts.
FileReport analyse_file(const std::string& name, const DataFile& file, std::optional<double> gain);

// One heading line per file and an aligned table of its cycles.
void print_peak_table(std::ostream& out, const std::vector<FileReport>& files, bool amperes);
// One header row, then one row per cycle of every file.
void print_peak_csv(std::ostream& out, const std::vector<FileReport>& files, bool amperes);

// What a cycle's row says besides its numbers: samples too far apart to
// place a peak ("測定点の間隔 50 mV"), a peak that is not clear, further
// waves besides a reported peak; empty when there is nothing to say.
std::string cycle_note(const CycleAnalysis& analysis);

}  // namespace kurvo
