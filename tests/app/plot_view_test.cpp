#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "app/plot_view.h"
#include "app/trace_drawing.h"
#include "app/zoom.h"
#include "tests/support/main_window_fixture.h"

namespace kurvo {
namespace {

using testing::FakeWindow;
using Op = FakeWindow::DrawOp;

struct Point2 {
    double x, y;
};

double distance_to(Point2 p, const Op& l)
{
    const double dx = l.x2 - l.x1;
    const double dy = l.y2 - l.y1;
    const double length2 = dx * dx + dy * dy;
    const double t =
        length2 == 0 ? 0 : std::clamp(((p.x - l.x1) * dx + (p.y - l.y1) * dy) / length2, 0.0, 1.0);
    return std::hypot(p.x - (l.x1 + t * dx), p.y - (l.y1 + t * dy));
}

class PlotView : public testing::MainWindowFixture {
protected:
    // Positions of the 21 vertical (x) and 21 horizontal (y) grid lines of
    // the last repaint; they come in pairs, vertical first.
    void grid_positions(std::vector<double>& xs, std::vector<double>& ys) const
    {
        const std::vector<Op> lines = lines_from(last_repaint_start());
        ASSERT_GE(lines.size(), 42u);
        for (std::size_t i = 0; i < 21; ++i) {
            xs.push_back(lines[2 * i].x1);
            ys.push_back(lines[2 * i + 1].y1);
        }
    }
    std::size_t last_repaint_start() const
    {
        for (std::size_t i = ui.draw_ops.size(); i-- > 0;)
            if (ui.draw_ops[i].kind == Op::Clear) return i;
        return 0;
    }
};

TEST_F(PlotView, LayoutFollowsTheWindowToolbarAndScrollBars)
{
    relayout_view(window);
    const ViewRecord& v = window.state.view;
    EXPECT_EQ(v.plot_top, 41);
    EXPECT_EQ(v.plot_left, 0);
    EXPECT_EQ(v.plot_right, 640 - kScrollBarSize);
    EXPECT_EQ(v.plot_bottom, 480 - kScrollBarSize);
    EXPECT_EQ(v.origin_x, 312);  // 311.5 rounded
    EXPECT_EQ(v.origin_y, 252);
}

TEST_F(PlotView, ScrollBarValuesShiftTheOriginFromThePlotCentre)
{
    ui.controls[Control::HScrollBar].value = 100;
    ui.controls[Control::VScrollBar].value = -40;
    relayout_view(window);
    EXPECT_EQ(window.state.view.origin_x, 312 - 100);
    EXPECT_EQ(window.state.view.origin_y, 252 + 40);
}

TEST_F(PlotView, AbsurdSizesAndScrollValuesAreHeldAtTheEndsOfTheFieldRange)
{
    struct Case {
        int width, height, h_value, v_value;
        int16_t plot_right, plot_bottom, origin_x, origin_y;
    };
    const Case cases[] = {
        {100000, 100000, 0, 0, 32767, 32767, 16384, 16404},
        {640, 480, 50000, -50000, 623, 463, -32768, 32767},
        {-70000, 5, 0, 0, -32768, -12, -16384, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        ui.client = {c.width, c.height};
        ui.controls[Control::HScrollBar].value = c.h_value;
        ui.controls[Control::VScrollBar].value = c.v_value;
        relayout_view(window);
        const ViewRecord& v = window.state.view;
        EXPECT_EQ(v.plot_right, c.plot_right);
        EXPECT_EQ(v.plot_bottom, c.plot_bottom);
        EXPECT_EQ(v.origin_x, c.origin_x);
        EXPECT_EQ(v.origin_y, c.origin_y);
    }
}

TEST_F(PlotView, MarkersArePlacedAroundTheirPotentialsAndShown)
{
    for (Control m : {Control::ImageBegin, Control::ImageRest, Control::ImageLow,
                      Control::ImageHigh})
        ui.controls[m].visible = false;
    relayout_view(window);
    // Zoom 0: 8 codes per pixel around origin (312, 252); markers are 32 x 32.
    struct Case {
        Control marker;
        Rect place;
    };
    const Case cases[] = {
        {Control::ImageLow, {286 - 32, 252 - 16, 32, 32}},   // low 1843 -> x 286.4
        {Control::ImageHigh, {338, 252 - 16, 32, 32}},       // high 2253 -> x 337.6
        {Control::ImageBegin, {302 - 16, 252 - 32, 32, 32}}, // begin 1966 -> x 301.8
        {Control::ImageRest, {312, 252, 32, 32}},            // rest 2048 -> x 312
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.marker));
        const Rect p = control(c.marker).place;
        EXPECT_EQ(p.left, c.place.left);
        EXPECT_EQ(p.top, c.place.top);
        EXPECT_EQ(p.width, c.place.width);
        EXPECT_EQ(p.height, c.place.height);
        EXPECT_TRUE(control(c.marker).visible);
    }
}

TEST_F(PlotView, RelayoutDuringARunHidesTheMarkersAndLeavesThemWhereTheyWere)
{
    relayout_view(window);
    const Rect before = control(Control::ImageHigh).place;
    window.state.sweep_running = kTrue;
    ui.client = {800, 600};
    relayout_view(window);
    for (Control m : {Control::ImageBegin, Control::ImageRest, Control::ImageLow,
                      Control::ImageHigh})
        EXPECT_FALSE(control(m).visible) << static_cast<int>(m);
    EXPECT_EQ(control(Control::ImageHigh).place.left, before.left);
    EXPECT_EQ(window.state.view.plot_right, 800 - kScrollBarSize);  // the layout itself still runs
}

TEST_F(PlotView, RelayoutClearsTheSurfaceAndRequestsARepaint)
{
    const int requests = ui.repaint_requests;
    relayout_view(window);
    EXPECT_EQ(ui.repaint_requests, requests + 1);
    ASSERT_FALSE(ui.draw_ops.empty());
    EXPECT_EQ(ui.draw_ops.front().kind, Op::Clear);
}

TEST_F(PlotView, RepaintDrawsTheFrameWithItsPensInOrder)
{
    ui.on_repaint = nullptr;
    relayout_view(window);
    ui.draw_ops.clear();
    window.state.plotted_index = 77;
    repaint_view(window);

    const std::vector<Op>& ops = ui.draw_ops;
    // The frame, then the axis labels (axis_labels_test.cpp says what they are).
    const std::size_t frame = 1u + 1 + 42 + 1 + 2 + 1 + 1 + 1 + 1;
    ASSERT_GT(ops.size(), frame);
    for (std::size_t i = frame; i < ops.size(); ++i)
        EXPECT_TRUE(ops[i].kind == Op::Text || ops[i].kind == Op::Pen || ops[i].kind == Op::Line)
            << i;
    EXPECT_EQ(ops[0].kind, Op::Clear);
    const auto expect_pen = [&](std::size_t i, Rgb colour, int width) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ops[i].kind, Op::Pen);
        EXPECT_EQ(ops[i].colour, colour);
        EXPECT_EQ(ops[i].width, width);
    };
    expect_pen(1, Rgb{0, 128, 128}, 1);
    for (std::size_t i = 2; i < 44; ++i) EXPECT_EQ(ops[i].kind, Op::Line) << i;
    expect_pen(44, Rgb{0, 128, 128}, 2);
    // Y axis, then X axis.
    EXPECT_EQ(ops[45].x1, 312);
    EXPECT_EQ(ops[45].y1, 41);
    EXPECT_EQ(ops[45].x2, 312);
    EXPECT_EQ(ops[45].y2, 463);
    EXPECT_EQ(ops[46].x1, 0);
    EXPECT_EQ(ops[46].y1, 252);
    EXPECT_EQ(ops[46].x2, 623);
    EXPECT_EQ(ops[46].y2, 252);
    expect_pen(47, Rgb{0, 128, 128}, 4);
    // LOW-HIGH bar, not rounded: (1843 - 2048) / 8 + 312 and (2253 - 2048) / 8 + 312.
    EXPECT_DOUBLE_EQ(ops[48].x1, 286.375);
    EXPECT_DOUBLE_EQ(ops[48].x2, 337.625);
    EXPECT_EQ(ops[48].y1, 252);
    EXPECT_EQ(ops[48].y2, 252);
    expect_pen(49, Rgb{255, 0, 0}, 1);
    EXPECT_EQ(ops[50].kind, Op::Fill);
    EXPECT_EQ(ops[50].colour, (Rgb{192, 192, 192}));
    // Between the ends of the scroll bars, above the 25-pixel status bar.
    EXPECT_EQ(ops[50].x1, 640);
    EXPECT_EQ(ops[50].y1, 480 - 25);
    EXPECT_EQ(ops[50].x2, 640 - 17);
    EXPECT_EQ(ops[50].y2, 480 - 25 - 17);
    EXPECT_EQ(window.state.plotted_index, 0);
}

