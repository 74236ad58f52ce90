#include <string>

#include "app/document.h"
#include "base/number_text.h"
#include "state/main_window.h"

namespace kurvo {

void copy_samples_to_clipboard(MainWindow& window)
{
    if (window.saving) return;
    const MeasurementState& s = window.state;
    window.ui.busy.set_busy(true);
    const auto volts = [&s](int16_t code) {
        return number_text((static_cast<double>(code) - s.zero_code) * s.volts_per_output_code);
    };
    std::string text;
    for (int i = 0; i < s.sample_count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        text += volts(s.x_samples[at]) + "," + volts(s.y_samples[at]) + "\r\n";
    }
    window.ui.clipboard.set_text(text);
    window.ui.busy.set_busy(false);
}

}  // namespace kurvo
