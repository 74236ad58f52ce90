/*
 * Turns window size, scroll positions and zoom steps into the plot geometry, and paints the chart
 * from it. relayout_view stores the plot edges and the origin in the state's view record, places
 * the markers and requests a repaint; repaint_view only reads that record. A change of size,
 * scroll or zoom therefore has to go through relayout_view first, or the frame would be painted
 * around the old origin. Scales are not stored but computed from the zoom steps by both.
 */
#include "app/plot_view.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>

#include "app/axis_labels.h"
#include "app/overlay_view.h"
#include "app/view_fit.h"
#include "app/trace_drawing.h"
#include "state/main_window.h"

namespace kurvo {
namespace {

// Absurd window sizes or scroll values must not wrap the 16-bit view
// fields: they are rounded and then held at the end of the range.
int16_t to_view_field(double value)
{
    // The clamp works on the double, because converting an out-of-range double to an integer is
    // undefined.
    return static_cast<int16_t>(std::clamp(std::round(value), -32768.0, 32767.0));
}

// Control places are ints; positions far off the window are held at the
// end of that range rather than wrapped.
int to_place(double value)
{
    return static_cast<int>(
        std::clamp(std::round(value), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

double scale_for_step(double base_scale, int16_t zoom_step)
{
    return base_scale * std::exp2(zoom_step / 2.0);  // (√2)^step, exact for even steps
}

// View x of an output code: where a marker or the sweep range bar stands.
double code_x(const MeasurementState& s, int16_t code, double scale_x)
{
    // The origin stands for zero_code, so a code 800 above it at 0.125 px per code lies 100 px to
    // the right.
    return (static_cast<double>(code) - s.zero_code) * scale_x + s.view.origin_x;
}

void place_markers(MainWindow& window, double scale_x)
{
    const MeasurementState& s = window.state;
    Controls& controls = window.ui.controls;
    const double origin_y = s.view.origin_y;
    const auto place = [&](Control marker, double left_of_code, double top) {
        const Size size = controls.size(marker);
        controls.move(marker, Rect{to_place(left_of_code), to_place(top), size.width, size.height});
    };
    const auto xc = [&](int16_t code) { return std::round(code_x(s, code, scale_x)); };
    const Size low = controls.size(Control::ImageLow);
    const Size high = controls.size(Control::ImageHigh);
    const Size begin = controls.size(Control::ImageBegin);
    // The low marker ends at its code and the high marker starts at its own, both centred on the
    // axis, so they flank the sweep range bar without covering it. The begin marker sits centred
    // above the axis and the rest marker hangs below it, which keeps them apart when both codes
    // are equal.
    place(Control::ImageLow, xc(s.low_code) - low.width, origin_y - low.height / 2.0);
    place(Control::ImageHigh, xc(s.high_code), origin_y - high.height / 2.0);
    place(Control::ImageBegin, xc(s.begin_code) - begin.width / 2.0, origin_y - begin.height);
    place(Control::ImageRest, xc(s.rest_code), origin_y);
    for (Control marker :
         {Control::ImageHigh, Control::ImageLow, Control::ImageRest, Control::ImageBegin}) {
        controls.set_value(marker, 0);  // in full: no run is in progress
        controls.set_visible(marker, true);
    }
}

}  // namespace

double view_scale_x(const MeasurementState& state)
{
    return scale_for_step(state.base_scale, state.view.zoom_x);
}

double view_scale_y(const MeasurementState& state)
{
    return scale_for_step(state.base_scale, state.view.zoom_y);
}

void relayout_view(MainWindow& window)
{
    fit_first_layout(window);
    MeasurementState& s = window.state;
    ViewRecord& v = s.view;
    Controls& controls = window.ui.controls;
    const double scale_x = view_scale_x(s);
    const Size client = controls.client_size();

    // The edges come before the origin, which is the middle of the plot less the scroll value.
    // With plot_left 0, a client width of 960 and a scroll value of 100, plot_right is 943 and
    // origin_x is 371.5, rounded to 372.
    v.plot_top = to_view_field(controls.size(Control::ToolBar).height);
    v.plot_right = to_view_field(static_cast<double>(client.width) - kScrollBarSize);
    v.plot_bottom = to_view_field(static_cast<double>(client.height) - kScrollBarSize);
    v.origin_x = to_view_field((static_cast<double>(v.plot_left) + v.plot_right) / 2.0 -
                               controls.value(Control::HScrollBar));
    v.origin_y = to_view_field((static_cast<double>(v.plot_top) + v.plot_bottom) / 2.0 -
                               controls.value(Control::VScrollBar));

    for (Control marker :
         {Control::ImageBegin, Control::ImageRest, Control::ImageLow, Control::ImageHigh})
        controls.set_visible(marker, false);
    // A layout during a run leaves the markers hidden; the one stop_run makes after clearing
    // sweep_running brings them back.
    if (s.sweep_running == 0) place_markers(window, scale_x);

    window.ui.surface.clear();
    window.trace_cover.clear();
    controls.request_repaint();
}

// Paints from back to front: grid, axes, sweep range bar, corner, overlays, labels, and the live
// trace last so that it stays on top. It also moves the sweep pad and scroll bars to fit the
// present client size.
void repaint_view(MainWindow& window)
{
    MeasurementState& s = window.state;
    const ViewRecord& v = s.view;
    Controls& controls = window.ui.controls;
    DrawingSurface& surface = window.ui.surface;

    surface.clear();
    const double scale_x = view_scale_x(s);
    const double scale_y = view_scale_y(s);

    const Size client = controls.client_size();
    const double w = client.width;
    const double h = client.height;
    const double t = kScrollBarSize;
    const double status = controls.size(Control::Panel3DStatusBar).height;
    const double toolbar = controls.size(Control::ToolBar).height;
    const Size pad = controls.size(Control::PanelSweepPad);
    controls.move(Control::PanelSweepPad, Rect{kSweepPadLeft, kSweepPadTop, pad.width, pad.height});
    // A window smaller than the bars and panels would give negative sizes.
    controls.move(Control::HScrollBar, Rect{0, to_place(h - t - status),
                                            to_place(std::max(0.0, w - t)), kScrollBarSize});
    controls.move(Control::VScrollBar, Rect{to_place(w - t), to_place(toolbar), kScrollBarSize,
                                            to_place(std::max(0.0, h - toolbar - t - status))});

    surface.set_pen(kGridColour, 1);
    // Lines stand one volt apart from -10 V to 10 V. At 0.005 V per code and 0.125 px per code, a
    // volt is 200 codes or 25 px. The codes are already counted from zero volts, so zero_code is
    // not subtracted as in code_x. volts_per_output_code must not be zero.
    for (int volts = -10; volts <= 10; ++volts) {
        const double codes = volts / s.volts_per_output_code;
        const double gx = std::round(codes * scale_x + v.origin_x);
        const double gy = std::round(codes * scale_y + v.origin_y);
        surface.line(gx, v.plot_top, gx, v.plot_bottom);
        surface.line(v.plot_left, gy, v.plot_right, gy);
    }

    surface.set_pen(kGridColour, 2);
    surface.line(v.origin_x, v.plot_top, v.origin_x, v.plot_bottom);
    surface.line(v.plot_left, v.origin_y, v.plot_right, v.origin_y);

    surface.set_pen(kGridColour, 4);
    surface.line(code_x(s, s.low_code, scale_x), v.origin_y, code_x(s, s.high_code, scale_x),
                 v.origin_y);

    surface.set_pen(kTraceColour, 1);
    // Fills the square where the two scroll bars meet, just above the status bar.
    surface.fill_rect(w, h - status, w - t, h - status - t, kCornerColour);

    // Under the trace.
    draw_overlays(window);
    draw_axis_labels(window);

    draw_whole_trace(window);
}

}  // namespace kurvo
