#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formats/data_file_writer.h"

namespace kurvo {

// What a data file's title line and comment block said when it was opened.
struct OpenedHeader {
    std::string stem;  // the title line after "#:"
    bool four_columns = false;
    // The operator and sample names are the measurement state's, which the
    // annotation dialog edits.
    DataFileComments comments;
};

// A measurement read from a data file. The store holds codes for its
// samples, which the chart draws; the file's own values stay here and are
// what a save writes for them, so that nothing is rounded to the board's
// steps.
struct OpenedFile {
    // Volts of the store's first samples, one vector per column; the extra
    // columns are empty for a file of two.
    std::vector<double> x, y, extra1, extra2;
    // Kept while the document is the file as it was read; a run added to it
    // is described by the run's own header.
    std::optional<OpenedHeader> header;
};

}  // namespace kurvo
