#pragma once

#include <string>

namespace kurvo {

struct MainWindow;
struct MeasurementState;

// " operator, sample, run start, channels": the status bar's annotation line.
// Building it also makes the main window repaint.
std::string annotation_summary(MainWindow& window);

}  // namespace kurvo
