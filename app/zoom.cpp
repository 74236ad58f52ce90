/*
 * Moves the plot's zoom one step at a time along one axis, or replaces the view altogether. The
 * plain functions change only the step in the record; the four zoom commands hand one of them to a
 * shared routine, which also rescales the matching scroll bar and lays the view out again. Home
 * and fit pass the whole job on in one call.
 */
#include "app/zoom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/plot_view.h"
#include "app/view_fit.h"
#include "state/main_window.h"

namespace kurvo {
namespace {

void step(int16_t& zoom, int by)
{
    // The sum is an int, so it cannot overflow before the clamp: at 8 a further +1 gives 9 and
    // stays 8.
    zoom = static_cast<int16_t>(std::clamp(zoom + by, kMinZoomStep, kMaxZoomStep));
}

// A zoom step keeps what stands in the middle of the plot there: the
// scroll bar's value, in view units, grows and shrinks with the scale.
void zoom_about_the_middle(MainWindow& window, void (*zoom)(ViewRecord&), Control bar)
{
    MeasurementState& s = window.state;
    Controls& controls = window.ui.controls;
    const bool horizontal = bar == Control::HScrollBar;
    // Has to be read before the step changes: the ratio of the two scales moves the bar, so √2
    // turns 100 into 141.
    const double before = horizontal ? view_scale_x(s) : view_scale_y(s);
    zoom(s.view);
    const double after = horizontal ? view_scale_x(s) : view_scale_y(s);
    const double value = controls.value(bar) * (after / before);
    set_scroll_ranges(window);
    const double limit = scroll_limit(s, after);
    controls.set_value(bar, static_cast<int>(std::clamp(std::round(value), -limit, limit)));
    s.fit_on_first_layout = false;
    relayout_view(window);
}

}  // namespace

void expand_horizontal(ViewRecord& view) { step(view.zoom_x, +1); }
void shrink_horizontal(ViewRecord& view) { step(view.zoom_x, -1); }
void expand_vertical(ViewRecord& view) { step(view.zoom_y, +1); }
void shrink_vertical(ViewRecord& view) { step(view.zoom_y, -1); }

void expand_horizontal_command(MainWindow& window)
{
    zoom_about_the_middle(window, expand_horizontal, Control::HScrollBar);
}

void shrink_horizontal_command(MainWindow& window)
{
    zoom_about_the_middle(window, shrink_horizontal, Control::HScrollBar);
}

void expand_vertical_command(MainWindow& window)
{
    zoom_about_the_middle(window, expand_vertical, Control::VScrollBar);
}

void shrink_vertical_command(MainWindow& window)
{
    zoom_about_the_middle(window, shrink_vertical, Control::VScrollBar);
}

void home_command(MainWindow& window) { show_sweep_window(window); }

void fit_command(MainWindow& window) { fit_to_data(window); }

}  // namespace kurvo
