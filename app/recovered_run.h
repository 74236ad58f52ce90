#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "formats/journal_file.h"

namespace kurvo {

struct MainWindow;

// The settings of a run read back from its journal, each field checked as
// the dialogs check what the operator enters: texts cleaned as the
// annotation dialog cleans them, numbers in the ranges the dialogs accept.
// A field that is missing or fails its check keeps the present setting and
// is named in `refused`.
struct RecoveredRun {
    int16_t nInputChannel0 = 0;
    int16_t nInputChannel1 = 0;
    int16_t nInputChannel2 = 0;
    int16_t nInputChannel3 = 0;
    int16_t WithExtChannel = 0;
    int16_t TriggerEvent = 0;
    float TimeInterval = 0.0f;
    float xDelta = 0.0f;
    float yDelta = 0.0f;
    float standby_potential_v = 0.0f;
    std::string operator_name;
    std::string sample_name;
    std::string comment_text;
    std::string run_start_text;
    std::string channel_text;
    std::optional<DateTime> run_start_time;
    std::optional<DateTime> run_stop_time;
    // The sweep of generator 0, as the driver holds it.
    int16_t rest = 0;
    int16_t begin = 0;
    int16_t low = 0;
    int16_t high = 0;
    uint16_t rate = 0;
    int16_t times = 0;
    int16_t dir = 0;

    // The operator's names of the fields that keep the present setting.
    std::vector<std::string> refused;
    // How many of the journal's samples the store can take.
    std::size_t samples = 0;
};

// Checks the journal's run record against the window's present settings.
RecoveredRun check_recovered_run(MainWindow& window, const JournalContents& journal);

// Puts the checked settings into the window's state and the driver's sweep.
void apply_recovered_run(MainWindow& window, const RecoveredRun& run);

}  // namespace kurvo