TEST_F(PlotView, RepaintPlacesTheSweepPadAndTheScrollBars)
{
    ui.controls[Control::PanelSweepPad].size = {89, 89};
    relayout_view(window);
    const Rect pad = control(Control::PanelSweepPad).place;
    EXPECT_EQ(pad.left, 17);
    EXPECT_EQ(pad.top, 51);
    EXPECT_EQ(pad.width, 89);
    EXPECT_EQ(pad.height, 89);
    const Rect h = control(Control::HScrollBar).place;
    EXPECT_EQ(h.left, 0);
    EXPECT_EQ(h.top, 480 - 17 - 25);
    EXPECT_EQ(h.width, 640 - 17);
    EXPECT_EQ(h.height, 17);
    const Rect v = control(Control::VScrollBar).place;
    EXPECT_EQ(v.left, 640 - 17);
    EXPECT_EQ(v.top, 41);
    EXPECT_EQ(v.width, 17);
    EXPECT_EQ(v.height, 480 - 41 - 17 - 25);
}

TEST_F(PlotView, ATinyWindowGivesTheScrollBarsNoNegativeSize)
{
    ui.client = {10, 50};
    relayout_view(window);
    EXPECT_EQ(control(Control::VScrollBar).place.height, 0);  // 50 - 41 - 17 - 25 < 0
    EXPECT_EQ(control(Control::HScrollBar).place.width, 0);   // 10 - 17 < 0
}

