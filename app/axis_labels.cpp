#include "app/axis_labels.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/chart_rect.h"
#include "app/plot_view.h"
#include "app/view_fit.h"
#include "base/current_unit.h"
#include "base/number_text.h"
#include "state/current_range.h"
#include "state/main_window.h"

namespace kurvo {
namespace {

constexpr Rgb kLabelColour{0, 96, 96};
constexpr double kLeastSpacingX = 70;
constexpr double kLeastSpacingY = 28;
constexpr double kTick = 4;
// Labels stay clear of the unit captions at the ends of their edge.
constexpr double kCaptionRoomRight = 48;
constexpr double kCaptionRoomTop = 28;
// No labels in a chart shorter or narrower than this; and no more than this
// many per axis, whatever the window.
constexpr double kSmallestChart = 60;
constexpr int kMostLabels = 200;

// One axis: the values shown and where they stand on the chart.
struct Axis {
    double unit_volts;  // volts of the channel per shown unit
    double view_units_per_unit;
    double least_spacing;
    double origin;     // view position of 0
    double direction;  // +1: values grow with the view position (X), -1 (Y)
};

bool is_whole_volt(double volts)
{
    return std::fabs(volts - std::round(volts)) < 1e-9 && std::fabs(volts) <= 10;
}

// Calls place(value, text, on_grid) for each label between the two view
// positions along the edge.
template <typename Place>
void label_axis(const Axis& axis, double first_view, double last_view, Place place)
{
    const double step = label_step(axis.view_units_per_unit, axis.least_spacing);
    if (!(step > 0) || !std::isfinite(step)) return;
    const auto value_at = [&](double view) {
        return (view - axis.origin) / axis.view_units_per_unit * axis.direction;
    };
    const double a = value_at(first_view), b = value_at(last_view);
    const double low = std::min(a, b), high = std::max(a, b);
    const double first = std::ceil(low / step), last = std::floor(high / step);
    if (!(last - first < kMostLabels)) return;
    for (double k = first; k <= last; ++k) {
        const double value = k * step;
        place(value, label_text(value, step), is_whole_volt(value * axis.unit_volts));
    }
}

}  // namespace

double label_step(double view_units_per_unit, double least_spacing)
{
    if (!(view_units_per_unit > 0) || !std::isfinite(view_units_per_unit)) return 0;
    const double raw = least_spacing / view_units_per_unit;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (power * factor * view_units_per_unit >= least_spacing * (1 - 1e-9))
            return power * factor;
    return power * 10;
}

std::string label_text(double value, double step)
{
    if (std::fabs(value) < step * 1e-6) value = 0;
    const int decimals = decimals_for_step(step);
    std::string pattern = "#0";
    if (decimals > 0) pattern.append(1, '.').append(static_cast<std::size_t>(decimals), '0');
    return format_number(value, pattern);
}

std::string current_axis_caption(const MainWindow& window)
{
    const auto range = stored_current_range(window.state);
    if (!range) return "i / V";
    return "i / " + std::string(current_unit_for_range(*range).name);
}

void draw_axis_labels(MainWindow& window)
{
    const MeasurementState& s = window.state;
    const ChartRect chart = visible_chart(window);
    if (chart.width() < kSmallestChart || chart.height() < kSmallestChart) return;
    if (!(s.volts_per_output_code > 0)) return;
    DrawingSurface& surface = window.ui.surface;
    surface.set_pen(kGridColour, 1);

    const double x_per_volt = view_scale_x(s) / s.volts_per_output_code;
    label_axis({1.0, x_per_volt, kLeastSpacingX, static_cast<double>(s.view.origin_x), +1.0},
               chart.left + kLabelRoomLeft, chart.right - kCaptionRoomRight,
               [&](double volts, const std::string& text, bool on_grid) {
                   const double x = view_x_of_volts(window, volts);
                   // Above the number, at the top of the label room.
                   const double top = chart.bottom - kLabelRoomBottom;
                   if (!on_grid) surface.line(x, top, x, top + kTick);
                   surface.text(x, chart.bottom - 2, text, TextAnchor::BottomCentre,
                                kLabelColour);
               });

    const auto range = stored_current_range(s);
    const double unit_volts =
        range ? current_unit_for_range(*range).amperes / *range : 1.0;
    const double y_per_volt = view_scale_y(s) / s.volts_per_output_code;
    label_axis({unit_volts, y_per_volt * unit_volts, kLeastSpacingY,
                static_cast<double>(s.view.origin_y), -1.0},
               chart.top + kCaptionRoomTop, chart.bottom - kLabelRoomBottom,
               [&](double value, const std::string& text, bool on_grid) {
                   // Right-aligned in the label room with the tick after
                   // the number, where no tick can pass for a minus sign.
                   const double y = view_y_of_volts(window, value * unit_volts);
                   const double edge = chart.left + kLabelRoomLeft;
                   if (!on_grid) surface.line(edge - kTick, y, edge, y);
                   surface.text(edge - kTick - 3, y, text, TextAnchor::MiddleRight, kLabelColour);
               });

    surface.text(chart.right - 4, chart.bottom - 2, "E / V", TextAnchor::BottomRight,
                 kLabelColour);
    // Right of where the sweep pad stands during a run, so that it hides
    // no caption.
    const Size pad = window.ui.controls.size(Control::PanelSweepPad);
    surface.text(std::max(chart.left + 3, kSweepPadLeft + pad.width + 6.0), chart.top + 3,
                 current_axis_caption(window), TextAnchor::TopLeft, kLabelColour);
}

}  // namespace kurvo
