#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "dialogs/refusal.h"

namespace kurvo {

struct MainWindow;

// Help topic of the sweep settings dialog, and of its end potential and
// quiet time.
constexpr int kSweepHelpContext = 1002;
constexpr int kSweepEndHelpContext = 1003;
constexpr int kSweepQuietHelpContext = 1004;

// What the sweep dialog's OK writes to the board once every field has passed
// its check.
struct SweepWrite {
    float standby_v = 0.0f;
    int16_t rest = 0;
    int16_t begin = 0;
    int16_t end = 0;
    int16_t low = 0;
    int16_t high = 0;
    uint16_t rate = 0;
    int16_t times = 0;
    int16_t dir = 0;
    int32_t quiet_ms = 0;
};

// The sweep settings dialog "掃引制御の設定": the form as the operator sees
// it, and one function per operator action. It keeps nothing of its own:
// opening reads every value from the driver's sweep generator 0, OK writes
// them all back, Cancel and the close box write nothing.
class Sweep {
public:
    std::string TextReady = "0";
    std::string TextBegin = "0";
    std::string TextLow = "0";
    std::string TextHigh = "0";
    std::string TextRate = "0";
    std::string TextTimes = "0";
    bool CheckEndless = false;
    bool times_enabled = true;  // TextTimes and LabelTimes
    // The end potential, or 「開始電位と同じ」; a board that cannot tell its
    // end keeps the box checked and disabled, and the end is the begin.
    std::string TextEnd = "0";
    bool CheckEndAtBegin = true;
    bool end_enabled = false;      // TextEnd and LabelEnd
    bool end_box_enabled = true;   // CheckEndAtBegin
    std::string TextQuiet = "0";   // seconds at the begin potential before the sweep
    bool OptionUp = true;
    bool OptionDown = false;
    // Filled on opening; nothing is selected and the choice is not used.
    std::vector<std::string> ComboControl;
    int combo_selection = -1;
    bool is_open = false;

    void open(MainWindow& window);
    // CheckEndless has just been clicked to its present state.
    void endless_click(MainWindow& window);
    // CheckEndAtBegin has just been clicked to its present state.
    void end_click(MainWindow& window);
    // "*": the present reading of input channel 0 as the standby potential.
    void get_ready(MainWindow& window);
    // Writes the form to the driver and closes; a message instead keeps the
    // dialog open with nothing written. Returns whether it closed.
    bool ok(MainWindow& window);
    // OK's checks without writing anything: what OK would write, or why it
    // refuses.
    std::variant<SweepWrite, Refusal<Sweep>> check(MainWindow& window) const;
    // Writes to the board in the order OK does.
    static void write(MainWindow& window, const SweepWrite& values);
    void cancel(MainWindow& window);
    // Puts the driver's present settings (not the form's) on the clipboard.
    void copy(MainWindow& window);
    // The dialog's topic, or that of the field with the focus where it has one.
    void help(MainWindow& window, std::string Sweep::*focused = nullptr);

private:
    // What opening showed beside the driver's value: a field the operator
    // leaves as it opened keeps that value exactly, where reading its
    // rounded text back would move it.
    struct Shown {
        std::string text;
        int code = 0;
    };
    Shown shown_ready_, shown_begin_, shown_low_, shown_high_, shown_end_, shown_rate_,
        shown_quiet_;
};

// What the dialog accepts as a potential: a value a single can hold whose
// output code, on the board's linear scale, is one the board can put out;
// and an output code of the board.
bool board_takes_potential(MainWindow& window, double volts);
bool board_takes_code(MainWindow& window, long code);

// The driver's sweep settings as seven lines of text, each ending in CR LF.
std::string format_settings_text(MainWindow& window);

}  // namespace kurvo
