#pragma once

#include <string>

namespace kurvo {

struct MainWindow;
struct MeasurementState;

// " operator, sample, run start, channels": the status bar's annotation line,
// after the run of a series that is going ("[連続測定 2/6 0.020 V/s]").
// Building it also makes the main window repaint.
std::string annotation_summary(MainWindow& window);

}  // namespace kurvo
