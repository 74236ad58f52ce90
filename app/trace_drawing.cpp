#include "app/trace_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "app/plot_view.h"
#include "state/main_window.h"

namespace kurvo {
namespace {

constexpr int kMostLiveSegments = 31;

struct Point {
    double x;
    double y;
};

// Where the samples land on the plot, and which side of it a point lies
// beyond, with room for the pen's width.
class TraceGeometry {
public:
    explicit TraceGeometry(const MainWindow& window)
        : s_(window.state), scale_x_(view_scale_x(s_)), scale_y_(view_scale_y(s_))
    {
        const Size client = window.ui.controls.client_size();
        right_ = client.width + kMargin;
        bottom_ = client.height + kMargin;
    }

    Point at(int32_t index) const
    {
        const auto i = static_cast<std::size_t>(index);
        return {(static_cast<double>(s_.x_samples[i]) - s_.zero_code) * scale_x_ + s_.view.origin_x,
                s_.view.origin_y - (static_cast<double>(s_.y_samples[i]) - s_.zero_code) * scale_y_};
    }

    // One bit per edge the point lies beyond; two points sharing a bit make
    // a segment that cannot show.
    unsigned beyond(Point p) const
    {
        return (p.x < -kMargin ? 1u : 0u) | (p.x > right_ ? 2u : 0u) |
               (p.y < -kMargin ? 4u : 0u) | (p.y > bottom_ ? 8u : 0u);
    }

private:
    static constexpr double kMargin = 2.0;

    const MeasurementState& s_;
    const double scale_x_;
    const double scale_y_;
    double right_ = 0.0;
    double bottom_ = 0.0;
};

// Walks the samples from the pen at sample `first` to sample end - 1,
// taking every stride-th and the last, and hands each segment the reduction
// keeps to line(from, to). Returns their number. With a cover, the pixels
// of the segments' ends are lit as they are drawn.
template <typename Line>
int walk(const TraceGeometry& geometry, PixelCover* cover, int32_t first, int32_t end,
         int32_t stride, Line&& line)
{
    Point pen = geometry.at(first);
    double pen_px = std::floor(pen.x);
    double pen_py = std::floor(pen.y);
    unsigned pen_beyond = geometry.beyond(pen);
    int drawn = 0;
    for (int32_t i = first + stride;; i += stride) {
        if (i >= end - 1) i = end - 1;
        const Point p = geometry.at(i);
        const double px = std::floor(p.x);
        const double py = std::floor(p.y);
        if (px != pen_px || py != pen_py) {
            const unsigned p_beyond = geometry.beyond(p);
            const bool hidden = (p_beyond & pen_beyond) != 0;
            const bool neighbours = std::fabs(px - pen_px) <= 1 && std::fabs(py - pen_py) <= 1;
            const bool covered =
                cover != nullptr && neighbours && cover->lit(pen_px, pen_py) && cover->lit(px, py);
            if (!hidden && !covered) {
                line(pen, p);
                ++drawn;
                if (cover != nullptr) {
                    cover->light(pen_px, pen_py);
                    cover->light(px, py);
                }
            }
            pen = p;
            pen_px = px;
            pen_py = py;
            pen_beyond = p_beyond;
        }
        if (i == end - 1) break;
    }
    return drawn;
}

void draw(MainWindow& window, int32_t first, int32_t end, int32_t stride)
{
    DrawingSurface& surface = window.ui.surface;
    // Other drawing may have changed the pen since the frame was painted.
    surface.set_pen(kTraceColour, 1);
    walk(TraceGeometry(window), &window.trace_cover, first, end, stride,
         [&surface](Point from, Point to) { surface.line(from.x, from.y, to.x, to.y); });
}

}  // namespace

void draw_whole_trace(MainWindow& window)
{
    MeasurementState& s = window.state;
    const Size client = window.ui.controls.client_size();
    window.trace_cover.reset(client.width, client.height);
    if (s.sample_count >= 2) draw(window, 0, s.sample_count, 1);
    s.plotted_index = std::max(s.sample_count - 1, 0);
}

void draw_new_samples(MainWindow& window)
{
    MeasurementState& s = window.state;
    if (s.sample_count == 0) return;
    const int32_t first = s.plotted_index;
    const int32_t end = s.sample_count;
    if (end - first >= 2) {
        const int needed = walk(TraceGeometry(window), nullptr, first, end, 1, [](Point, Point) {});
        const int32_t stride =
            needed <= kMostLiveSegments
                ? 1
                : (end - 1 - first + kMostLiveSegments - 2) / (kMostLiveSegments - 1);
        if (needed > 0) draw(window, first, end, stride);
    }
    s.plotted_index = end - 1;
}

}  // namespace kurvo
