#include "state/annotation_summary.h"

#include "state/main_window.h"

namespace kurvo {

std::string annotation_summary(MainWindow& window)
{
    const MeasurementState& s = window.state;
    window.ui.controls.request_repaint();
    return " " + s.operator_name + ", " + s.sample_name + ", " + s.run_start_text + ", " +
           s.channel_text;
}

}  // namespace kurvo
