#pragma once

#include <string>
#include <vector>

#include "analysis/peak_report.h"

namespace kurvo {

// Tick positions at 1, 2 or 5 times a power of ten, about `count` of them
// between low and high.
std::vector<double> axis_ticks(double low, double high, int count);

// A tick's label with as many decimals as the step between ticks needs.
std::string axis_label(double value, double step);

// One SVG figure: every cycle of every file as current against potential,
// each found peak as a dot on a line down to its baseline, each baseline
// dashed from the foot of its wave, labelled axes and a legend.
std::string voltammogram_svg(const std::vector<FileReport>& files, bool amperes);

}  // namespace kurvo
