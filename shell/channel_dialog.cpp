/*
 * Builds the channel dialog's widgets from a table and moves values between them and the logic's
 * form. The constructor fills the lists and the range field from logic_.form; act() writes them
 * back, runs one method of the logic and closes the dialog if that method closed it. OK, Cancel,
 * Help, F1, Esc and the close box go through act(), so the form is up to date before the logic
 * reads it.
 */
#include "shell/channel_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/xych.h"
#include "shell/dialog_frame.h"

namespace kurvo::shell {
namespace {

// One channel's label and list. The member pointer names the form's list, so that the constructor
// reads and act() writes the same ChoiceList for a row.
struct Row {
    const char* label_name;
    const char* caption;
    int label_width;
    const char* list_name;
    ChoiceList XYChannelForm::*list;
    int top;
};

// In the order of the form's lists.
constexpr Row kRows[] = {
    {"Label1", "電位計測チャンネル(X):", 3255, "ComboAD0", &XYChannelForm::ComboAD0, 240},
    {"Label2", "電流計測チャンネル(Y):", 3255, "ComboAD1", &XYChannelForm::ComboAD1, 720},
    {"Label4", "随伴計測チャンネル1(Y1):", 3255, "ComboAD2", &XYChannelForm::ComboAD2, 1200},
    {"Label3", "随伴計測チャンネル2(Y2):", 3135, "ComboAD3", &XYChannelForm::ComboAD3, 1680},
    {"Label5", "掃印制御チャンネル", 3135, "ComboDA0", &XYChannelForm::ComboDA0, 2160},
};

}  // namespace

ChannelDialog::ChannelDialog(FormXYChannel& logic, MainWindow& window, QWidget* parent)
    : QDialog(parent), logic_(logic), window_(window)
{
    setObjectName("FormXYChannel");
    setWindowTitle("チャンネルの割り当て設定");
    place_frame(*this, 600, 2175, 8055, 3405);

    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const Row& row = kRows[i];
        QLabel* label = place_label(*this, row.label_name, row.caption, 240, row.top,
                                    row.label_width, i == 0 ? 375 : 255);
        // Text at the top, so that the first label, taller than the others,
        // lines up with them.
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto* list = new QComboBox(this);
        place(*this, list, row.list_name, 3600, row.top, 2415, 390);
        const ChoiceList& choices = logic_.form.*row.list;
        for (const std::string& entry : choices.entries) list->addItem(QString::fromStdString(entry));
        // Set after the entries, as adding the first one to an empty box selects it. An index of
        // -1 selects nothing and comes back as -1 in act().
        list->setCurrentIndex(choices.selected);
        lists_[i] = list;
    }

    // The current range, below the channels: the current channel's amperes
    // per volt, which the driver may tell.
    place_label(*this, "Label6", "電流レンジ (1 V あたり):", 240, 2640, 3255, 255)
        ->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    current_range_ = new QLineEdit(QString::fromStdString(logic_.form.TextCurrentRange), this);
    place(*this, current_range_, "TextCurrentRange", 3600, 2640, 2415, 390);
    // A range from the driver can be read but not typed over; act() still copies the text back,
    // unchanged.
    if (logic_.form.current_range_from_driver) {
        current_range_->setReadOnly(true);
        current_range_->setToolTip("ドライバから");
        auto* source = place_label(*this, "Label7", "ドライバから", 6120, 2640, 1335, 255);
        source->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    } else {
        current_range_->setPlaceholderText("例: 100 µA (不明: 空欄)");
    }

    const auto [ok, cancel, help] = place_dialog_buttons(
        *this, {6480, 240, 960, 2160}, [this] { act(&FormXYChannel::help); });
    connect(ok, &QPushButton::clicked, this, [this] { act(&FormXYChannel::ok); });
    connect(cancel, &QPushButton::clicked, this, [this] { act(&FormXYChannel::cancel); });

    // Labels take no focus; Y2's list comes before Y1's.
    set_tab_order({help, ok, cancel, lists_[0], lists_[1], lists_[3], lists_[2], lists_[4],
                   current_range_});
    help->setFocus();
}

void ChannelDialog::reject() { act(&FormXYChannel::cancel); }

void ChannelDialog::act(void (FormXYChannel::*action)(MainWindow&))
{
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        (logic_.form.*kRows[i].list).selected = lists_[i]->currentIndex();
    logic_.form.TextCurrentRange = current_range_->text().toStdString();
    (logic_.*action)(window_);
    // done() does not call reject(), so closing here does not run the cancel action a second time.
    // The result is Rejected after OK too, so it does not tell which button was pressed.
    if (logic_.closed()) done(QDialog::Rejected);
}

}  // namespace kurvo::shell