TEST_F(PlotView, GridLinesAreOneVoltApartAtStepZeroAndRootTwoWiderOneStepIn)
{
    // 10/4096 V per code: one volt is 409.6 codes.
    const double volt_at_step_0 = 409.6 * window.state.base_scale;
    struct Case {
        const char* when;
        bool expand;
        double spacing;
    };
    const Case cases[] = {{"step 0", false, volt_at_step_0},
                          {"one expand of each axis", true, volt_at_step_0 * std::sqrt(2.0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        if (c.expand) {
            expand_horizontal_command(window);
            expand_vertical_command(window);
        } else {
            relayout_view(window);
        }
        std::vector<double> xs, ys;
        grid_positions(xs, ys);
        ASSERT_EQ(xs.size(), 21u);
        EXPECT_EQ(xs[10], window.state.view.origin_x);
        EXPECT_EQ(ys[10], window.state.view.origin_y);
        for (std::size_t i = 1; i < xs.size(); ++i) {
            EXPECT_NEAR(xs[i] - xs[i - 1], c.spacing, 1.0) << i;
            EXPECT_NEAR(ys[i] - ys[i - 1], c.spacing, 1.0) << i;
        }
        EXPECT_NEAR(xs[20] - xs[0], 20 * c.spacing, 1.0);
    }
}

// Where sample i lies on the plot of the fixture's window.
Point2 position(const MeasurementState& s, std::size_t i)
{
    const double scale = view_scale_x(s);
    return {(s.x_samples[i] - 2048.0) * scale + s.view.origin_x,
            s.view.origin_y - (s.y_samples[i] - 2048.0) * view_scale_y(s)};
}

// Every sample lies within a pixel (its diagonal) of a segment drawn since
// the plot was painted afresh.
void expect_trace_of(const MeasurementState& s, std::size_t first_sample,
                     const std::vector<Op>& lines)
{
    ASSERT_FALSE(lines.empty());
    for (std::size_t i = first_sample; i < static_cast<std::size_t>(s.sample_count); ++i) {
        double nearest = 1e9;
        for (const Op& l : lines) nearest = std::min(nearest, distance_to(position(s, i), l));
        ASSERT_LE(nearest, std::sqrt(2.0)) << "sample " << i;
    }
}

TEST_F(PlotView, TheLiveTraceJoinsEveryNewSampleInAtMost31Segments)
{
    relayout_view(window);
    MeasurementState& s = window.state;
    // At 8 codes per pixel the samples 1 code apart make few segments; at 16
    // times the scale, 2 pixels a code, they need more than 31 and every
    // k-th is taken.
    for (const int16_t zoom : {int16_t{0}, int16_t{8}}) {
        SCOPED_TRACE(zoom);
        // An empty store, painted afresh, as a clear leaves it.
        s.sample_count = 0;
        s.view.zoom_x = zoom;
        s.view.zoom_y = zoom;
        relayout_view(window);
        const std::size_t since_repaint = ui.draw_ops.size();
        for (int tick = 0; tick < 4; ++tick) {
            // A code further right each sample, up and down by 64 codes.
            for (int k = 0; k < 60; ++k) {
                const auto at = static_cast<std::size_t>(s.sample_count++);
                s.x_samples[at] = static_cast<int16_t>(1900 + at);
                s.y_samples[at] = static_cast<int16_t>(2048 + std::abs(static_cast<int>(at % 128) - 64));
            }
            const std::size_t first = ui.draw_ops.size();
            draw_new_samples(window);
            const std::vector<Op> lines = lines_from(first);
            EXPECT_LE(lines.size(), 31u);
            if (zoom != 0) {
                EXPECT_GE(lines.size(), 29u);
            }
            EXPECT_EQ(s.plotted_index, s.sample_count - 1);
            EXPECT_EQ(ui.draw_ops[first].kind, Op::Pen);
            EXPECT_EQ(ui.draw_ops[first].colour, (Rgb{255, 0, 0}));
            // The trace never falls behind: it reaches the last sample's pixel.
            const Point2 last = position(s, static_cast<std::size_t>(s.sample_count) - 1);
            EXPECT_EQ(std::floor(lines.back().x2), std::floor(last.x));
            EXPECT_EQ(std::floor(lines.back().y2), std::floor(last.y));
        }
        if (zoom == 0) expect_trace_of(s, 0, lines_from(since_repaint));
    }
}

TEST_F(PlotView, SamplesArePlacedByCodeScaleAndOriginWithYMirrored)
{
    relayout_view(window);
    MeasurementState& s = window.state;
    s.x_samples[0] = 2048;
    s.y_samples[0] = 2048;
    s.x_samples[1] = 2048 + 80;  // 10 px right at 8 codes per pixel
    s.y_samples[1] = 2048 + 40;  // 5 px up
    s.sample_count = 2;
    const std::size_t first = ui.draw_ops.size();
    draw_new_samples(window);
    const std::vector<Op> lines = lines_from(first);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].x1, 312);
    EXPECT_EQ(lines[0].y1, 252);
    EXPECT_EQ(lines[0].x2, 322);
    EXPECT_EQ(lines[0].y2, 247);
}

