#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/user_folders.h"
#include "driver/analog_driver.h"
#include "formats/journal_file.h"
#include "state/document_state.h"
#include "state/file_dialog_memory.h"
#include "state/measurement_state.h"
#include "state/overlays.h"
#include "state/series_state.h"
#include "state/pixel_cover.h"
#include "state/window_ports.h"

namespace kurvo {

class Settings;

// Values the acquisition tick keeps from one call to the next. The readings
// are never reset; the direction and cycle number are those of the present
// run (acquisition.cpp says why).
struct TickMemory {
    int16_t last_x_code = 0;
    int16_t last_y_code = 0;
    int16_t last_direction = 0;
    int16_t last_sweep_count = 0;
    bool direction_shown = false;  // an indicator was set in this run

    // Recording by potential step: the grid point the output last passed
    // (1/65535 of an output code), and the direction and cycle of the last
    // reading seen.
    bool step_output_known = false;
    double step_anchor = 0.0;
    int16_t last_reading_direction = 0;
    int16_t last_reading_cycle = 0;
    bool timed_readings_on = false;  // the board reads the channels at its tick
};

// A trigger whose command waits for the companion's answer. The window goes
// on meanwhile; the ticks look for the answer.
struct TriggerWait {
    enum class Step { None, ControlContinue, FileSaveAs };
    Step step = Step::None;
    std::string command;                    // sent, its answer awaited
    std::chrono::microseconds deadline{0};  // on the window's steady clock
};

// The main window's logic: it owns the measurement state and the document,
// and reaches the board, the settings file, the clock and the window's
// controls through the references it is given.
struct MainWindow {
    MainWindow(AnalogDriver& board, Settings& program_settings, const Clock& time,
               WindowPorts ports, WindowHandle window_handle = nullptr)
        : driver(board), settings(program_settings), clock(time), ui(ports),
          handle(window_handle)
    {
    }

    MeasurementState state;
    DocumentState document;
    TickMemory tick;
    int16_t start_stop_toggle = 0;  // OptionButton's driver start/stop toggle
    bool saving = false;            // a data file is being written
    JournalWriter journal;          // the unsaved measurement, kept on disk
    // A recovered journal kept, and held, until a journal of this program
    // holds everything it held.
    JournalClaim recovered_journal;
    std::filesystem::path journal_folder = journal_directory();
    int journal_ticks = 0;          // ticks since the journal was last flushed
    bool journal_trouble_told = false;  // in the present run
    std::filesystem::path program_directory;  // folder of the executable
    FileDialogMemory file_dialog;             // where the file dialogs start
    TriggerWait trigger;
    std::vector<Overlay> overlays;            // saved runs drawn under the live trace
    SeriesState series;
    // What the tick takes from the board at once, made at startup.
    std::vector<TimedReading> timed_readings;
    PixelCover trace_cover;  // the plot's pixels the trace has lit

    AnalogDriver& driver;
    Settings& settings;
    const Clock& clock;
    WindowPorts ui;
    WindowHandle handle;
};

// Interval of IntTimer in milliseconds.
constexpr int kTimerIntervalMs = 50;

// Readings timed by the board that the tick takes in one call.
constexpr int32_t kTimedReadingsPerCall = 1024;

}  // namespace kurvo
