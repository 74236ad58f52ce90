/*
 * Builds the series dialog and carries its three texts to and from the form, which does the actual
 * work. OK, browse and help copy the texts in, call the form, then show the form's texts again, so
 * a folder chosen by browse() appears in its box. Cancelling copies the texts too but closes
 * without showing them.
 */
#include "shell/series_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/series_run.h"
#include "shell/dialog_frame.h"
#include "widgets/qt_text.h"

namespace kurvo::shell {
namespace {

constexpr int kLabelLeft = 240;
constexpr int kLabelWidth = 1935;
constexpr int kTextLeft = 2280;
constexpr int kTextWidth = 3615;
constexpr int kTextHeight = 405;
// The last hint takes its width from this: 7620 - 2280 - 240 = 5100, against 3615 for a text box.
constexpr int kFrameWidth = 7620;

}  // namespace

SeriesDialogWidgets::SeriesDialogWidgets(SeriesDialog& form, MainWindow& window, QWidget* parent)
    : QDialog(parent), form_(form), window_(window)
{
    setObjectName("SeriesDialog");
    setWindowTitle("連続測定");
    place_frame(*this, 1980, 1605, kFrameWidth, 3300);

    const auto text_box = [this](const char* name, int top) {
        auto* box = new QLineEdit(this);
        place(*this, box, name, kTextLeft, top, kTextWidth, kTextHeight);
        return box;
    };
    place_label(*this, "LabelRates", "掃引速度 (V/s):", kLabelLeft, 240, kLabelWidth, 375);
    rates_ = text_box("TextRates", 240);
    place_label(*this, "LabelRatesHint", "空白かコンマで区切ります。", kTextLeft, 690, kTextWidth,
                300);
    place_label(*this, "LabelFolder", "保存先フォルダ:", kLabelLeft, 1200, kLabelWidth, 375);
    folder_ = text_box("TextFolder", 1200);
    // Right-aligned with the text boxes: 2280 + 3615 - 1215 = 4680.
    QPushButton* browse =
        place_button(*this, "CommandBrowse", "参照(&B)...", kTextLeft + kTextWidth - 1215, 1680,
                     1215, 405);
    place_label(*this, "LabelStem", "ファイル名の先頭:", kLabelLeft, 2280, kLabelWidth, 375);
    stem_ = text_box("TextStem", 2280);
    // Below the buttons' column, the row may run to the frame's edge.
    place_label(*this, "LabelStemHint", "速度ごとに 先頭_0.100Vs.esv の名前で保存します。",
                kTextLeft, 2730, kFrameWidth - kTextLeft - kLabelLeft, 300);

    const auto [ok, cancel, help] = place_dialog_buttons(
        *this, {6240, 240, 840, 1440}, [this] { act([this] { form_.help(window_); }); });
    set_tab_order({rates_, folder_, browse, stem_, ok, cancel, help});

    // Closes only if the form has closed itself; otherwise the operator can correct the texts.
    connect(ok, &QPushButton::clicked, this, [this] {
        act([this] { form_.ok(window_); });
        if (!form_.is_open) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &SeriesDialogWidgets::reject);
    connect(browse, &QPushButton::clicked, this,
            [this] { act([this] { form_.browse(window_); }); });

    show_form();
    rates_->setFocus();
}

void SeriesDialogWidgets::show_form()
{
    rates_->setText(q(form_.TextRates));
    folder_->setText(q(form_.TextFolder));
    stem_->setText(q(form_.TextStem));
    // setText() leaves the cursor at the end, which would scroll a long folder path so that its
    // beginning is hidden.
    for (QLineEdit* box : {rates_, folder_, stem_}) box->setCursorPosition(0);
}

void SeriesDialogWidgets::take_form()
{
    form_.TextRates = rates_->text().toStdString();
    form_.TextFolder = folder_->text().toStdString();
    form_.TextStem = stem_->text().toStdString();
}

// Taking the texts first keeps show_form() from overwriting unsaved typing with the form's older
// values.
template <typename Action>
void SeriesDialogWidgets::act(Action action)
{
    take_form();
    action();
    show_form();
}

// The cancel button is connected here as well, so the form is told on either way out.
void SeriesDialogWidgets::reject()
{
    take_form();
    form_.cancel(window_);
    QDialog::reject();
}

}  // namespace kurvo::shell
