/*
 * Builds the sweep settings dialog and keeps its widgets in step with the form. Each button or
 * check box that starts an action goes through act(), which copies the widgets into the form,
 * calls the form and shows the result. The direction buttons and the control list start nothing;
 * their state is picked up by the next copy. The form decides which fields are enabled and whether
 * OK closes the dialog. Cancelling skips the last step, and plain Esc is held back before it can
 * cancel.
 */
#include "shell/sweep_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "dialogs/sweep.h"
#include "shell/dialog_frame.h"
#include "shell/option_group.h"
#include "shell/pictures.h"
#include "shell/twips.h"
#include "widgets/qt_text.h"

namespace kurvo::shell {
namespace {

// Text boxes share one column and size.
constexpr int kTextLeft = 1800;
constexpr int kTextWidth = 1095;
constexpr int kTextHeight = 405;
// Labels end at 960 + 735 = 1695, just short of the text column at 1800.
constexpr int kLabelLeft = 960;
constexpr int kLabelWidth = 735;
constexpr int kLabelHeight = 255;
constexpr int kButtonLeft = 5400;

}  // namespace

SweepDialog::SweepDialog(Sweep& form, MainWindow& window, QWidget* parent)
    : QDialog(parent), form_(form), window_(window)
{
    setObjectName("Sweep");
    setWindowTitle("掃引制御の設定");
    // Two rows below the design's frame hold the end potential and the quiet time.
    place_frame(*this, 1335, 1440, 6915, 5355);

    const std::pair<Control, int> pictures[] = {{Control::ImageRest, 120},
                                                {Control::ImageBegin, 600},
                                                {Control::ImageLow, 1080},
                                                {Control::ImageHigh, 1560}};
    // Numbers the object names Image1 to Image4, in the order of the table above.
    int n = 1;
    for (const auto& [marker, top] : pictures) {
        auto* image = new QLabel(this);
        image->setObjectName(QString("Image%1").arg(n++));
        image->setPixmap(marker_picture(marker));
        image->setScaledContents(true);
        image->setGeometry(twips_rect(*this, 360, top, 480, 480));
    }

    label("LabelReady", "待機:", kLabelLeft, 240, kLabelWidth);
    ready_ = text_box("TextReady", 240);
    auto* get_ready = new QPushButton("*", this);
    place(*this, get_ready, "ButtonGetReady", 3120, 240, 375, 375);
    label("LabelBegin", "開始:", kLabelLeft, 720, kLabelWidth);
    begin_ = text_box("TextBegin", 720);
    label("LabelLow", "下限:", kLabelLeft, 1200, kLabelWidth);
    low_ = text_box("TextLow", 1200);
    label("LabelHigh", "上限:", kLabelLeft, 1680, kLabelWidth);
    high_ = text_box("TextHigh", 1680);
    label("LabelRate", "速度:", kLabelLeft, 2160, kLabelWidth);
    rate_ = text_box("TextRate", 2160);
    times_label_ = label("LabelTimes", "回数:", kLabelLeft, 2640, kLabelWidth);
    times_ = text_box("TextTimes", 2640);
    endless_ = new QCheckBox("エンドレス", this);
    place(*this, endless_, "CheckEndless", 3240, 2640, 1695, 270);

    // The two buttons are children of the group box: their positions count from its corner, and
    // they exclude each other but no button outside it.
    auto* direction = new QGroupBox("掃引方向", this);
    place(*this, direction, "FrameDir", 360, 3120, 2655, 975);
    up_ = new QRadioButton("上昇", direction);
    place(*this, up_, "OptionUp", 240, 480, 1095, 270);
    down_ = new QRadioButton("下降", direction);
    place(*this, down_, "OptionDown", 1440, 480, 1095, 270);

    end_label_ = label("LabelEnd", "終了:", kLabelLeft, 4440, kLabelWidth);
    end_ = text_box("TextEnd", 4320);
    end_at_begin_ = new QCheckBox("開始電位と同じ", this);
    place(*this, end_at_begin_, "CheckEndAtBegin", 3120, 4380, 2175, 270);
    // Starts further left than the other labels and is wider; it ends at 360 + 1380 = 1740, still
    // clear of the text column.
    auto* quiet_label = place_label(*this, "LabelQuiet", "静止時間:", 360, 4920, 1380, kLabelHeight);
    quiet_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    quiet_ = text_box("TextQuiet", 4800);

    label("LabelControl", "制御項目:", 3240, 3240, 1215);
    control_ = new QComboBox(this);
    place(*this, control_, "ComboControl", 3240, 3720, 2055, 390);

    const auto [ok, cancel, help] = place_dialog_buttons(
        *this, {kButtonLeft, 360, 1080, 2520, kDialogButtonWidth, "IDOK", "Ok", "IDCANCEL",
                "SweepHelp"},
        [this] {
            // The end row's box shares the end potential's topic.
            QWidget* focus = focusWidget();
            // Names the form's text that help is wanted for. Focus on the check box beside the end
            // potential gives TextEnd as well; focus on the rate box, for one, gives null. The
            // focus is read before act(), because showing the form may disable the focused widget
            // and move the focus.
            std::string Sweep::*field = focus == end_ || focus == end_at_begin_ ? &Sweep::TextEnd
                                        : focus == quiet_                     ? &Sweep::TextQuiet
                                                                              : nullptr;
            act([this, field] { form_.help(window_, field); });
        });
    QPushButton* copy = place_button(*this, "CommandCopy", "ｺﾋﾟｰ", kButtonLeft, 1800,
                                     kDialogButtonWidth, kDialogButtonHeight);

    // Tab follows its own order, not the layout: the lower limit comes before the direction, the
    // upper limit and the start potential.
    set_tab_order({ok, cancel, low_, up_, down_, high_, begin_, control_, rate_, times_, endless_,
                   help, ready_, get_ready, copy, end_, end_at_begin_, quiet_});

    // After a refused OK the form is still open, and the dialog stays with the form's values in
    // it.
    connect(ok, &QPushButton::clicked, this, [this] {
        act([this] { form_.ok(window_); });
        if (!form_.is_open) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &SweepDialog::reject);
    connect(copy, &QPushButton::clicked, this, [this] { act([this] { form_.copy(window_); }); });
    connect(get_ready, &QPushButton::clicked, this,
            [this] { act([this] { form_.get_ready(window_); }); });
    // As with the other check box, clicked is not sent by setChecked(), so showing the form cannot
    // call the handler again.
    connect(endless_, &QCheckBox::clicked, this,
            [this] { act([this] { form_.endless_click(window_); }); });
    connect(end_at_begin_, &QCheckBox::clicked, this,
            [this] { act([this] { form_.end_click(window_); }); });

    show_form();
    // A slow rate's text can be wider than its box: show where it begins.
    rate_->setCursorPosition(0);
    ok->setFocus();
}

QLineEdit* SweepDialog::text_box(const char* name, int top)
{
    auto* box = new QLineEdit(this);
    place(*this, box, name, kTextLeft, top, kTextWidth, kTextHeight);
    return box;
}

QLabel* SweepDialog::label(const char* name, const char* caption, int left, int top, int width)
{
    return place_label(*this, name, caption, left, top, width, kLabelHeight);
}

void SweepDialog::show_form()
{
    ready_->setText(q(form_.TextReady));
    begin_->setText(q(form_.TextBegin));
    low_->setText(q(form_.TextLow));
    high_->setText(q(form_.TextHigh));
    rate_->setText(q(form_.TextRate));
    times_->setText(q(form_.TextTimes));
    // The label follows its box, so the pair greys out together. The dialog does not work this out
    // from the check box; it waits for the form's flag.
    times_->setEnabled(form_.times_enabled);
    times_label_->setEnabled(form_.times_enabled);
    endless_->setChecked(form_.CheckEndless);
    end_->setText(q(form_.TextEnd));
    end_->setEnabled(form_.end_enabled);
    end_label_->setEnabled(form_.end_enabled);
    end_at_begin_->setChecked(form_.CheckEndAtBegin);
    end_at_begin_->setEnabled(form_.end_box_enabled);
    quiet_->setText(q(form_.TextQuiet));
    up_->setChecked(form_.OptionUp);
    down_->setChecked(form_.OptionDown);
    tab_to_selected({up_, down_});
    // Compares the number of entries, not their texts. The first call finds an empty list and
    // fills it; later calls leave it alone while the count stays the same.
    if (control_->count() != static_cast<int>(form_.ComboControl.size())) {
        control_->clear();
        for (const std::string& entry : form_.ComboControl) control_->addItem(q(entry));
    }
    // Comes after the filling, since clear() drops the selection and the first addItem() selects
    // entry 0.
    control_->setCurrentIndex(form_.combo_selection);
}

// Copies what the operator can change and nothing else: the enabled flags and the list's entries
// stay the form's own. Texts are passed on unparsed. With no entry selected, combo_selection
// becomes -1.
void SweepDialog::take_form()
{
    form_.TextReady = ready_->text().toStdString();
    form_.TextBegin = begin_->text().toStdString();
    form_.TextLow = low_->text().toStdString();
    form_.TextHigh = high_->text().toStdString();
    form_.TextRate = rate_->text().toStdString();
    form_.TextTimes = times_->text().toStdString();
    form_.CheckEndless = endless_->isChecked();
    form_.TextEnd = end_->text().toStdString();
    form_.CheckEndAtBegin = end_at_begin_->isChecked();
    form_.TextQuiet = quiet_->text().toStdString();
    form_.OptionUp = up_->isChecked();
    form_.OptionDown = down_->isChecked();
    form_.combo_selection = control_->currentIndex();
}

// A new handler should be called through this as well. Called directly, it would work on the
// values of the last copy, and its changes to the form would not reach the widgets.
template <typename Action>
void SweepDialog::act(Action action)
{
    take_form();
    action();
    show_form();
}

// Reached from the cancel button and the window's close box. The form gets the current widget
// values before cancel(), and the dialog then closes without asking is_open.
void SweepDialog::reject()
{
    take_form();
    form_.cancel(window_);
    QDialog::reject();
}

void SweepDialog::keyPressEvent(QKeyEvent* event)
{
    // ｷｬﾝｾﾙ is not this dialog's cancel button: Esc leaves it open.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Returning here skips QDialog's handler, which would answer Esc with reject().
        event->accept();
        return;
    }
    // Other keys keep their usual meaning in a dialog, such as Enter pressing the default button.
    QDialog::keyPressEvent(event);
}

}  // namespace kurvo::shell