TEST_F(PlotView, PositionsFarOutsideTheWindowAreNotWrappedTo16Bits)
{
    window.state.view.zoom_x = 8;  // 2 px per code
    window.state.view.zoom_y = 8;
    relayout_view(window);
    MeasurementState& s = window.state;
    s.x_samples[0] = 2048;
    s.y_samples[0] = 2048;
    s.x_samples[1] = 32767;
    s.y_samples[1] = -32768;
    s.sample_count = 2;
    const std::size_t first = ui.draw_ops.size();
    draw_new_samples(window);
    const std::vector<Op> lines = lines_from(first);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].x2, (32767.0 - 2048) * 2 + 312);
    EXPECT_DOUBLE_EQ(lines[0].y2, 252 - (-32768.0 - 2048) * 2);
}

TEST_F(PlotView, OneSampleOrNoneDrawsNothing)
{
    relayout_view(window);
    for (int count : {0, 1}) {
        SCOPED_TRACE(count);
        window.state.sample_count = static_cast<int32_t>(count);
        window.state.plotted_index = 0;
        const std::size_t first = ui.draw_ops.size();
        draw_new_samples(window);
        EXPECT_EQ(ui.draw_ops.size(), first);
        EXPECT_EQ(window.state.plotted_index, 0);
    }
}

