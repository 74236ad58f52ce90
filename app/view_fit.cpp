/*
 * Turns a window given in volts into zoom steps and scroll bar values, and applies them. The volts
 * come from the sweep limits or from the recorded data, the available room from the present
 * layout; fit_view does the arithmetic on these alone and place_view writes the result to the
 * state and the scroll bars. The flag fit_on_first_layout puts off the first fit until the chart
 * has room, and an explicit fit clears it. Placing does not lay the view out again, so the two
 * operator commands do that themselves afterwards.
 */
#include "app/view_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/overlay_view.h"
#include "app/plot_view.h"
#include "app/zoom.h"
#include "state/main_window.h"

namespace kurvo {
namespace {

// Below this the chart is still being laid out (or far too small to read).
constexpr double kSmallestChartForAFit = 120;
// A window thinner than this gets this much around its middle.
constexpr double kNarrowestWindowV = 0.1;

// Two steps double the scale and one multiplies it by the square root of 2: step 2 is twice the
// base scale, step -2 half of it.
double step_scale(double base_scale, int step) { return base_scale * std::exp2(step / 2.0); }

// The largest step at which span_codes fits into room.
int fitting_step(double span_codes, double room, double base_scale)
{
    // The scale grows with the step, so the first fit found going down is the largest. The tiny
    // slack keeps a span that exactly fills the room from losing a step to rounding. The smallest
    // step is returned untested.
    for (int step = kMaxZoomStep; step > kMinZoomStep; --step)
        if (span_codes * step_scale(base_scale, step) <= room * (1 + 1e-12)) return step;
    return kMinZoomStep;
}

// Keeps a single point or a flat trace from asking for an endless zoom: 0.50 to 0.52 V becomes
// 0.46 to 0.56 V, with the same middle.
void widen(double& low, double& high)
{
    if (!(high - low >= kNarrowestWindowV)) {
        const double middle = (low + high) / 2;
        low = middle - kNarrowestWindowV / 2;
        high = middle + kNarrowestWindowV / 2;
    }
}

// The value is limited before the cast, since converting a double outside the range of int is
// undefined. With a limit of 100, 250 becomes 100 and -250 becomes -100.
int held(double value, int limit)
{
    if (!std::isfinite(value)) return 0;
    return static_cast<int>(std::clamp(std::round(value), -static_cast<double>(limit),
                                       static_cast<double>(limit)));
}

// Starts inside out, so the first value sets both ends and an extent without values reads as
// empty. A NaN is passed over, which depends on the stored bound being the first argument of min
// and max.
struct Extent {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void add(double v)
    {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    bool empty() const { return !(low <= high); }
};

}  // namespace

ViewPlace fit_view(const VoltWindow& w, const FitGeometry& g)
{
    // The corners may come in either order; from here on low is not above high.
    double x_low = std::min(w.x_low, w.x_high), x_high = std::max(w.x_low, w.x_high);
    double y_low = std::min(w.y_low, w.y_high), y_high = std::max(w.y_low, w.y_high);
    widen(x_low, x_high);
    widen(y_low, y_high);
    // The margin goes on both sides, so a span of 2 V counts as 2.08 V, then converted to codes.
    const double x_span = (x_high - x_low) * (1 + 2 * kFitMargin) / g.volts_per_code;
    const double y_span = (y_high - y_low) * (1 + 2 * kFitMargin) / g.volts_per_code;
    const double room_left = g.chart.left + kLabelRoomLeft;
    const double room_right = g.chart.right - kMarkerRoomRight;
    const double room_bottom = g.chart.bottom - kLabelRoomBottom;
    // At least one unit, so a chart smaller than the label and marker room still leaves a positive
    // width to fit into.
    const double room_width = std::max(1.0, room_right - room_left);
    const double room_height = std::max(1.0, room_bottom - g.chart.top);

    ViewPlace place;
    place.zoom_x = fitting_step(x_span, room_width, g.base_scale);
    place.zoom_y = fitting_step(y_span, room_height, g.base_scale);
    const double scale_x = step_scale(g.base_scale, place.zoom_x);
    const double scale_y = step_scale(g.base_scale, place.zoom_y);
    const double middle_x = (x_low + x_high) / 2 / g.volts_per_code;
    const double middle_y = (y_low + y_high) / 2 / g.volts_per_code;
    // origin = plot centre - scroll; the window's middle goes to the room's.
    const double room_centre_x = (room_left + room_right) / 2;
    const double room_centre_y = (g.chart.top + room_bottom) / 2;
    // With the plot centre at 400, the room's centre at 406 and the window's middle at code 100
    // with scale 0.5, the scroll is 400 - 406 + 50 = 44. The origin then stands at 356 and the
    // middle at 356 + 50 = 406. On Y the last term is subtracted, because volts grow upwards and
    // view units downwards.
    const double scroll_x = g.plot_centre_x - room_centre_x + middle_x * scale_x;
    const double scroll_y = g.plot_centre_y - room_centre_y - middle_y * scale_y;
    // The clamp keeps the cast within int; place_view narrows the value to the scroll bar's own
    // range later.
    place.scroll_x = static_cast<int>(std::round(std::clamp(scroll_x, -1e9, 1e9)));
    place.scroll_y = static_cast<int>(std::round(std::clamp(scroll_y, -1e9, 1e9)));
    return place;
}

VoltWindow sweep_window(const MeasurementState& s)
{
    const auto volts = [&s](int16_t code) {
        return (static_cast<double>(code) - s.zero_code) * s.volts_per_output_code;
    };
    // LOW may be the higher potential, so the two are sorted.
    return {std::min(volts(s.low_code), volts(s.high_code)),
            std::max(volts(s.low_code), volts(s.high_code)), -kRangeOverload, kRangeOverload};
}

std::optional<VoltWindow> data_window(const MainWindow& window)
{
    const MeasurementState& s = window.state;
    Extent x, y;
    for (int i = 0; i < s.sample_count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        x.add((static_cast<double>(s.x_samples[at]) - s.zero_code) * s.volts_per_output_code);
        y.add((static_cast<double>(s.y_samples[at]) - s.zero_code) * s.volts_per_output_code);
    }
    // Overlays keep their own volts; the factor brings Y to the scale of the current channel, so
    // that they can share one extent with the live trace.
    for (const Overlay& overlay : window.overlays) {
        const double factor = overlay_y_factor(overlay, s);
        for (std::size_t i = 0; i < overlay.x_v.size(); ++i) {
            x.add(overlay.x_v[i]);
            y.add(overlay.y_v[i] * factor);
        }
    }
    if (x.empty() || y.empty()) return std::nullopt;
    return VoltWindow{x.low, x.high, y.low, y.high};
}

int scroll_limit(const MeasurementState& s, double scale)
{
    constexpr int kLeast = 100;
    // At 0.005 V per code, 10 V are 2000 codes, and a scale of 0.5 makes the limit 1000. A board
    // scale of zero gives no finite result and falls back to the least limit.
    const double ten_volts = 10.0 / s.volts_per_output_code * scale;
    if (!std::isfinite(ten_volts)) return kLeast;
    return static_cast<int>(std::clamp(std::ceil(ten_volts), double{kLeast}, 1e7));
}

void set_scroll_ranges(MainWindow& window)
{
    const MeasurementState& s = window.state;
    Controls& controls = window.ui.controls;
    for (const auto& [bar, scale] : {std::pair{Control::HScrollBar, view_scale_x(s)},
                                     std::pair{Control::VScrollBar, view_scale_y(s)}}) {
        const int limit = scroll_limit(s, scale);
        controls.set_range(bar, -limit, limit, 5, 20);
    }
}

void place_view(MainWindow& window, const ViewPlace& place)
{
    MeasurementState& s = window.state;
    // The order matters: the zoom steps come first because the scroll ranges and limits are worked
    // out from them, and the values last so that they meet the new ranges. The clamps also hold
    // steps read from the stored settings.
    s.view.zoom_x = static_cast<int16_t>(std::clamp(place.zoom_x, kMinZoomStep, kMaxZoomStep));
    s.view.zoom_y = static_cast<int16_t>(std::clamp(place.zoom_y, kMinZoomStep, kMaxZoomStep));
    set_scroll_ranges(window);
    Controls& controls = window.ui.controls;
    controls.set_value(Control::HScrollBar,
                       held(place.scroll_x, scroll_limit(s, view_scale_x(s))));
    controls.set_value(Control::VScrollBar,
                       held(place.scroll_y, scroll_limit(s, view_scale_y(s))));
}

FitGeometry fit_geometry(const MainWindow& window)
{
    const MeasurementState& s = window.state;
    const Controls& controls = window.ui.controls;
    const Size client = controls.client_size();
    const double top = controls.size(Control::ToolBar).height;
    const double right = static_cast<double>(client.width) - kScrollBarSize;
    const double bottom = static_cast<double>(client.height) - kScrollBarSize;
    // The centre is that of the area between the plot's left edge, the tool bar and the two scroll
    // bars, while the chart is the part visible_chart reports; fit_view needs both, as the two
    // centres can differ.
    return {visible_chart(window), (s.view.plot_left + right) / 2, (top + bottom) / 2,
            s.base_scale, s.volts_per_output_code};
}

void restore_view(MainWindow& window, const std::optional<StoredView>& stored)
{
    // Without a stored view the all-zero place serves until the first fit, and still gives the
    // scroll bars their ranges.
    window.state.fit_on_first_layout = !stored;
    if (stored)
        place_view(window, {stored->zoom_x, stored->zoom_y, stored->scroll_x, stored->scroll_y});
    else
        place_view(window, {});
}

// The scroll position is read back from the scroll bars, the zoom from the state.
StoredView view_to_store(const MainWindow& window)
{
    const Controls& controls = window.ui.controls;
    return {window.state.view.zoom_x, window.state.view.zoom_y,
            controls.value(Control::HScrollBar), controls.value(Control::VScrollBar)};
}

void fit_first_layout(MainWindow& window)
{
    MeasurementState& s = window.state;
    if (!s.fit_on_first_layout) return;
    const ChartRect chart = visible_chart(window);
    // Returning here leaves the flag set, so a later layout tries again: a chart 119 wide waits,
    // one of 120 by 120 is fitted.
    if (chart.width() < kSmallestChartForAFit || chart.height() < kSmallestChartForAFit) return;
    s.fit_on_first_layout = false;
    place_view(window, fit_view(sweep_window(s), fit_geometry(window)));
}

void show_sweep_window(MainWindow& window)
{
    // Drops a first fit still pending, so that a later layout does not replace the view chosen
    // here.
    window.state.fit_on_first_layout = false;
    place_view(window, fit_view(sweep_window(window.state), fit_geometry(window)));
    relayout_view(window);
}

void fit_to_data(MainWindow& window)
{
    window.state.fit_on_first_layout = false;
    const VoltWindow target = data_window(window).value_or(sweep_window(window.state));
    place_view(window, fit_view(target, fit_geometry(window)));
    relayout_view(window);
}

}  // namespace kurvo
