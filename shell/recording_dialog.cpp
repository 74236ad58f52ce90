/*
 * Builds the recording method dialog and passes state between its widgets and the form, which
 * decides everything. A click runs through act(): the widgets are copied into the form, the form's
 * handler runs, and the widgets are set again from the form. Which rows are enabled and whether
 * the step choice is offered come from the form alone. The dialog holds references to the form and
 * the main window, so both must outlive it.
 */
#include "shell/recording_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "dialogs/formkurv.h"
#include "shell/dialog_frame.h"
#include "shell/option_group.h"
#include "widgets/qt_text.h"

namespace kurvo::shell {
namespace {

// Any state other than checked or greyed ends up unchecked; form_state() is the way back.
Qt::CheckState qt_state(CheckState state)
{
    switch (state) {
    case CheckState::Checked: return Qt::Checked;
    case CheckState::Greyed: return Qt::PartiallyChecked;
    case CheckState::Cleared: break;
    }
    return Qt::Unchecked;
}

CheckState form_state(Qt::CheckState state)
{
    switch (state) {
    case Qt::Checked: return CheckState::Checked;
    case Qt::PartiallyChecked: return CheckState::Greyed;
    case Qt::Unchecked: break;
    }
    return CheckState::Cleared;
}

constexpr int kTextLeft = 2520;
constexpr int kTextWidth = 1935;
constexpr int kTextHeight = 405;
constexpr int kLabelLeft = 600;

}  // namespace

// The widgets must all exist before show_form() runs, since it sets every one without a null
// check. They are children of the dialog, which deletes them.
RecordingDialog::RecordingDialog(FormKurvoDlg& form, MainWindow& window, QWidget* parent)
    : QDialog(parent), form_(form), window_(window)
{
    setObjectName("FormKurvoDlg");
    setWindowTitle("記録方法の設定");
    place_frame(*this, 1980, 1605, 6420, 5340);

    on_time_ = new QRadioButton("一定時間毎に記録", this);
    place(*this, on_time_, "OptionOnTime", 240, 240, 3495, 375);
    on_time_label_ = label("LabelOnTime", "測定間隔[秒]:", 720, 1575, 375);
    interval_ = text_box("TextOnTimeInterval", 720);
    on_data_ = new QRadioButton("測定値が変化したとき記録", this);
    place(*this, on_data_, "OptionOnData", 240, 1320, 3375, 270);
    x_label_ = label("LabelOnDataX", "Ｘ変化量域値[V]:", 1800, 1935, 375);
    x_delta_ = text_box("TextOnDataX", 1800);
    y_label_ = label("LabelOnDataY", "Ｙ変化量域値[V]:", 2280, 1935, 375);
    y_delta_ = text_box("TextOnDataY", 2280);
    on_step_ = new QRadioButton("電位ステップ毎に記録", this);
    place(*this, on_step_, "OptionOnStep", 240, 2880, 3495, 270);
    step_label_ = label("LabelOnStep", "電位ステップ[V]:", 3360, 1935, 375);
    step_ = text_box("TextOnStep", 3360);
    step_needs_board_ = label("LabelStepNeedsBoard", kStepNeedsBoard, 3840, 5580, 540);
    step_needs_board_->setWordWrap(true);
    ext_channel_ = new QCheckBox("随伴計測チャンネルも同時に記録", this);
    place(*this, ext_channel_, "CheckExtChannel", 240, 4560, 4335, 270);

    const auto [ok, cancel, help] = place_dialog_buttons(
        *this, {4800, 360, 1080, 2760, 1215}, [this] { act([this] { form_.help(window_); }); });

    // The order of the Tab key differs from the order of creation: the buttons come first, then
    // the choices, then the text boxes.
    set_tab_order({ok, cancel, help, on_time_, on_data_, on_step_, ext_channel_, interval_,
                   x_delta_, y_delta_, step_});

    // The form may refuse and stay open. Then the dialog stays too, showing whatever the form
    // holds after the attempt.
    connect(ok, &QPushButton::clicked, this, [this] {
        act([this] { form_.ok(window_); });
        if (!form_.is_open) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &RecordingDialog::reject);
    // clicked comes from the operator, not from setChecked(), so show_form() can set the buttons
    // without starting another action.
    connect(on_time_, &QRadioButton::clicked, this,
            [this] { act([this] { form_.time_click(window_); }); });
    connect(on_data_, &QRadioButton::clicked, this,
            [this] { act([this] { form_.data_click(window_); }); });
    connect(on_step_, &QRadioButton::clicked, this,
            [this] { act([this] { form_.step_click(window_); }); });

    show_form();
    ok->setFocus();
}

QLabel* RecordingDialog::label(const char* name, const char* caption, int top, int width,
                               int height)
{
    return place_label(*this, name, caption, kLabelLeft, top, width, height);
}

QLineEdit* RecordingDialog::text_box(const char* name, int top)
{
    auto* box = new QLineEdit(this);
    place(*this, box, name, kTextLeft, top, kTextWidth, kTextHeight);
    return box;
}

void RecordingDialog::show_form()
{
    // The three buttons share a parent and exclude one another: setting the chosen one clears the
    // others, so the order of these lines does not matter.
    on_time_->setChecked(form_.OptionOnTime);
    on_data_->setChecked(form_.OptionOnData);
    on_step_->setChecked(form_.OptionOnStep);
    // The button and the notice are opposites: when steps are not available, the choice is
    // disabled and the notice explains why.
    on_step_->setEnabled(form_.step_available);
    step_needs_board_->setVisible(!form_.step_available);
    tab_to_selected({on_time_, on_data_, on_step_});
    interval_->setText(q(form_.TextOnTimeInterval));
    x_delta_->setText(q(form_.TextOnDataX));
    y_delta_->setText(q(form_.TextOnDataY));
    step_->setText(q(form_.TextOnStep));
    // The casts give the list one element type; a label and a text box pointer have no common type
    // to deduce.
    for (QWidget* w : {static_cast<QWidget*>(on_time_label_), static_cast<QWidget*>(interval_)})
        w->setEnabled(form_.time_row_enabled);
    for (QWidget* w : {static_cast<QWidget*>(x_label_), static_cast<QWidget*>(x_delta_),
                       static_cast<QWidget*>(y_label_), static_cast<QWidget*>(y_delta_)})
        w->setEnabled(form_.data_rows_enabled);
    for (QWidget* w : {static_cast<QWidget*>(step_label_), static_cast<QWidget*>(step_)})
        w->setEnabled(form_.step_row_enabled);
    // Without the third state a click moves between checked and unchecked only, so the operator
    // can choose grey just when the form allows it.
    ext_channel_->setTristate(form_.ext_channel_can_grey);
    ext_channel_->setCheckState(qt_state(form_.CheckExtChannel));
}

// Texts go over as typed, in UTF-8 and without being parsed; making numbers of them is left to the
// form. The enabled flags are not copied, as they belong to the form.
void RecordingDialog::take_form()
{
    form_.OptionOnTime = on_time_->isChecked();
    form_.OptionOnData = on_data_->isChecked();
    form_.OptionOnStep = on_step_->isChecked();
    form_.TextOnTimeInterval = interval_->text().toStdString();
    form_.TextOnDataX = x_delta_->text().toStdString();
    form_.TextOnDataY = y_delta_->text().toStdString();
    form_.TextOnStep = step_->text().toStdString();
    form_.CheckExtChannel = form_state(ext_channel_->checkState());
}

// The order matters: the action must see what was typed last, and what it changes in the form must
// come back to the widgets.
template <typename Action>
void RecordingDialog::act(Action action)
{
    take_form();
    action();
    show_form();
}

// Does not go through act(), as a closing dialog has nothing left to show. The form hears of the
// cancel before QDialog closes the window, and the window closes whatever the form answers.
void RecordingDialog::reject()
{
    take_form();
    form_.cancel(window_);
    QDialog::reject();
}

}  // namespace kurvo::shell
