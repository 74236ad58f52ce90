/*
 * Loads a saved data file into the measurement state so that the chart can show it like a
 * measurement. The file is read and checked against the store's capacity first, so a refused file
 * leaves the present measurement as it was. After that the old data is cleared, the samples,
 * cycles and header are filled in, and the view is laid out again. Each sample is kept twice: as
 * the value read, in the opened file's arrays, and as a 16-bit code in the sample store.
 */
#include "app/load_data_file.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/plot_view.h"
#include "app/sample_store.h"
#include "formats/data_file_reader.h"
#include "state/annotation_summary.h"
#include "state/main_window.h"

namespace kurvo {
namespace {

// The code whose volts the chart shows as v, by the linear conversion the
// chart and the read-outs use.
int16_t chart_code(const MeasurementState& s, double v)
{
    // A scale of zero would divide by zero, and NaN would pass through the clamp into the integer
    // cast; both give the code of zero volts instead.
    if (s.volts_per_output_code == 0.0 || !std::isfinite(v)) return s.zero_code;
    // Clamped while still a double, because casting a value out of range is undefined. With 0.001
    // V per code and zero code 10, 0.5 V gives 510, while 40 V gives 40010 and is held at 32767.
    const double code = std::round(v / s.volts_per_output_code) + s.zero_code;
    return static_cast<int16_t>(std::clamp(code, -32768.0, 32767.0));
}

// "-0.000 V", a potential just below zero, reads as negative zero, which
// would be written back without its sign; the smallest negative value keeps
// it.
float header_volts(double v)
{
    // Negative zero compares equal to 0.0, so only signbit tells the two apart.
    if (v == 0.0 && std::signbit(v)) return -std::numeric_limits<float>::denorm_min();
    return static_cast<float>(v);
}

OpenedHeader header_of(const DataFile& file)
{
    const DataFileComment& f = file.comment;
    OpenedHeader h;
    h.stem = file.stem;
    h.four_columns = file.columns == 4;
    DataFileComments& c = h.comments;
    c.software = f.software;
    c.driver = f.driver;
    c.start_time = f.start_time;
    c.stop_time = f.stop_time;
    c.standby_potential_v = static_cast<float>(f.standby_potential_v);
    c.rest_v = header_volts(f.rest_potential_v);
    c.begin_v = header_volts(f.begin_potential_v);
    c.low_v = header_volts(f.low_potential_v);
    c.high_v = header_volts(f.high_potential_v);
    c.rate_v_per_s = f.sweep_rate_v_per_s;
    c.times = static_cast<int16_t>(f.sweep_times.value_or(0));
    c.direction = f.ascending_first ? int16_t{0} : int16_t{-1};
    // Recording on change needs both resolutions; with just one in the file the flag stays kFalse,
    // though that one delta is still copied below.
    const bool on_change = f.x_resolution_v && f.y_resolution_v;
    c.trigger_event = on_change ? kTrue : kFalse;
    c.xDelta = static_cast<float>(f.x_resolution_v.value_or(0.0));
    c.yDelta = static_cast<float>(f.y_resolution_v.value_or(0.0));
    c.TimeInterval = static_cast<float>(f.time_resolution_s.value_or(0.0));
    // Kept as a flag of its own, since a StepDelta of 0 alone would not tell an absent value from
    // a zero one.
    c.step_recording = f.step_resolution_v.has_value();
    c.StepDelta = static_cast<float>(f.step_resolution_v.value_or(0.0));
    c.current_range_a_per_v = f.current_range_a_per_v;
    c.other_rows = f.other_rows;
    return h;
}

// Returns an empty string when the file fits; a file that fills the store exactly is accepted.
std::string fits_the_store(const MeasurementState& s, const DataFile& file)
{
    if (file.samples.size() > static_cast<std::size_t>(s.sample_capacity))
        return "サンプルが " + std::to_string(file.samples.size()) + " 個あり、一度に保持できる " +
               std::to_string(s.sample_capacity) + " サンプルを超えています。";
    if (file.cycles.size() > static_cast<std::size_t>(s.cycle_capacity))
        return "サイクルが " + std::to_string(file.cycles.size()) + " 個あり、一度に保持できる " +
               std::to_string(s.cycle_capacity) + " サイクルを超えています。";
    return {};
}

}  // namespace

std::string load_data_file(MainWindow& window, const std::string& path)
{
    const DataFileReadResult read = read_data_file(path);
    if (!read.file) return read.error;
    const DataFile& file = *read.file;
    MeasurementState& s = window.state;
    if (std::string problem = fits_the_store(s, file); !problem.empty()) return problem;

    // Nothing in the state is touched above this point, and from here on no step returns an error.
    clear_measurement(window);
    OpenedFile& opened = s.opened;
    const std::size_t n = file.samples.size();
    const bool four = file.columns == 4;
    opened.x.resize(n);
    opened.y.resize(n);
    // Left empty for a two-column file, while the store's extra codes are written below in either
    // case.
    opened.extra1.resize(four ? n : 0);
    opened.extra2.resize(four ? n : 0);
    for (std::size_t i = 0; i < n; ++i) {
        const DataSample& v = file.samples[i];
        opened.x[i] = v.x;
        opened.y[i] = v.y;
        s.x_samples[i] = chart_code(s, v.x);
        s.y_samples[i] = chart_code(s, v.y);
        s.extra1_samples[i] = chart_code(s, v.extra1);
        s.extra2_samples[i] = chart_code(s, v.extra2);
        if (four) {
            opened.extra1[i] = v.extra1;
            opened.extra2[i] = v.extra2;
        }
    }
    s.sample_count = static_cast<int32_t>(n);
    for (std::size_t k = 0; k < file.cycles.size(); ++k)
        s.cycle_starts[k] = static_cast<int32_t>(file.cycles[k].first);
    s.cycle_count = static_cast<int16_t>(file.cycles.size());
    opened.header = header_of(file);

    s.operator_name = file.comment.operator_name;
    s.sample_name = file.comment.sample_name;
    // The mark after the start time leaves the range open; without a start time the text stays
    // empty instead of showing the mark alone.
    s.run_start_text = file.comment.start_time.empty() ? "" : file.comment.start_time + "～";
    s.channel_text.clear();
    window.ui.controls.set_caption(Control::Panel3DStatusBar, annotation_summary(window));
    show_free_share(window);
    relayout_view(window);
    return {};
}

}  // namespace kurvo