// A repaint shows the whole store at once, a line per pixel reached: a
// trace that goes over itself again cycle after cycle is drawn once.
TEST_F(PlotView, ARepaintDrawsTheWholeTraceAtOnce)
{
    relayout_view(window);
    MeasurementState& s = window.state;
    // Eight cycles of a triangle 400 codes wide, 0.25 codes a sample, with
    // a code of noise on Y, in a store of more than 8192.
    s.sample_capacity = 8 * 3200;
    create_sample_store(s);
    for (int i = 0; i < 8 * 3200; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const int phase = i % 3200;
        s.x_samples[at] = static_cast<int16_t>(1848 + (phase < 1600 ? phase : 3200 - phase) / 4);
        s.y_samples[at] = static_cast<int16_t>(2048 + (phase < 1600 ? 100 : -100) + i % 3 - 1);
    }
    const std::size_t empty = ui.draw_ops.size();
    repaint_view(window);
    const std::size_t frame_lines = lines_from(empty).size();  // grid, axes, bar
    s.sample_count = 8 * 3200;
    const std::size_t first = ui.draw_ops.size();
    repaint_view(window);
    EXPECT_EQ(s.plotted_index, s.sample_count - 1);
    // No line of the trace: its steps are all short, and go to the window as
    // the pixels they light.
    EXPECT_EQ(lines_from(first).size(), frame_lines);
    const auto pixels = std::find_if(ui.draw_ops.begin() + static_cast<std::ptrdiff_t>(first),
                                     ui.draw_ops.end(),
                                     [](const Op& op) { return op.kind == Op::Pixels; });
    ASSERT_NE(pixels, ui.draw_ops.end());
    EXPECT_EQ(pixels->colour, (Rgb{255, 0, 0}));
    EXPECT_LT(pixels->points.size(), 400u);  // two legs of 50 pixels and the turns, once
    for (std::size_t i = 0; i < static_cast<std::size_t>(s.sample_count); ++i) {
        const Point2 p = position(s, i);
        const std::pair<int, int> at{static_cast<int>(std::floor(p.x)),
                                     static_cast<int>(std::floor(p.y))};
        ASSERT_NE(std::find(pixels->points.begin(), pixels->points.end(), at),
                  pixels->points.end())
            << "sample " << i;
    }

    // Nothing is left for the ticks.
    const std::size_t after = ui.draw_ops.size();
    draw_new_samples(window);
    EXPECT_EQ(ui.draw_ops.size(), after);
}

// Segments wholly beyond one edge of the plot are not drawn; one that
// crosses it is.
TEST_F(PlotView, TheTraceBeyondTheEdgesIsNotDrawn)
{
    relayout_view(window);
    MeasurementState& s = window.state;
    const int16_t xs[] = {2048, 8000, 8100, 8200, 8300, -8000, 2048};
    for (const int16_t x : xs) {
        s.x_samples[static_cast<std::size_t>(s.sample_count)] = x;
        s.y_samples[static_cast<std::size_t>(s.sample_count)] = 2048;
        ++s.sample_count;
    }
    const std::size_t first = ui.draw_ops.size();
    draw_new_samples(window);
    const std::vector<Op> lines = lines_from(first);
    // In to beyond the right edge, across the plot from right to left, and
    // back in from the left.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].x2, (8000 - 2048.0) / 8 + 312);
    EXPECT_EQ(lines[1].x1, (8300 - 2048.0) / 8 + 312);
    EXPECT_EQ(lines[2].x2, 312);
}

}  // namespace
}  // namespace kurvo
