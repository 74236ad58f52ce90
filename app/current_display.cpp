/*
 * Derives the factor and number pattern of the Y read-out from the current range and formats
 * readings with them. A range change must go through current_range_changed, or the read-out keeps
 * the old unit.
 */
#include "app/current_display.h"

#include "app/plot_view.h"
#include "base/current_unit.h"
#include "base/number_text.h"
#include "state/current_range.h"
#include "state/main_window.h"

namespace kurvo {

void derive_y_readout(MeasurementState& s)
{
    const auto range = current_range(s);
    if (!range) {
        s.y_readout_factor = 1.0;
        s.y_readout_pattern = " #0.000";
        return;
    }
    const CurrentUnit unit = current_unit_for_range(*range);
    // A range of 1e-4 A/V shown in units of 1e-6 A gives a factor of 100.
    s.y_readout_factor = *range / unit.amperes;
    const int decimals = decimals_for_step(s.volts_per_output_code * s.y_readout_factor);
    std::string pattern = " #0";
    if (decimals > 0) pattern.append(1, '.').append(static_cast<std::size_t>(decimals), '0');
    s.y_readout_pattern = pattern.append(1, ' ').append(unit.name);
}

std::string y_readout_text(const MeasurementState& s, int16_t code)
{
    const double volts = (static_cast<double>(code) - s.zero_code) * s.volts_per_output_code;
    return format_number(volts * s.y_readout_factor, s.y_readout_pattern);
}

void current_range_changed(MainWindow& window)
{
    read_driver_current_range(window.state, window.driver);
    // Works on the range just read from the driver, so it comes second.
    derive_y_readout(window.state);
    relayout_view(window);
}

}  // namespace kurvo
