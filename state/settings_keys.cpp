#include "state/settings_keys.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "base/current_unit.h"
#include "base/number_text.h"
#include "formats/sample_limits.h"
#include "state/measurement_state.h"
#include "state/settings.h"

namespace kurvo {
namespace {

// The highest interval whose tick count still fits a 16-bit field.
constexpr double kLongestTimeInterval = 32767.0 * 50 / 1000;

bool fits_float(double v)
{
    return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max();
}

// A stored integer, rounded and held to the 16-bit range; text no double
// can hold gives the default.
int16_t read_integer(const Settings& settings, const char* key, int16_t fallback)
{
    const double v = std::round(settings.read_ini_number(key, fallback));
    if (std::isnan(v)) return fallback;
    return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
}

}  // namespace

void read_sample_number_and_channels(MeasurementState& state, const Settings& settings)
{
    // The running number of the file names only grows; a value beyond the
    // 16-bit range is clamped, a negative one starts again at 0.
    const double number = std::round(settings.read_ini_number("SampleNumber", 0));
    state.SampleNumber =
        std::isnan(number) ? int16_t{0} : static_cast<int16_t>(std::clamp(number, 0.0, 32767.0));

    // A hand-edited channel outside the dialog's lists is kept as it is: the
    // channel dialog shows it as out of range and changes it only when the
    // operator picks another, and it is written back unchanged at shutdown.
    state.nInputChannel0 = read_integer(settings, "nInputChannel0", 0);
    state.nInputChannel1 = read_integer(settings, "nInputChannel1", 1);
    state.nInputChannel2 = read_integer(settings, "nInputChannel2", 2);
    state.nInputChannel3 = read_integer(settings, "nInputChannel3", 3);
    state.nOutputChannel0 = read_integer(settings, "nOutputChannel0", 0);
}

void read_trigger_event(MeasurementState& state, const Settings& settings)
{
    // Any nonzero value counts as true. A hand-edited value such as 5 is kept
    // until the operator confirms the recording dialog, which writes -1 or 0.
    state.TriggerEvent = read_integer(settings, "TriggerEvent", kTrue);
}

void read_time_interval(MeasurementState& state, const Settings& settings)
{
    // Intervals are clamped to what the 16-bit tick count can express
    // (about 27 minutes either way); a value no float can hold is refused.
    const double v = settings.read_ini_number("TimeInterval", 1.0);
    state.TimeInterval = fits_float(v)
        ? static_cast<float>(std::clamp(v, -kLongestTimeInterval, kLongestTimeInterval))
        : 1.0f;
}

void read_deltas_and_ext_channel(MeasurementState& state, const Settings& settings)
{
    // Thresholds of any size are harmless (their codes are clamped when the
    // tick counts are derived); only values no float can hold are refused.
    const double x = settings.read_ini_number("xDelta", 0.01);
    state.xDelta = fits_float(x) ? static_cast<float>(x) : 0.01f;
    const double y = settings.read_ini_number("yDelta", 0.01);
    state.yDelta = fits_float(y) ? static_cast<float>(y) : 0.01f;

    // Kept as the integer it is: only 1 switches the extra channels on, any
    // other value (a hand-edited 7 or -1) leaves them off.
    const double ext = std::round(settings.read_ini_number("WithExtChannel", 0));
    state.WithExtChannel =
        std::isnan(ext) ? int16_t{0} : static_cast<int16_t>(std::clamp(ext, -32768.0, 32767.0));
}

void read_quiet_time(MeasurementState& state, const Settings& settings)
{
    // Negative, endless or unreadable values are no quiet time; more than an
    // hour is held at an hour, the longest the sweep dialog takes.
    const double v = settings.read_ini_number("QuietTime", 0.0);
    state.QuietTime = std::isfinite(v) ? static_cast<float>(std::clamp(v, 0.0, 3600.0)) : 0.0f;
}

void write_quiet_time(const MeasurementState& state, const Settings& settings)
{
    // A file that never had a quiet time keeps its eleven keys.
    if (state.QuietTime == 0.0f && settings.read_ini_text("QuietTime", "").empty()) return;
    settings.write_ini_number("QuietTime", state.QuietTime);
}

void read_step_recording(MeasurementState& state, const Settings& settings)
{
    // A flag as TriggerEvent: any nonzero value counts as true.
    state.StepRecording = read_integer(settings, "StepRecording", kFalse);
    const double step = settings.read_ini_number("StepDelta", 0.001);
    state.StepDelta = fits_float(step) ? static_cast<float>(step) : 0.001f;
}

void read_sample_capacity(MeasurementState& state, const Settings& settings)
{
    // Held between the store of old and the largest one; a value no double
    // can hold gives the store of old.
    const double v = std::round(settings.read_ini_number("SampleCapacity", kDefaultSampleCapacity));
    state.sample_capacity =
        !std::isfinite(v) ? kDefaultSampleCapacity
                      : static_cast<int32_t>(std::clamp(v, double{kDefaultSampleCapacity},
                                                        double{kLargestSampleCapacity}));
}

void write_sample_number(const MeasurementState& state, const Settings& settings)
{
    settings.write_ini_number("SampleNumber", state.SampleNumber);
}

void write_settings_keys(const MeasurementState& state, const Settings& settings)
{
    write_sample_number(state, settings);
    settings.write_ini_number("TriggerEvent", state.TriggerEvent);
    settings.write_ini_number("TimeInterval", state.TimeInterval);
    settings.write_ini_number("xDelta", state.xDelta);
    settings.write_ini_number("yDelta", state.yDelta);
    settings.write_ini_number("WithExtChannel", state.WithExtChannel);
    settings.write_ini_number("nInputChannel0", state.nInputChannel0);
    settings.write_ini_number("nInputChannel1", state.nInputChannel1);
    settings.write_ini_number("nInputChannel2", state.nInputChannel2);
    settings.write_ini_number("nInputChannel3", state.nInputChannel3);
    settings.write_ini_number("nOutputChannel0", state.nOutputChannel0);
    // A file that never recorded by step keeps its eleven keys.
    const bool stepped_before = !settings.read_ini_text("StepRecording", "").empty() ||
                                !settings.read_ini_text("StepDelta", "").empty();
    if (state.StepRecording != kFalse || state.StepDelta != 0.001f || stepped_before) {
        settings.write_ini_number("StepRecording", state.StepRecording);
        settings.write_ini_number("StepDelta", state.StepDelta);
    }
    // In microamperes per volt, as the board's analog.ini and method files keep it.
    settings.write_ini_number("CurrentRange", state.CurrentRange * 1e6);
}

void read_current_range_key(MeasurementState& state, const Settings& settings)
{
    state.CurrentRange =
        usable_current_range(settings.read_ini_number("CurrentRange", 0) / 1e6).value_or(0.0);
}

std::optional<StoredView> read_view_keys(const Settings& settings)
{
    int values[4] = {};
    const char* keys[] = {"ZoomX", "ZoomY", "ScrollX", "ScrollY"};
    for (int i = 0; i < 4; ++i) {
        // A key without a number at its start was not written by us.
        const std::string text = settings.read_ini_text(keys[i], "");
        const std::size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos ||
            std::string_view("+-.0123456789").find(text[first]) == std::string_view::npos)
            return std::nullopt;
        const double v = std::round(leading_number(text));
        if (std::isnan(v)) return std::nullopt;
        values[i] = static_cast<int>(std::clamp(v, -1e6, 1e6));
    }
    return StoredView{values[0], values[1], values[2], values[3]};
}

void write_view_keys(const StoredView& view, const Settings& settings)
{
    settings.write_ini_number("ZoomX", view.zoom_x);
    settings.write_ini_number("ZoomY", view.zoom_y);
    settings.write_ini_number("ScrollX", view.scroll_x);
    settings.write_ini_number("ScrollY", view.scroll_y);
}

}  // namespace kurvo
