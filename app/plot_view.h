#pragma once

#include "state/window_ports.h"

namespace kurvo {

struct MainWindow;
struct MeasurementState;

// View units are pixels. At zoom step 0 one pixel stands for 8 converter
// codes, so the board's whole 12-bit input range (±2048 codes around the
// zero code, ±256 px) fits the plot of the default 960 × 720 window.
constexpr double kScaleDivisor = 8.0;

// Thickness of the scroll bars and margin of the sweep pad, in pixels.
constexpr int kScrollBarSize = 17;
// Where the sweep pad stands over the plot.
constexpr int kSweepPadLeft = kScrollBarSize;
constexpr int kSweepPadTop = 3 * kScrollBarSize;

constexpr Rgb kGridColour{0, 128, 128};
constexpr Rgb kTraceColour{255, 0, 0};
constexpr Rgb kCornerColour{192, 192, 192};

// View units per converter code at the present zoom steps.
double view_scale_x(const MeasurementState& state);
double view_scale_y(const MeasurementState& state);

// Recomputes the plot geometry from the window, places the markers (only
// while no run is in progress) and asks for a repaint.
void relayout_view(MainWindow& window);
// Paints the fixed frame and the whole trace (trace_drawing.h).
void repaint_view(MainWindow& window);

}  // namespace kurvo
