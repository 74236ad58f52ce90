/*
 * Measures the visible plot area from the live control sizes and turns volts into view positions
 * through converter codes, the view's scales and its origin.
 */
#include "app/chart_rect.h"

#include "app/plot_view.h"
#include "state/main_window.h"

namespace kurvo {

ChartRect visible_chart(const MainWindow& window)
{
    const Controls& controls = window.ui.controls;
    const Size client = controls.client_size();
    const double status = controls.size(Control::Panel3DStatusBar).height;
    return {0.0, static_cast<double>(controls.size(Control::ToolBar).height),
            static_cast<double>(client.width) - kScrollBarSize,
            static_cast<double>(client.height) - kScrollBarSize - status};
}

double view_x_of_volts(const MainWindow& window, double volts)
{
    const MeasurementState& s = window.state;
    return volts / s.volts_per_output_code * view_scale_x(s) + s.view.origin_x;
}

double view_y_of_volts(const MainWindow& window, double volts)
{
    const MeasurementState& s = window.state;
    // Subtracted because view y grows downwards: with a scale of 2, ten codes above zero lie 20
    // units above the origin.
    return s.view.origin_y - volts / s.volts_per_output_code * view_scale_y(s);
}

}  // namespace kurvo
