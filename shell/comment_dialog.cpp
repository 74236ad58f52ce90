/*
 * Shows the annotation form's texts in edit fields and hands them back to the logic. The buttons,
 * F1, Esc and the close box end in act(), which first copies the fields into logic_.form, then
 * calls the logic's method and last looks at what it left: a closed dialog, or a field the
 * operator has to change.
 */
#include "shell/comment_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/comment.h"
#include "shell/dialog_frame.h"

namespace kurvo::shell {
namespace {

// The member pointer ties a row to its string in the form; act() also compares it to find the
// field to change.
struct Row {
    const char* label_name;
    const char* caption;
    int label_width;
    const char* text_name;
    std::string CommentForm::*text;
    int top;
};

// In the order of the form's fields.
constexpr Row kRows[] = {
    {"Label1", "測定者氏名:", 1575, "TextName", &CommentForm::TextName, 240},
    {"Label2", "測定試料:", 1335, "TextSample", &CommentForm::TextSample, 840},
    {"Label3", "注釈:", 1335, "TextComment", &CommentForm::TextComment, 1440},
    {"Label4", "ＣＰＵ:", 1095, "TextCPU", &CommentForm::TextCPU, 2040},
    {"Label5", "測定装置:", 1095, "TextInName", &CommentForm::TextInName, 2640},
    {"Label6", "制御装置:", 1095, "TextOutName", &CommentForm::TextOutName, 3240},
};

}  // namespace

CommentDialog::CommentDialog(CommentDlg& logic, MainWindow& window, QWidget* parent)
    : QDialog(parent), logic_(logic), window_(window)
{
    setObjectName("CommentDlg");
    setWindowTitle("注釈の設定");
    place_frame(*this, 1215, 1110, 7395, 4110);

    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const Row& row = kRows[i];
        place_label(*this, row.label_name, row.caption, 240, row.top, row.label_width, 375);
        auto* text = new QLineEdit(QString::fromStdString(logic_.form.*row.text), this);
        place(*this, text, row.text_name, 1680, row.top, 3735, 405);
        // Shows the start of a text too long for the field, as the cursor would otherwise stand at
        // its end.
        text->setCursorPosition(0);
        texts_[i] = text;
    }

    const auto [ok, cancel, help] = place_dialog_buttons(
        *this, {5880, 240, 840, 1800}, [this] { act(&CommentDlg::help); });
    connect(ok, &QPushButton::clicked, this, [this] { act(&CommentDlg::ok); });
    connect(cancel, &QPushButton::clicked, this, [this] { act(&CommentDlg::cancel); });

    // Labels take no focus; the help button sits between the annotation
    // and the names kept in the driver's INI file.
    set_tab_order({ok, cancel, texts_[0], texts_[1], texts_[2], help, texts_[3], texts_[4],
                   texts_[5]});
    ok->setFocus();
}

void CommentDialog::reject() { act(&CommentDlg::cancel); }

void CommentDialog::act(void (CommentDlg::*action)(MainWindow&))
{
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        logic_.form.*kRows[i].text = texts_[i]->text().toStdString();
    (logic_.*action)(window_);
    if (logic_.closed()) {
        done(QDialog::Rejected);
        return;
    }
    // The logic names a field by member pointer, so &CommentForm::TextSample puts the focus on
    // texts_[1]. When it names none of the rows, this loop leaves the focus alone.
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        if (logic_.field_to_change == kRows[i].text) texts_[i]->setFocus();
}

}  // namespace kurvo::shell
