#include "app/trigger_directory.h"

#include <cstdio>
#include <filesystem>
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

// The folder goes into "FileSaveAs(...)", one line to the companion: a ")"
// would end the command early and a line break would start another one.
// Returns the first character that cannot go there, if any.
std::optional<char> unfit_character(const std::string& folder)
{
    for (const char c : folder) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == ')' || byte < 0x20 || byte == 0x7f) return c;
    }
    return std::nullopt;
}

// Which character it is, why it cannot be used, and what to do instead.
std::string refusal_reason(char c)
{
    if (c == ')')
        return "名前に半角の「)」が含まれています。「)」は QSCOPE へのコマンド FileSaveAs(...) "
               "の終わりを表すため、コマンドが途中で切れてしまいます。\n"
               "フォルダの名前の「)」を全角の「）」に変えるか、「)」を含まない名前のフォルダを"
               "選んでください。";
    std::string name;
    if (c == '\n') {
        name = "改行";
    } else if (c == '\r') {
        name = "復帰文字（CR）";
    } else if (c == '\t') {
        name = "タブ";
    } else {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned char>(c));
        name = std::string("制御文字（") + code + "）";
    }
    return "名前に" + name +
           "が含まれています。QSCOPE へのコマンドは 1 行で送るため、改行や制御文字は"
           "入れられません。\n" +
           name + "を含まない名前のフォルダを選んでください。";
}

}  // namespace

void choose_trigger_directory(MainWindow& window)
{
    MeasurementState& s = window.state;
    // The dialog is the one Open and Save As use. It opens on the last file
    // chosen in it, and a cancelled dialog still holds that file.
    const std::string held = window.file_dialog.chosen_path;
    const std::optional<FileChoice> choice = show_file_dialog(
        window, FileDialogKind::SaveAs, std::filesystem::path(held).filename().string());
    const std::string folder = folder_of(choice ? choice->path : held);
    const std::optional<char> unfit = unfit_character(folder);
    if (!unfit) {
        s.trigger_directory = folder;
        return;
    }
    // A cancelled dialog may still hold a file already refused: cancelling
    // changes nothing and says nothing.
    if (!choice) return;
    window.ui.messages.message_box("フォルダ " + folder +
                                       " はトリガファイルの保存先に使えません。\n" +
                                       refusal_reason(*unfit),
                                   window.document.app_title, Buttons::Ok, Icon::Exclamation);
}

}  // namespace kurvo
