/*
 * Lets the operator choose how samples are recorded: at time intervals, on changes in X or Y, or
 * by steps. Opening copies the measurement state into form fields, and the click handlers keep one
 * method selected. On OK, the fields are first checked without touching the state, then written
 * together with the values derived from them. A refusal or a cancel therefore leaves the state as
 * it was.
 */
#include "dialogs/formkurv.h"

#include <cfloat>
#include <cmath>
#include <optional>
#include <string>

#include "base/number_text.h"
#include "state/derived_settings.h"
#include "state/main_window.h"

namespace kurvo {
namespace {

// The tick count is a 16-bit field: at the 50 ms timer it holds intervals
// up to about 27 minutes either way. A longer one is refused rather than
// silently cut short.
const char* const kIntervalOutOfRange =
    "測定間隔は -1638 秒から 1638 秒までの値を入力して下さい。";
const char* const kThresholdTooLarge = "変化量域値が大きすぎます。";
const char* const kStepTooLarge = "電位ステップが大きすぎます。";
const char* const kNotANumber = "を数値で入力して下さい。";

// NaN fails this comparison too, so it is refused along with infinities and values beyond float
// range. Callers rely on this before they narrow to float.
bool fits_single(double v) { return std::fabs(v) <= FLT_MAX; }

}  // namespace

// Rounds through float first because the interval is stored as one, so the check sees the value
// that will be kept. With a 50 ms timer, 1638 s gives 32760 ticks and passes, while 1638.4 s gives
// 32768 and is refused. The negative end reaches one tick further, to -32768.
bool time_interval_fits(double seconds)
{
    if (!fits_single(seconds)) return false;
    const double ticks =
        std::round(static_cast<double>(static_cast<float>(seconds)) / kTimerIntervalMs * 1000.0);
    return ticks >= -32768.0 && ticks <= 32767.0;
}

// Only the float range is checked; zero and negative values pass.
bool threshold_fits(double volts) { return fits_single(volts); }

void FormKurvoDlg::open(MainWindow& window)
{
    const MeasurementState& s = window.state;
    // A hand-edited value other than 0 or 1 is shown greyed and kept unless
    // the operator sets the box.
    ext_channel_can_grey = s.WithExtChannel != 0 && s.WithExtChannel != 1;
    CheckExtChannel = s.WithExtChannel == 0   ? CheckState::Cleared
                      : s.WithExtChannel == 1 ? CheckState::Checked
                                              : CheckState::Greyed;
    // Must be set before the method is chosen below, since step_click does nothing while it is
    // false.
    step_available = s.board_times_readings;
    // Any nonzero TriggerEvent counts as true, as everywhere else; with a
    // board that cannot time its readings, the method that then records.
    if (records_by_step(s))
        step_click(window);
    else if (s.TriggerEvent != kFalse)
        data_click(window);
    else
        time_click(window);
    // All four texts are filled whichever method is active, because check() later demands a number
    // in each.
    TextOnTimeInterval = number_text(s.TimeInterval);
    TextOnDataX = number_text(s.xDelta);
    TextOnDataY = number_text(s.yDelta);
    TextOnStep = number_text(s.StepDelta);
    is_open = true;
}

// Like the other two click handlers, sets all three options and all three rows, so no earlier
// choice stays selected. The typed texts are kept when the method changes.
void FormKurvoDlg::time_click(MainWindow&)
{
    OptionOnTime = true;
    OptionOnData = false;
    OptionOnStep = false;
    time_row_enabled = true;
    data_rows_enabled = false;
    step_row_enabled = false;
}

void FormKurvoDlg::data_click(MainWindow&)
{
    OptionOnTime = false;
    OptionOnData = true;
    OptionOnStep = false;
    time_row_enabled = false;
    data_rows_enabled = true;
    step_row_enabled = false;
}

void FormKurvoDlg::step_click(MainWindow&)
{
    // Returning before any change keeps the previous method selected.
    if (!step_available) return;
    OptionOnTime = false;
    OptionOnData = false;
    OptionOnStep = true;
    time_row_enabled = false;
    data_rows_enabled = false;
    step_row_enabled = true;
}

// Returns false and stays open on a refusal, with nothing stored.
bool FormKurvoDlg::ok(MainWindow& window)
{
    const std::variant<RecordingWrite, Refusal<FormKurvoDlg>> checked = check();
    if (const auto* refusal = std::get_if<Refusal<FormKurvoDlg>>(&checked)) {
        window.ui.messages.message_box(refusal->text, window.document.app_title, Buttons::Ok,
                                       Icon::None);
        return false;
    }
    write(window, std::get<RecordingWrite>(checked));
    is_open = false;
    return true;
}

// The first failing test decides the message. Interval, X and Y must all be numbers before any
// range is tested, so an interval of 99999 beside an X of "abc" reports X. The step is tested
// last.
std::variant<RecordingWrite, Refusal<FormKurvoDlg>> FormKurvoDlg::check() const
{
    auto refuse = [](std::string FormKurvoDlg::*field, const std::string& text) {
        return Refusal<FormKurvoDlg>{field, text};
    };

    // Every field is stored, the one of the method not chosen too, so each
    // must hold a number.
    const std::optional<double> interval = typed_number(TextOnTimeInterval);
    if (!interval)
        return refuse(&FormKurvoDlg::TextOnTimeInterval, std::string("測定間隔") + kNotANumber);
    const std::optional<double> x = typed_number(TextOnDataX);
    if (!x) return refuse(&FormKurvoDlg::TextOnDataX, std::string("Ｘ変化量域値") + kNotANumber);
    const std::optional<double> y = typed_number(TextOnDataY);
    if (!y) return refuse(&FormKurvoDlg::TextOnDataY, std::string("Ｙ変化量域値") + kNotANumber);
    if (!time_interval_fits(*interval))
        return refuse(&FormKurvoDlg::TextOnTimeInterval, kIntervalOutOfRange);
    const auto time_interval = static_cast<float>(*interval);
    if (!threshold_fits(*x)) return refuse(&FormKurvoDlg::TextOnDataX, kThresholdTooLarge);
    if (!threshold_fits(*y)) return refuse(&FormKurvoDlg::TextOnDataY, kThresholdTooLarge);
    const std::optional<double> step = typed_number(TextOnStep);
    if (!step) return refuse(&FormKurvoDlg::TextOnStep, std::string("電位ステップ") + kNotANumber);
    if (!threshold_fits(*step)) return refuse(&FormKurvoDlg::TextOnStep, kStepTooLarge);

    RecordingWrite w;
    // For a greyed box the value set on the next line is 0, but write() skips it because of this
    // flag.
    w.keep_ext_channel = CheckExtChannel == CheckState::Greyed;
    w.WithExtChannel = CheckExtChannel == CheckState::Checked ? 1 : 0;
    // Choosing steps leaves this false as well; StepRecording alone tells that method from time
    // recording.
    w.TriggerEvent = OptionOnData ? kTrue : kFalse;
    w.TimeInterval = time_interval;
    w.xDelta = static_cast<float>(*x);
    w.yDelta = static_cast<float>(*y);
    w.StepRecording = OptionOnStep && step_available ? kTrue : kFalse;
    w.StepDelta = static_cast<float>(*step);
    return w;
}

// Expects values that check() has passed. Each derived value is computed after the fields it
// depends on have been assigned.
void FormKurvoDlg::write(MainWindow& window, const RecordingWrite& w)
{
    MeasurementState& s = window.state;
    if (!w.keep_ext_channel) s.WithExtChannel = w.WithExtChannel;
    s.TriggerEvent = w.TriggerEvent;
    s.TimeInterval = w.TimeInterval;
    compute_record_tick_count(s);
    s.xDelta = w.xDelta;
    s.yDelta = w.yDelta;
    // Thresholds whose codes exceed the 16-bit range are held at 32767 codes.
    compute_delta_codes(s, window.driver);
    // Tests whether a value is present, not whether it is true: a present kFalse still switches
    // step recording off.
    if (w.StepRecording) s.StepRecording = *w.StepRecording;
    if (w.StepDelta) s.StepDelta = *w.StepDelta;
    compute_step_units(s);
}

// Nothing needs undoing, since edits live in the form's own fields until write() runs.
void FormKurvoDlg::cancel(MainWindow&) { is_open = false; }

void FormKurvoDlg::help(MainWindow& window) { window.ui.help.show_help(kRecordingHelpContext); }

// The dialog is a local object, so its form lasts only for this call; open() has to fill it before
// it is shown.
void open_recording_settings(MainWindow& window)
{
    FormKurvoDlg dialog;
    dialog.open(window);
    window.ui.dialogs.show_modal(dialog);
}

}  // namespace kurvo
