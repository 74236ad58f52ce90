#pragma once

#include <optional>

#include "app/chart_rect.h"
#include "state/settings_keys.h"

namespace kurvo {

struct MainWindow;
struct MeasurementState;

// A part of the chart in volts: X, and the current channel's volts on Y.
struct VoltWindow {
    double x_low = 0;
    double x_high = 0;
    double y_low = 0;
    double y_high = 0;
};

// Zoom steps and scroll bar values.
struct ViewPlace {
    int zoom_x = 0;
    int zoom_y = 0;
    int scroll_x = 0;
    int scroll_y = 0;
};

// What a fit needs to know of the window and the board.
struct FitGeometry {
    ChartRect chart;             // visible_chart
    double plot_centre_x = 0;    // where the origin stands with the scroll bar at 0
    double plot_centre_y = 0;
    double base_scale = 0;       // view units per code at zoom step 0
    double volts_per_code = 0;
};

// Room the fit leaves free for the axis labels along the left and the
// bottom edge (the LOW marker, left of its potential, stands in the left
// one) and for the HIGH marker right of its potential; and the share of a
// window's span it adds on each side.
constexpr double kLabelRoomLeft = 48;
constexpr double kLabelRoomBottom = 18;
constexpr double kMarkerRoomRight = 36;
constexpr double kFitMargin = 0.02;

// A range reads up to a tenth beyond its span before it overloads; the
// sweep window's Y shows that much.
constexpr double kRangeOverload = 1.1;

// Each axis at the largest zoom step at which the window and its margins
// fit the chart beside the label and marker room (the smallest step when
// none does), scrolled so that the window's middle is the middle of that
// room.
ViewPlace fit_view(const VoltWindow& window, const FitGeometry& geometry);

// The sweep window: LOW to HIGH on X; on Y the current range's span, one
// volt of the current channel either side of zero, and its overload.
VoltWindow sweep_window(const MeasurementState& state);
// What the live trace and the overlays cover; nothing when neither has a
// sample.
std::optional<VoltWindow> data_window(const MainWindow& window);

// The scroll bars' limit at a scale (view units per code): far enough to
// bring any potential of the grid, ±10 V, to the middle of the plot.
int scroll_limit(const MeasurementState& state, double scale);
// Sets both scroll bars' range for the present zoom steps; a click or an
// arrow moves them as far as ever (20 and 5 view units).
void set_scroll_ranges(MainWindow& window);

// Puts the zoom steps and scroll values in place, each held to its range,
// without a new layout.
void place_view(MainWindow& window, const ViewPlace& place);

// The window's geometry for a fit now.
FitGeometry fit_geometry(const MainWindow& window);

// At start: the stored view, or, without one, the sweep window at the
// first layout with room to show it.
void restore_view(MainWindow& window, const std::optional<StoredView>& stored);
StoredView view_to_store(const MainWindow& window);
// Called by every layout; places the first view once.
void fit_first_layout(MainWindow& window);

// Home (元の位置に戻す): the sweep window.
void show_sweep_window(MainWindow& window);
// 全体表示: the trace and the overlays, or the sweep window when there is
// neither.
void fit_to_data(MainWindow& window);

}  // namespace kurvo
