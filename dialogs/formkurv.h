#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "dialogs/refusal.h"

namespace kurvo {

struct MainWindow;

// What the recording dialog's OK writes once every field has passed its check.
struct RecordingWrite {
    bool keep_ext_channel = false;  // the box stayed grey
    int16_t WithExtChannel = 0;
    int16_t TriggerEvent = 0;
    float TimeInterval = 0.0f;
    float xDelta = 0.0f;
    float yDelta = 0.0f;
    // Recording by potential step; left out, the present setting stays.
    std::optional<int16_t> StepRecording;
    std::optional<float> StepDelta;
};

// Help topic of the recording method dialog.
constexpr int kRecordingHelpContext = 1000;

enum class CheckState { Cleared, Checked, Greyed };

// What the recording dialog says when the board cannot time its readings.
inline constexpr const char* kStepNeedsBoard =
    "電位ステップ毎の記録には、読み取りの時刻を刻めるボードが必要です。";

// The recording method dialog "記録方法の設定": the form as the operator sees
// it, and one function per operator action. It edits the recording settings
// of the measurement state; OK writes them together with the tick count and
// the code thresholds derived from them, Cancel, Esc and the close box write
// nothing.
class FormKurvoDlg {
public:
    bool OptionOnTime = false;
    bool OptionOnData = false;
    bool OptionOnStep = false;
    std::string TextOnTimeInterval = "Text1";
    std::string TextOnDataX = "Text2";
    std::string TextOnDataY = "Text3";
    std::string TextOnStep = "Text4";
    CheckState CheckExtChannel = CheckState::Cleared;
    // The box offers the greyed state only when it opened greyed: a stored
    // WithExtChannel other than 0 or 1, kept as it is while the box stays grey.
    bool ext_channel_can_grey = false;
    bool time_row_enabled = true;   // LabelOnTime, TextOnTimeInterval
    bool data_rows_enabled = true;  // LabelOnDataX, TextOnDataX, LabelOnDataY, TextOnDataY
    bool step_row_enabled = true;   // LabelOnStep, TextOnStep
    // Step recording needs a board that times its readings; without one
    // OptionOnStep is disabled and LabelStepNeedsBoard says why.
    bool step_available = true;
    bool is_open = false;

    void open(MainWindow& window);
    void time_click(MainWindow& window);  // OptionOnTime chosen
    void data_click(MainWindow& window);  // OptionOnData chosen
    void step_click(MainWindow& window);  // OptionOnStep chosen
    // Writes the form and closes; a message instead keeps the dialog open
    // with nothing written. Returns whether it closed.
    bool ok(MainWindow& window);
    // OK's checks without writing anything: what OK would write, or why it
    // refuses.
    std::variant<RecordingWrite, Refusal<FormKurvoDlg>> check() const;
    // Writes the settings and what is derived from them, as OK does.
    static void write(MainWindow& window, const RecordingWrite& values);
    void cancel(MainWindow& window);
    void help(MainWindow& window);
};

// What the dialog accepts: an interval whose tick count fits the 16-bit
// field, and thresholds a single can hold.
bool time_interval_fits(double seconds);
bool threshold_fits(double volts);

// ID_SETUP_RECORD: the recording method dialog, modal.
void open_recording_settings(MainWindow& window);

}  // namespace kurvo
