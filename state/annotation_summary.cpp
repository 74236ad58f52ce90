/*
 * Puts the status bar's annotation line together from the measurement state and the running
 * series.
 */
#include "state/annotation_summary.h"

#include "base/number_text.h"
#include "state/main_window.h"

namespace kurvo {
namespace {

// "[連続測定 2/6 0.020 V/s]" while a series runs: which run of how many.
std::string series_progress(const SeriesState& series)
{
    // run counts from 0: run 1 of six rates shows as 2/6. The size test keeps the index valid once
    // run has passed the last rate.
    if (!series.active || series.run >= series.rates_v_per_s.size()) return {};
    return "[連続測定 " + std::to_string(series.run + 1) + "/" +
           std::to_string(series.rates_v_per_s.size()) + " " +
           format_number(series.rates_v_per_s[series.run], "#0.000 V/s") + "]";
}

}  // namespace

std::string annotation_summary(MainWindow& window)
{
    const MeasurementState& s = window.state;
    window.ui.controls.request_repaint();
    return series_progress(window.series) + " " + s.operator_name + ", " + s.sample_name + ", " +
           s.run_start_text + ", " + s.channel_text;
}

}  // namespace kurvo
