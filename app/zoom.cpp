#include "app/zoom.h"

#include <algorithm>
#include <cstdint>

#include "app/plot_view.h"
#include "state/main_window.h"

namespace kurvo {
namespace {

void step(int16_t& zoom, int by)
{
    zoom = static_cast<int16_t>(std::clamp(zoom + by, kMinZoomStep, kMaxZoomStep));
}

}  // namespace

void expand_horizontal(ViewRecord& view) { step(view.zoom_x, +1); }
void shrink_horizontal(ViewRecord& view) { step(view.zoom_x, -1); }
void expand_vertical(ViewRecord& view) { step(view.zoom_y, +1); }
void shrink_vertical(ViewRecord& view) { step(view.zoom_y, -1); }

void reset_zoom(ViewRecord& view)
{
    view.zoom_x = 1;
    view.zoom_y = 1;
}

void expand_horizontal_command(MainWindow& window)
{
    expand_horizontal(window.state.view);
    relayout_view(window);
}

void shrink_horizontal_command(MainWindow& window)
{
    shrink_horizontal(window.state.view);
    relayout_view(window);
}

void expand_vertical_command(MainWindow& window)
{
    expand_vertical(window.state.view);
    relayout_view(window);
}

void shrink_vertical_command(MainWindow& window)
{
    shrink_vertical(window.state.view);
    relayout_view(window);
}

void home_command(MainWindow& window)
{
    reset_zoom(window.state.view);
    Controls& controls = window.ui.controls;
    controls.set_value(Control::VScrollBar, 0);
    controls.set_value(Control::HScrollBar, 0);
    relayout_view(window);
}

}  // namespace kurvo
