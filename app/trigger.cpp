/*
 * Runs a two-command conversation with QSCOPE without blocking the window. The state between ticks
 * lives in window.trigger: sending a command records its step, text and deadline, and a later tick
 * takes the answer, clears the step and decides what follows. ControlContinue goes first, and an
 * Ok answer to it leads to FileSaveAs with the next file name. A step other than None is what
 * marks a trigger as waiting, both for the tick and for the refusal of other actions.
 */
#include "app/trigger.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "state/main_window.h"

namespace kurvo {

namespace {

using Step = TriggerWait::Step;

// The directory is joined as it stands, so it must be empty or end in "/": "/data/" with counter 7
// gives "/data/T7.esv".
std::string trigger_file_name(const MeasurementState& s)
{
    return s.trigger_directory + "T" + std::to_string(s.trigger_file_counter) + ".esv";
}

// After T32767 the numbers start again at T0.
int16_t next_counter(int16_t counter)
{
    return counter == std::numeric_limits<int16_t>::max() ? int16_t{0}
                                                          : static_cast<int16_t>(counter + 1);
}

std::string open_failure_text(DdeOpen result)
{
    std::string text = "DDE の初期化に失敗しました。\n";
    switch (result) {
    case DdeOpen::NoCompanion:
        return text +
               "連携アプリケーション QSCOPE が起動していません（待ち受けているプログラムが"
               "ありません）。QSCOPE を起動してから、もう一度トリガを送ってください。";
    case DdeOpen::HeldByOtherUser:
        return text +
               "QSCOPE の待ち受け先を別のユーザーのプログラムが使っているため、接続しません"
               "でした。そのプログラムを終了してもらってから、このユーザーで QSCOPE を起動"
               "してください。";
    case DdeOpen::Failed:
    case DdeOpen::Ok:
        break;
    }
    return text + "QSCOPE に接続できませんでした。しばらくしてから、もう一度トリガを送って"
                  "ください。";
}

std::string failure_text(DdeResult result, const std::string& command)
{
    switch (result) {
    case DdeResult::Rejected:
        return "QSCOPE がコマンド " + command + " を受け付けませんでした。";
    case DdeResult::TimedOut:
        return "QSCOPE が " + std::to_string(kTriggerTimeoutMs / 1000) + " 秒以内にコマンド " +
               command + " に応答しませんでした。";
    case DdeResult::Failed:
    case DdeResult::Ok:
        break;
    }
    return "QSCOPE との接続が切れたため、コマンド " + command + " を送れませんでした。";
}

// There is one wait record, so this must not run while another command still waits for its answer.
// The deadline uses the steady clock, which a change of the computer's time does not move.
void send_command(MainWindow& window, Step step, const std::string& command)
{
    TriggerWait& wait = window.trigger;
    wait.step = step;
    wait.command = command;
    wait.deadline = window.clock.steady_now() + std::chrono::milliseconds(kTriggerTimeoutMs);
    window.ui.busy.set_busy(true);
    window.ui.dde.send(command);
}

// Ends the conversation and tells the operator once the tick has returned:
// a message opened from the tick would hold the ticks back while it is open.
void report_failure(MainWindow& window, DdeResult result, const std::string& command)
{
    window.ui.dde.terminate();
    // The text is built now and captured by value, so a later trigger that overwrites the wait
    // record cannot change it.
    window.ui.events.post([&window, text = failure_text(result, command)] {
        window.ui.messages.message_box(text, window.document.app_title, Buttons::Ok,
                                       Icon::Exclamation);
    });
}

}  // namespace

void send_trigger(MainWindow& window)
{
    if (refuse_while_trigger_waits(window, "トリガを送って")) return;
    DdeLink& link = window.ui.dde;
    // A trigger that succeeded leaves its conversation open, so the old one is closed before a new
    // one starts.
    link.terminate();
    const DdeOpen opened = link.initiate("QSCOPE", "System");
    if (opened != DdeOpen::Ok) {
        window.ui.messages.message_box(open_failure_text(opened), window.document.app_title,
                                       Buttons::Ok, Icon::None);
        return;
    }
    send_command(window, Step::ControlContinue, "ControlContinue");
}

void advance_trigger(MainWindow& window)
{
    TriggerWait& wait = window.trigger;
    if (wait.step == Step::None) return;
    const std::optional<DdeResult> answer = window.ui.dde.answer();
    // An answer wins over the deadline: one found on a tick just after the 20 seconds still
    // counts.
    if (!answer && window.clock.steady_now() < wait.deadline) return;

    const DdeResult result = answer.value_or(DdeResult::TimedOut);
    const Step step = wait.step;
    // Cleared before the answer is acted on, because send_command sets the step again; clearing it
    // afterwards would wipe out the wait for FileSaveAs.
    wait.step = Step::None;
    window.ui.busy.set_busy(false);
    if (result != DdeResult::Ok) {
        report_failure(window, result, wait.command);
        return;
    }
    if (step == Step::ControlContinue) {
        MeasurementState& s = window.state;
        const std::string name = trigger_file_name(s);
        // The number is used up when the name is sent, not when the save succeeds: if T7 is
        // rejected, the next trigger saves T8. A failed ControlContinue uses up none.
        s.trigger_file_counter = next_counter(s.trigger_file_counter);
        send_command(window, Step::FileSaveAs, "FileSaveAs(" + name + ")");
    }
    // The conversation stays open until the next trigger or the window's end.
}

bool refuse_while_trigger_waits(MainWindow& window, const std::string& what_then)
{
    if (window.trigger.step == Step::None) return false;
    window.ui.messages.message_box("QSCOPE からトリガの応答を待っています。\n"
                                   "応答が来るか時間切れになってから、もう一度" +
                                       what_then + "ください。",
                                   window.document.app_title, Buttons::Ok, Icon::Exclamation);
    return true;
}

}  // namespace kurvo
