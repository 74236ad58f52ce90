#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "formats/journal_file.h"
#include "state/measurement_state.h"

namespace kurvo {

struct MainWindow;

// The journal's run and stop records: key=value fields of what the data
// file's header needs, the recording settings and the sweep of the board.
// One table of fields writes them, checks them when they are read back and
// puts them in place.
using RunRecordFields = std::map<std::string, std::string>;

// The fields of the run as the window and the driver hold them now.
RunRecordFields run_record(MainWindow& window);
// When the run ended.
RunRecordFields stop_record(MainWindow& window);

// The sweep of generator 0 as the driver holds it.
struct SweepProgram {
    int16_t rest = 0;
    int16_t begin = 0;
    int16_t low = 0;
    int16_t high = 0;
    uint16_t rate = 0;
    int16_t times = 0;
    int16_t dir = 0;
};

// A run read back from its journal, each field checked as the dialogs check
// what the operator enters: texts cleaned as the annotation dialog cleans
// them, numbers in the ranges the dialogs accept. A field that is missing or
// fails its check keeps the present setting and is named in `refused`.
struct RecoveredRun {
    // Only the fields of the run record are set here.
    MeasurementState settings;
    SweepProgram sweep;
    // The operator's names of the fields that keep the present setting.
    std::vector<std::string> refused;
    // How many of the journal's samples the store can take.
    std::size_t samples = 0;
};

// Checks the journal's records against the window's present settings.
RecoveredRun check_recovered_run(MainWindow& window, const JournalContents& journal);

// Puts the checked fields into the window's state and the driver's sweep.
void apply_recovered_run(MainWindow& window, const RecoveredRun& run);

}  // namespace kurvo
