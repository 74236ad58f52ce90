#include "app/chart_rect.h"
#include "app/document.h"
#include "app/plot_view.h"
#include "app/trace_drawing.h"
#include "state/main_window.h"

namespace kurvo {

void copy_chart_picture(MainWindow& window)
{
    if (window.saving) return;
    // The samples recorded since the last tick too.
    draw_new_samples(window);
    const ChartRect chart = visible_chart(window);
    window.ui.surface.copy_picture(chart.left, chart.top, chart.right, chart.bottom);
}

}  // namespace kurvo
