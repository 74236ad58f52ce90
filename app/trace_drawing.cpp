#include "app/trace_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "app/plot_view.h"
#include "base/vector_registers.h"
#include "state/main_window.h"

namespace kurvo {
namespace {

constexpr int kMostLiveSegments = 31;
// Steps up to this many pixels long are followed pixel by pixel through the
// cover; longer ones, rare jumps, are drawn as lines.
constexpr int kLongestCoveredStep = 64;

struct Point {
    double x;
    double y;
};

// The pixel a sample's position lies on. A 16-bit code at the strongest
// zoom (2 pixels a code) from a 16-bit origin lies within some 100,000
// pixels of the plot, well inside an int.
int pixel_of(double v)
{
    const int whole = static_cast<int>(v);
    return whole - (whole > v ? 1 : 0);
}

// Where the samples land on the plot, and which side of it a pixel lies
// beyond, with room for the pen's width.
class TraceGeometry {
public:
    explicit TraceGeometry(const MainWindow& window)
        : s_(window.state), scale_x_(view_scale_x(s_)), scale_y_(view_scale_y(s_)),
          offset_x_(s_.view.origin_x - s_.zero_code * scale_x_),
          offset_y_(s_.view.origin_y + s_.zero_code * scale_y_)
    {
        const Size client = window.ui.controls.client_size();
        right_ = client.width + kMargin;
        bottom_ = client.height + kMargin;
    }

    Point at(int32_t index) const
    {
        const auto i = static_cast<std::size_t>(index);
        return {static_cast<double>(s_.x_samples[i]) * scale_x_ + offset_x_,
                offset_y_ - static_cast<double>(s_.y_samples[i]) * scale_y_};
    }

    // The pixels of count samples in a row from first: a plain loop the
    // compiler turns into vector instructions.
    void pixels(int32_t first, int32_t count, int* px, int* py) const
    {
        const int16_t* xs = s_.x_samples.data() + first;
        const int16_t* ys = s_.y_samples.data() + first;
        for (int32_t k = 0; k < count; ++k) {
            px[k] = pixel_of(static_cast<double>(xs[k]) * scale_x_ + offset_x_);
            py[k] = pixel_of(offset_y_ - static_cast<double>(ys[k]) * scale_y_);
        }
    }

    // One bit per edge the pixel lies beyond; two pixels sharing a bit make
    // a segment that cannot show.
    unsigned beyond(int px, int py) const
    {
        return (px < -kMargin ? 1u : 0u) | (px > right_ ? 2u : 0u) | (py < -kMargin ? 4u : 0u) |
               (py > bottom_ ? 8u : 0u);
    }

private:
    static constexpr int kMargin = 2;

