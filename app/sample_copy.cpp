#include <string>
#include <vector>

#include "app/axis_labels.h"
#include "app/document.h"
#include "base/current_unit.h"
#include "base/number_text.h"
#include "state/current_range.h"
#include "state/main_window.h"

namespace kurvo {

void copy_samples_to_clipboard(MainWindow& window)
{
    if (window.saving) return;
    const MeasurementState& s = window.state;
    window.ui.busy.set_busy(true);
    // Samples read from a file are copied with the file's own values.
    const auto volts = [&s](const std::vector<double>& opened, const std::vector<int16_t>& codes,
                            std::size_t i) {
        if (i < opened.size()) return opened[i];
        return (static_cast<double>(codes[i]) - s.zero_code) * s.volts_per_output_code;
    };
    // With a range known the currents are in its unit and a header says
    // which; without one the list is the plain volts it has always been.
    const auto range = stored_current_range(s);
    double current_factor = 1.0;
    std::string text;
    if (range) {
        const CurrentUnit unit = current_unit_for_range(*range);
        current_factor = *range / unit.amperes;
        text = "E / V," + current_axis_caption(window) + "\r\n";
    }
    for (int i = 0; i < s.sample_count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        text += number_text(volts(s.opened.x, s.x_samples, at)) + "," +
                number_text(volts(s.opened.y, s.y_samples, at) * current_factor) + "\r\n";
    }
    window.ui.clipboard.set_text(text);
    window.ui.busy.set_busy(false);
}

}  // namespace kurvo
