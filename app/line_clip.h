#pragma once

#include <optional>

namespace kurvo {

struct LineSegment {
    double x1, y1, x2, y2;
};

// The part of a segment inside the rectangle [left, right] x [top, bottom],
// or nothing. Lets the window draw points computed far outside it at strong
// zoom without handing the painter coordinates beyond its range.
std::optional<LineSegment> clip_line(LineSegment segment, double left, double top, double right,
                                     double bottom);

}  // namespace kurvo
