#include "app/trigger.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "app/file_dialog.h"
#include "state/main_window.h"

namespace kurvo {

namespace {

// Everything up to and including the last "/"; a cut at the first "." would
// lose folders whose names hold a dot.
std::string folder_of(const std::string& path)
{
    const std::size_t last = path.rfind('/');
    return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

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

// Sends one command; on failure tells the operator and ends the conversation.
bool execute_or_report(MainWindow& window, const std::string& command)
{
    window.ui.busy.set_busy(true);
    const DdeResult result = window.ui.dde.execute(command, kTriggerTimeoutMs);
    window.ui.busy.set_busy(false);
    if (result == DdeResult::Ok) return true;
    window.ui.dde.terminate();
    window.ui.messages.message_box(failure_text(result, command), window.document.app_title,
                                   Buttons::Ok, Icon::Exclamation);
    return false;
}

// The folder goes into "FileSaveAs(...)", one line to the companion: a ")"
// would end the command early and a line break would start another one.
bool fits_in_command(const std::string& folder)
{
    for (const char c : folder) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == ')' || byte < 0x20 || byte == 0x7f) return false;
    }
    return true;
}

}  // namespace

void send_trigger(MainWindow& window)
{
    MeasurementState& s = window.state;
    DdeLink& link = window.ui.dde;
    link.terminate();
    if (!link.initiate("QSCOPE", "System")) {
        window.ui.messages.message_box("DDE の初期化に失敗しました。", window.document.app_title,
                                       Buttons::Ok, Icon::None);
        return;
    }
    if (!execute_or_report(window, "ControlContinue")) return;
    const std::string name = trigger_file_name(s);
    s.trigger_file_counter = next_counter(s.trigger_file_counter);
    execute_or_report(window, "FileSaveAs(" + name + ")");
    // The conversation stays open until the next trigger or the window's end.
}

void choose_trigger_directory(MainWindow& window)
{
    MeasurementState& s = window.state;
    // The dialog is the one Open and Save As use. It opens on the last file
    // chosen in it, and a cancelled dialog still holds that file.
    const std::string held = window.file_dialog.chosen_path;
    const std::optional<FileChoice> choice = show_file_dialog(
        window, FileDialogKind::SaveAs, std::filesystem::path(held).filename().string());
    const std::string folder = folder_of(choice ? choice->path : held);
    if (!fits_in_command(folder)) {
        window.ui.messages.message_box(
            "フォルダ " + folder +
                " はトリガファイルの保存先に使えません。\n"
                "名前に「)」や改行を含まないフォルダを選んでください。",
            window.document.app_title, Buttons::Ok, Icon::Exclamation);
        return;
    }
    s.trigger_directory = folder;
}

}  // namespace kurvo
