#pragma once

#include <string>
#include <vector>

namespace kurvo {

struct MainWindow;

// Numbers along the chart's bottom edge (potential, V) and left edge
// (current in the range's unit, or the current channel's volts when no
// range is known), each axis's unit written once. The numbers stand at the
// grid's whole volts; when those lie too far apart, also between them,
// each marked by a short tick at the edge. Part of the frame: drawn on a
// full redraw, never by the tick.
void draw_axis_labels(MainWindow& window);

// The label step on an axis: the smallest 1, 2 or 5 times a power of ten
// whose labels stand at least `least_spacing` view units apart at
// `view_units_per_unit`.
double label_step(double view_units_per_unit, double least_spacing);

// A label's text at a step: as many decimals as the step needs, "0" for
// zero whatever rounding left of it.
std::string label_text(double value, double step);

// The caption of the current axis: "i / µA", or "i / V" without a range.
std::string current_axis_caption(const MainWindow& window);

}  // namespace kurvo
