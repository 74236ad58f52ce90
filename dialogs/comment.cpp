#include "dialogs/comment.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "base/cp932.h"
#include "base/profile.h"
#include "base/profile_text.h"
#include "state/annotation_summary.h"
#include "state/main_window.h"

namespace kurvo {
namespace {

constexpr const char* kSection = "System";
constexpr std::size_t kBufferSize = 255;

struct DriverKey {
    std::string CommentForm::*field;
    const char* key;
    const char* default_text;
};

// The device number is always 0.
constexpr DriverKey kDriverKeys[] = {
    {&CommentForm::TextCPU, "CPU", "Unknown CPU"},
    {&CommentForm::TextInName, "InName0", "Unknown Input Device"},
    {&CommentForm::TextOutName, "OutName0", "Unknown Output Device"},
};

std::string read_driver_text(const MeasurementState& s, const DriverKey& k)
{
    std::string text = get_private_profile_string(kSection, k.key, k.default_text, kBufferSize,
                                                  s.ini_file_path);
    // As in a caller's buffer, the text ends at its first zero character.
    text.resize(std::min(text.size(), text.find('\0')));
    return text;
}

// The fields that go into the data files, in code page 932.
struct DataFileField {
    std::string CommentForm::*field;
    const char* label;
};
constexpr DataFileField kDataFileFields[] = {
    {&CommentForm::TextName, "測定者氏名"},
    {&CommentForm::TextSample, "測定試料"},
};

// Whether the operator wants the texts stored although some of their
// characters will be "?" in the data files; says which ones. Sets the
// field to go back to when not.
bool store_despite_lost_characters(MainWindow& window, const CommentForm& form,
                                   std::string CommentForm::*& field_to_change)
{
    std::string lines;
    std::string CommentForm::*first = nullptr;
    for (const DataFileField& f : kDataFileFields) {
        const std::vector<std::string> lost = characters_without_cp932(form.*f.field);
        if (lost.empty()) continue;
        if (first == nullptr) first = f.field;
        lines += std::string(f.label) + ": ";
        for (const std::string& c : lost) lines += "「" + c + "」";
        lines += "\n";
    }
    if (first == nullptr) return true;
    const Answer answer = window.ui.messages.message_box(
        "次の文字はデータファイルの文字コード (シフト JIS) にないため、データファイルには"
        "「?」として保存されます。\n" +
            lines + "\nこのまま設定しますか? [いいえ] を押すと入力に戻ります。",
        window.document.app_title, Buttons::YesNo, Icon::Exclamation);
    if (answer == Answer::Yes) return true;
    field_to_change = first;
    return false;
}

}  // namespace

void CommentDlg::open(MainWindow& window)
{
    const MeasurementState& s = window.state;
    form.TextName = s.operator_name;
    form.TextSample = s.sample_name;
    form.TextComment = s.comment_text;
    for (const DriverKey& k : kDriverKeys) form.*k.field = read_driver_text(s, k);
}

void CommentDlg::ok(MainWindow& window)
{
    if (!confirm(window)) return;
    store(window);
    cancel(window);
}

bool CommentDlg::confirm(MainWindow& window)
{
    field_to_change = nullptr;
    return store_despite_lost_characters(window, form, field_to_change);
}

void CommentDlg::store(MainWindow& window)
{
    // Line breaks would split a data file's header line or the INI file's
    // line; as blanks they keep each field on its one line. Everything else
    // is kept as typed, blanks and quotes at the ends included.
    MeasurementState& s = window.state;
    s.operator_name = single_line(form.TextName);
    s.sample_name = single_line(form.TextSample);
    s.comment_text = single_line(form.TextComment);
    // A failed write is not reported: the names are only annotation. A
    // driver that names no INI file gets nothing written anywhere.
    if (!s.ini_file_path.empty())
        for (const DriverKey& k : kDriverKeys)
            write_private_profile_string(kSection, k.key,
                                         profile_value_for(single_line(form.*k.field)),
                                         s.ini_file_path);
}

void CommentDlg::cancel(MainWindow&) { closed_ = true; }

void CommentDlg::help(MainWindow& window) { window.ui.help.show_help(kHelpContext); }

void show_comment_dialog(MainWindow& window)
{
    CommentDlg dialog;
    dialog.open(window);
    window.ui.dialogs.show_modal(dialog);
    window.ui.controls.set_caption(Control::Panel3DStatusBar, annotation_summary(window));
}

}  // namespace kurvo
