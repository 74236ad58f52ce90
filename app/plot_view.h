#pragma once

namespace kurvo {

struct MainWindow;
struct MeasurementState;

// View units are pixels. At zoom step 0 one pixel stands for 8 converter
// codes, so the board's whole 12-bit input range (±2048 codes around the
// zero code, ±256 px) fits the plot of the default 960 × 720 window.
constexpr double kScaleDivisor = 8.0;

// Thickness of the scroll bars and margin of the sweep pad, in pixels.
constexpr int kScrollBarSize = 17;

double view_scale_x(const MeasurementState& state);
double view_scale_y(const MeasurementState& state);

void relayout_view(MainWindow& window);
void repaint_view(MainWindow& window);
void draw_new_samples(MainWindow& window);

}  // namespace kurvo
