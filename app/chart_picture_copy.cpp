#include "app/chart_rect.h"
#include "app/document.h"
#include "app/plot_view.h"
#include "state/main_window.h"

namespace kurvo {

void copy_chart_picture(MainWindow& window)
{
    if (window.saving) return;
    MeasurementState& s = window.state;
    // The whole trace, not only as far as the ticks have redrawn it.
    while (s.sample_count > 1 && s.plotted_index < s.sample_count - 1) draw_new_samples(window);
    const ChartRect chart = visible_chart(window);
    window.ui.surface.copy_picture(chart.left, chart.top, chart.right, chart.bottom);
}

}  // namespace kurvo
