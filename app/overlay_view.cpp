/*
 * Lays the overlays and their legend onto the chart surface. Each curve takes the palette colour
 * of its index, and its current-channel volts pass through overlay_y_factor before they become
 * pixels. The legend is drawn after all the curves, so none of them runs across its text, and it
 * looks colours up by the same index, which keeps row and curve matched.
 */
#include "app/overlay_view.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "app/chart_rect.h"
#include "app/plot_view.h"
#include "base/number_text.h"
#include "base/trace_palette.h"
#include "state/current_range.h"
#include "state/main_window.h"

namespace kurvo {
namespace {

constexpr Rgb kLegendText{40, 40, 40};
constexpr double kLegendRow = 16;
constexpr double kSwatch = 22;

Rgb rgb(TraceColour c) { return {c.red, c.green, c.blue}; }

// One polyline; points closer than a pixel to the last one drawn are left
// out, so that a full file costs no more lines than the chart has pixels
// along its way.
void draw_curve(MainWindow& window, const Overlay& overlay)
{
    DrawingSurface& surface = window.ui.surface;
    const double factor = overlay_y_factor(overlay, window.state);
    const std::size_t n = std::min(overlay.x_v.size(), overlay.y_v.size());
    double last_x = 0, last_y = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = view_x_of_volts(window, overlay.x_v[i]);
        const double y = view_y_of_volts(window, overlay.y_v[i] * factor);
        // The first point only sets the start of the line. A later one is compared with the last
        // point drawn, not with its neighbour, so small steps add up: at 0.4 px each, the third is
        // drawn. The final point is drawn however near it is, so the curve ends where its data
        // ends.
        if (i > 0) {
            const bool moved = std::fabs(x - last_x) >= 1 || std::fabs(y - last_y) >= 1;
            if (!moved && i + 1 < n) continue;
            surface.line(last_x, last_y, x, y);
        }
        last_x = x;
        last_y = y;
    }
}

void legend_row(MainWindow& window, int row, Rgb colour, const std::string& text)
{
    DrawingSurface& surface = window.ui.surface;
    const ChartRect chart = visible_chart(window);
    const double y = chart.top + 12 + row * kLegendRow;
    const double right = chart.right - 8;
    surface.set_pen(colour, 2);
    surface.line(right - kSwatch, y, right, y);
    surface.text(right - kSwatch - 6, y, text, TextAnchor::MiddleRight, kLegendText);
}

}  // namespace

// An overlay taken at 0.001 A/V over a live range of 0.0001 A/V gives 10, so its 0.5 V sample
// stands at 5 V.
double overlay_y_factor(const Overlay& overlay, const MeasurementState& state)
{
    const auto live = stored_current_range(state);
    if (!live || !overlay.current_range_a_per_v) return 1.0;
    return *overlay.current_range_a_per_v / *live;
}

void draw_overlays(MainWindow& window)
{
    if (window.overlays.empty()) return;
    DrawingSurface& surface = window.ui.surface;
    for (std::size_t k = 0; k < window.overlays.size(); ++k) {
        surface.set_pen(rgb(trace_colour(k)), 1);
        draw_curve(window, window.overlays[k]);
    }
    // Row 0 is the live trace, so overlay k takes row k + 1.
    legend_row(window, 0, kTraceColour, "測定中のデータ");
    for (std::size_t k = 0; k < window.overlays.size(); ++k) {
        const Overlay& overlay = window.overlays[k];
        legend_row(window, static_cast<int>(k) + 1, rgb(trace_colour(k)),
                   overlay.name + "  " + format_number(overlay.sweep_rate_v_per_s, "#0.000 V/s"));
    }
}

}  // namespace kurvo