    const MeasurementState& s_;
    const double scale_x_;
    const double scale_y_;
    const double offset_x_;
    const double offset_y_;
    int right_ = 0;
    int bottom_ = 0;
};

// The pixels of a one-pixel line from one pixel to another, both ends
// included (Bresenham's), until visit(x, y) returns false; false then.
template <typename Visit>
bool each_pixel(int x1, int y1, int x2, int y2, Visit&& visit)
{
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    for (int error = dx + dy;;) {
        if (!visit(x1, y1)) return false;
        if (x1 == x2 && y1 == y2) return true;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x1 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y1 += sy;
        }
    }
}

bool all_lit(const PixelCover& cover, int x1, int y1, int x2, int y2)
{
    return each_pixel(x1, y1, x2, y2, [&cover](int x, int y) { return cover.lit(x, y); });
}

void light_all(PixelCover& cover, int x1, int y1, int x2, int y2)
{
    // Steep steps, the most common long ones, in one run down or up: the
    // first half at the first column, the rest at the second.
    if (std::abs(x2 - x1) <= 1) {
        const int n = std::abs(y2 - y1);
        const int sy = y1 < y2 ? 1 : -1;
        for (int k = 0; k <= n; ++k) cover.light(2 * k < n ? x1 : x2, y1 + sy * k);
        return;
    }
    each_pixel(x1, y1, x2, y2, [&cover](int x, int y) {
        cover.light(x, y);
        return true;
    });
}

// A step of the trace between two different pixels that does not lie
// wholly beyond one edge of the plot: from sample `from` to sample `to`,
// their pixels, and the number of pixels it crosses (at least 1).
struct Step {
    int32_t from;
    int32_t to;
    int x1, y1, x2, y2;
    int length;
};

// Walks the samples from sample `first` to sample end - 1, taking every
// stride-th and the last, and hands each step between two pixels that can
// show to on_step.
//
// The samples go in blocks: first the pixel of each, then the places where
// the pixel changes, and only those are looked at one by one. A sample on
// the pixel of the one before it is on the pen's pixel too, so this leaves
// out what the pen would, without a branch per sample.
template <typename OnStep>
void walk(const TraceGeometry& geometry, int32_t first, int32_t end, int32_t stride,
          OnStep&& on_step)
{
    constexpr int32_t kBlock = 1024;
    int block_px[kBlock];
    int block_py[kBlock];
    int32_t moved[kBlock];

    int32_t pen = first;
    const Point start = geometry.at(first);
    int pen_px = pixel_of(start.x);
    int pen_py = pixel_of(start.y);
    unsigned pen_beyond = geometry.beyond(pen_px, pen_py);
    const int64_t taken = (int64_t{end} - 1 - first + stride - 1) / stride;
    for (int64_t block = 0; block < taken; block += kBlock) {
        const auto count = static_cast<int32_t>(std::min<int64_t>(kBlock, taken - block));
        const auto index = [&](int32_t k) {
            return static_cast<int32_t>(
                std::min<int64_t>(first + (block + k + 1) * stride, int64_t{end} - 1));
        };
        if (stride == 1) {
            geometry.pixels(index(0), count, block_px, block_py);
        } else {
            for (int32_t k = 0; k < count; ++k) {
                const Point p = geometry.at(index(k));
                block_px[k] = pixel_of(p.x);
                block_py[k] = pixel_of(p.y);
            }
        }
        int32_t moves = 0;
        int last_px = pen_px;
        int last_py = pen_py;
        for (int32_t k = 0; k < count; ++k) {
            moved[moves] = k;
            moves += (block_px[k] != last_px) | (block_py[k] != last_py);
            last_px = block_px[k];
            last_py = block_py[k];
        }
        for (int32_t m = 0; m < moves; ++m) {
            const int32_t k = moved[m];
            const int px = block_px[k];
            const int py = block_py[k];
            const unsigned p_beyond = geometry.beyond(px, py);
            const int32_t i = index(k);
            if ((p_beyond & pen_beyond) == 0)
                on_step(Step{pen, i, pen_px, pen_py, px, py,
                             std::max(std::abs(px - pen_px), std::abs(py - pen_py))});
            pen = i;
            pen_px = px;
            pen_py = py;
            pen_beyond = p_beyond;
        }
    }
}

void light_step(PixelCover& cover, const Step& step)
{
    if (step.length <= kLongestCoveredStep) {
        light_all(cover, step.x1, step.y1, step.x2, step.y2);
    } else {
        cover.light(step.x1, step.y1);
        cover.light(step.x2, step.y2);
    }
}

// A line of the trace between two samples, drawn by the window.
void draw_line(MainWindow& window, const TraceGeometry& geometry, const Step& step)
{
    const Point from = geometry.at(step.from);
    const Point to = geometry.at(step.to);
    window.ui.surface.line(from.x, from.y, to.x, to.y);
    // The window's drawing would halve the speed of the walk's arithmetic.
    clear_upper_vector_registers();
}

void begin_drawing(MainWindow& window)
{
    // Other drawing may have changed the pen since the frame was painted.
    window.ui.surface.set_pen(kTraceColour, 1);
    clear_upper_vector_registers();
}

}  // namespace

void draw_whole_trace(MainWindow& window)
{
    MeasurementState& s = window.state;
    PixelCover& cover = window.trace_cover;
    // The cover takes its memory only once there is a trace to redraw.
    if (s.sample_count < 2) {
        cover.reset(0, 0);
        s.plotted_index = std::max(s.sample_count - 1, 0);
        return;
    }
    const Size client = window.ui.controls.client_size();
    cover.reset(client.width, client.height);
    begin_drawing(window);
    // Short steps are lit pixel by pixel in the cover, which goes to the
    // window at once; only the long ones are drawn as lines.
    const TraceGeometry geometry(window);
    const Point start = geometry.at(0);
    cover.light(pixel_of(start.x), pixel_of(start.y));
    walk(geometry, 0, s.sample_count, 1, [&](const Step& step) {
        // A step to a neighbour starts on a pixel lit already, or beyond the
        // plot.
        if (step.length == 1) {
            cover.light(step.x2, step.y2);
            return;
        }
        if (step.length > kLongestCoveredStep) draw_line(window, geometry, step);
        light_step(cover, step);
    });
    window.ui.surface.pixels(cover, kTraceColour);
    s.plotted_index = s.sample_count - 1;
}

void draw_new_samples(MainWindow& window)
{
    MeasurementState& s = window.state;
    if (s.sample_count == 0) return;
    const int32_t first = s.plotted_index;
    const int32_t end = s.sample_count;
    if (end - first >= 2) {
        const TraceGeometry geometry(window);
        int needed = 0;
        walk(geometry, first, end, 1, [&needed](const Step&) { ++needed; });
        const int32_t stride =
            needed <= kMostLiveSegments
                ? 1
                : (end - 1 - first + kMostLiveSegments - 2) / (kMostLiveSegments - 1);
        if (needed > 0) {
            begin_drawing(window);
            // A short step over pixels the trace has lit already adds nothing.
            PixelCover& cover = window.trace_cover;
            walk(geometry, first, end, stride, [&](const Step& step) {
                if (step.length <= kLongestCoveredStep &&
                    all_lit(cover, step.x1, step.y1, step.x2, step.y2))
                    return;
                draw_line(window, geometry, step);
                light_step(cover, step);
            });
        }
    }
    s.plotted_index = end - 1;
}

}  // namespace kurvo
