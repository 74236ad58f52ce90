#pragma once

#include <string>

namespace kurvo {

struct MainWindow;

// 制御 → 連続測定: a scan-rate series. The dialog "連続測定" takes the sweep
// rates, the folder and the stem of the files' names; the series then runs
// one sweep per rate with the present settings otherwise, saves each as
// stem_0.100Vs.esv in the folder, never over a file, and shows in the status
// bar which run of how many is going. The operator is asked to switch the
// instrument on before the first run and off after the last.
class SeriesDialog {
public:
    std::string TextRates;   // V/s, separated by blanks or commas
    std::string TextFolder;
    std::string TextStem;
    bool is_open = false;
    bool confirmed = false;  // closed by OK: the series is to start

    void open(MainWindow& window);
    // 参照: the folder and the name chosen in the Save As dialog become the
    // folder and the stem.
    void browse(MainWindow& window);
    // Checks the form and closes; a message instead keeps the dialog open
    // with nothing changed. Returns whether it closed.
    bool ok(MainWindow& window);
    void cancel(MainWindow& window);
    void help(MainWindow& window);
};

// IDM_CONTROLSERIES: the dialog, modal; OK starts the series, after the
// question whether to save a measurement that is not saved yet.
void open_series_dialog(MainWindow& window);

bool series_running(const MainWindow& window);

// The board has ended the sweep of the series' run: the run is saved and the
// next one begins, or the series ends after its last.
void series_sweep_ended(MainWindow& window);

// 中断 (and closing the window) during a series: the run going is stopped
// and saved, and the series ends.
void stop_series(MainWindow& window);

}  // namespace kurvo
