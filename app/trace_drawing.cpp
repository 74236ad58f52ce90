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
// Segments up to this many pixels long are followed pixel by pixel through
// the cover; longer ones are always drawn.
constexpr int kLongestCoveredSegment = 8;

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

// a / b rounded to the nearest integer, b > 0.
int rounded_quotient(int a, int b)
{
    const int twice = 2 * a + b;
    const int q = twice / (2 * b);
    return twice % (2 * b) != 0 && twice < 0 ? q - 1 : q;
}

// The pixels of a segment between two different pixels, from one end to
// the other, until visit(x, y) returns false; false then.
template <typename Visit>
bool each_pixel(int x1, int y1, int x2, int y2, Visit&& visit)
{
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    for (int k = 0; k <= steps; ++k)
        if (!visit(x1 + rounded_quotient(dx * k, steps), y1 + rounded_quotient(dy * k, steps)))
            return false;
    return true;
}

bool all_lit(const PixelCover& cover, int x1, int y1, int x2, int y2)
{
    return each_pixel(x1, y1, x2, y2, [&cover](int x, int y) { return cover.lit(x, y); });
}

void light_all(PixelCover& cover, int x1, int y1, int x2, int y2)
{
    each_pixel(x1, y1, x2, y2, [&cover](int x, int y) {
        cover.light(x, y);
        return true;
    });
}

// Walks the samples from the pen at sample `first` to sample end - 1,
// taking every stride-th and the last, and hands each segment the reduction
// keeps to line(from, to). Returns their number. With a cover, the pixels
// of the segments drawn are lit, and those over lit pixels only are left out.
//
// The samples go in blocks: first the pixel of each, then the places where
// the pixel changes, and only those are looked at one by one. A sample on
// the pixel of the one before it is on the pen's pixel too, so this leaves
// out what the pen would, without a branch per sample.
template <typename Line>
int walk(const TraceGeometry& geometry, PixelCover* cover, int32_t first, int32_t end,
         int32_t stride, Line&& line)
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
    int drawn = 0;
    const int64_t taken = (int64_t{end} - 1 - first + stride - 1) / stride;
    for (int64_t block = 0; block < taken; block += kBlock) {
        const auto count = static_cast<int32_t>(std::min<int64_t>(kBlock, taken - block));
        const auto index = [&](int32_t k) {
            return static_cast<int32_t>(
                std::min<int64_t>(first + (block + k + 1) * stride, int64_t{end} - 1));
        };
        for (int32_t k = 0; k < count; ++k) {
            const Point p = geometry.at(index(k));
            block_px[k] = pixel_of(p.x);
            block_py[k] = pixel_of(p.y);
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
            const int length = std::max(std::abs(px - pen_px), std::abs(py - pen_py));
            const bool followed = cover != nullptr && length <= kLongestCoveredSegment;
            bool skip = (p_beyond & pen_beyond) != 0;
            // Most segments join neighbours: their two pixels are all there is.
            if (!skip && followed)
                skip = length == 1 ? cover->lit(pen_px, pen_py) && cover->lit(px, py)
                                   : all_lit(*cover, pen_px, pen_py, px, py);
            const int32_t i = index(k);
            if (!skip) {
                line(geometry.at(pen), geometry.at(i));
                ++drawn;
                if (followed) {
                    light_all(*cover, pen_px, pen_py, px, py);
                } else if (cover != nullptr) {
                    cover->light(pen_px, pen_py);
                    cover->light(px, py);
                }
            }
            pen = i;
            pen_px = px;
            pen_py = py;
            pen_beyond = p_beyond;
        }
    }
    return drawn;
}

void draw(MainWindow& window, int32_t first, int32_t end, int32_t stride)
{
    DrawingSurface& surface = window.ui.surface;
    // Other drawing may have changed the pen since the frame was painted.
    surface.set_pen(kTraceColour, 1);
    // The walk is arithmetic on every sample; the window's drawing before it
    // and between its lines would halve its speed.
    clear_upper_vector_registers();
    walk(TraceGeometry(window), &window.trace_cover, first, end, stride,
         [&surface](Point from, Point to) {
             surface.line(from.x, from.y, to.x, to.y);
             clear_upper_vector_registers();
         });
}

}  // namespace

void draw_whole_trace(MainWindow& window)
{
    MeasurementState& s = window.state;
    // The cover takes its memory only once there is a trace to redraw.
    const Size client = window.ui.controls.client_size();
    if (s.sample_count >= 2)
        window.trace_cover.reset(client.width, client.height);
    else
        window.trace_cover.reset(0, 0);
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
