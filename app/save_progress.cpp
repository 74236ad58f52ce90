/*
 * Keeps the window alive during a long save by letting the message loop run between pieces of the
 * file, with the steady clock as the brake.
 */
#include "app/save_progress.h"

#include "base/number_text.h"
#include "state/main_window.h"

namespace kurvo {

SaveProgress::SaveProgress(MainWindow& window)
    : window_(window), ran_at_(window.clock.steady_now())
{
}

void SaveProgress::between_pieces(int done, int count)
{
    // The frame first: within one, the text need not even be made.
    const std::chrono::microseconds now = window_.clock.steady_now();
    if (now - ran_at_ < kDisplayFrame) return;
    // Set before drawing, so the time the loop takes counts toward the next frame.
    ran_at_ = now;
    std::string text =
        "ﾌｧｲﾙ書き込み中" + format_number(static_cast<double>(done) / count, "##0%");
    if (text != shown_) {
        Controls& controls = window_.ui.controls;
        controls.set_caption(Control::Panel3DStatusBar, text);
        controls.refresh(Control::Panel3DStatusBar);
        shown_ = std::move(text);
    }
    window_.ui.events.process_events();
}

}  // namespace kurvo
