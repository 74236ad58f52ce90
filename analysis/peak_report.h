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

// What a cycle without both peaks says instead; empty when both were found.
std::string missing_peak_note(const CycleAnalysis& analysis);

}  // namespace kurvo
