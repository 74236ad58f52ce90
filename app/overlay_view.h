#pragma once

namespace kurvo {

struct MainWindow;
struct MeasurementState;
struct Overlay;

// What an overlay's current-channel volts are multiplied by to stand where
// the same current stands on the live trace's range: its range over the
// live one when both are known, otherwise 1 (both in their volts).
double overlay_y_factor(const Overlay& overlay, const MeasurementState& state);

// Every overlay in its colour of the trace palette, and the legend naming
// each file and its sweep rate beside the live trace's red. Part of the
// frame: the live trace is drawn over it.
void draw_overlays(MainWindow& window);

}  // namespace kurvo
