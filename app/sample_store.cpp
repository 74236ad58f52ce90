/*
 * Sizes the arrays that hold a measurement and its cycle table, and sets the counters back to zero
 * before a new run. The old values stay in the arrays, so code that reads them must go by
 * sample_count and cycle_count and not by the arrays' lengths. The status text for free space and
 * the messages about a full store come from the same state.
 */
#include "app/sample_store.h"

#include "app/document.h"
#include "base/number_text.h"
#include "state/main_window.h"

namespace kurvo {

void create_sample_store(MeasurementState& state)
{
    // One element more than the capacity, so that index sample_capacity itself still lies inside
    // each array.
    const auto samples = static_cast<std::size_t>(state.sample_capacity) + 1;
    state.x_samples.assign(samples, 0);
    state.y_samples.assign(samples, 0);
    state.extra1_samples.assign(samples, 0);
    state.extra2_samples.assign(samples, 0);
    state.cycle_capacity = 512;
    state.cycle_starts.assign(static_cast<std::size_t>(state.cycle_capacity) + 1, 0);
    state.cycle_count = 0;
}

void clear_measurement(MainWindow& window)
{
    MeasurementState& s = window.state;
    s.sweep_running = kFalse;
    s.plotted_index = 0;
    s.sample_count = 0;
    set_document_title(window, "");
    s.cycle_count = 0;
    s.opened = {};
    s.store_full_time.reset();
    s.merged_cycles = 0;
    window.ui.controls.request_repaint();
    show_free_share(window);
}

void show_free_share(MainWindow& window)
{
    const MeasurementState& s = window.state;
    const double free_share =
        static_cast<double>(s.sample_capacity - s.sample_count) / s.sample_capacity;
    window.ui.controls.set_caption(Control::StatusText, format_number(free_share, "#0.0%"));
}

std::string store_full_message(const MeasurementState& state)
{
    return "記録領域がいっぱいになりました（" + std::to_string(state.sample_capacity) +
           " サンプル）。\n掃引は続きますが、これ以降の測定値は記録されません。";
}

std::string cycle_table_full_message(const MeasurementState& state)
{
    const int last = state.cycle_capacity;
    return "サイクル数が上限の " + std::to_string(last) + " に達しました。\n記録は続きますが、" +
           std::to_string(last + 1) + " サイクル目以降は " + std::to_string(last) +
           " サイクル目に含めて記録します。";
}

}  // namespace kurvo
