#include "app/run_hold.h"

#include <chrono>
#include <string>

#include "state/annotation_summary.h"
#include "state/main_window.h"
#include "state/quiet_time.h"

namespace kurvo {
namespace {

using std::chrono::microseconds;

const char* const kHoldCaption = "保持(&H)";
const char* const kResumeCaption = "再開(&R)";

std::string duration_text(long long seconds)
{
    const long long h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    const auto two = [](long long n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    if (h > 0) return std::to_string(h) + " 時間 " + two(m) + " 分 " + two(s) + " 秒";
    if (m > 0) return std::to_string(m) + " 分 " + two(s) + " 秒";
    return std::to_string(s) + " 秒";
}

// The status bar shows the hold in front of the annotation summary, and is
// set again only when that text changes (once a second).
void show_hold(MainWindow& window, microseconds now)
{
    MeasurementState& s = window.state;
    std::string text;
    if (s.run_held) {
        text = "保持中 " + duration_text((now - s.held_since).count() / 1000000);
    } else if (s.quiet_left) {
        const long long left = (s.quiet_left->count() + 999999) / 1000000;
        text = "静止時間 あと " + std::to_string(left) + " 秒";
    }
    if (text == s.hold_text) return;
    s.hold_text = text;
    window.ui.controls.set_caption(Control::Panel3DStatusBar,
                                   (text.empty() ? "" : "[" + text + "]") +
                                       annotation_summary(window));
}

// The quiet time passes only while the operator does not hold the run.
void count_quiet_time(MeasurementState& s, microseconds now)
{
    if (s.quiet_left && !s.run_held) *s.quiet_left -= now - s.quiet_counted_at;
    s.quiet_counted_at = now;
}

void show_hold_command(MainWindow& window, bool held)
{
    window.ui.controls.set_caption(Control::IDM_CONTROLHOLD, held ? kResumeCaption : kHoldCaption);
    window.ui.controls.set_value(Control::HoldButton, held ? -1 : 0);
}

}  // namespace

void hold_or_resume(MainWindow& window)
{
    MeasurementState& s = window.state;
    if (s.sweep_running != kTrue) return;
    const microseconds now = window.clock.steady_now();
    count_quiet_time(s, now);
    if (!s.run_held) {
        window.driver.PauseAnalogueSweep(0, 1);
        s.run_held = true;
        s.held_since = now;
    } else {
        s.run_held = false;
        // During the quiet time the board stays held until it is over; before
        // the first tick the release is still to come.
        if (!s.quiet_left && s.release_pending == 0) window.driver.PauseAnalogueSweep(0, 0);
    }
    show_hold_command(window, s.run_held);
    show_hold(window, now);
}

void enable_hold_command(MainWindow& window, bool running)
{
    window.ui.controls.set_enabled(Control::IDM_CONTROLHOLD, running);
    window.ui.controls.set_enabled(Control::HoldButton, running);
}

void begin_quiet_time(MainWindow& window)
{
    MeasurementState& s = window.state;
    const microseconds now = window.clock.steady_now();
    const int32_t quiet = quiet_time_ms(window);
    if (quiet > 0) s.quiet_left = microseconds(int64_t{quiet} * 1000);
    s.quiet_counted_at = now;
    // Released, the board has put out its begin potential; held again at
    // once, it stays there.
    if (s.quiet_left || s.run_held) window.driver.PauseAnalogueSweep(0, 1);
    show_hold(window, now);
}

bool sweep_held(MainWindow& window)
{
    MeasurementState& s = window.state;
    if (s.sweep_running != kTrue) return false;
    const microseconds now = window.clock.steady_now();
    count_quiet_time(s, now);
    if (s.quiet_left && !s.run_held && s.quiet_left->count() <= 0) {
        s.quiet_left.reset();
        window.driver.PauseAnalogueSweep(0, 0);
    }
    show_hold(window, now);
    return s.run_held || s.quiet_left.has_value();
}

void end_hold(MainWindow& window)
{
    MeasurementState& s = window.state;
    s.run_held = false;
    s.quiet_left.reset();
    show_hold_command(window, false);
    enable_hold_command(window, false);
    show_hold(window, window.clock.steady_now());
}

}  // namespace kurvo
