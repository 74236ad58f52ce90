/*
 * Turns design measurements in twips into widget geometry and wires up what the settings dialogs
 * share. place() does the conversion for the controls, and the label and button helpers create the
 * control as a child of the dialog, which then owns it, before calling it.
 */
#include "shell/dialog_frame.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include "shell/twips.h"

namespace kurvo::shell {

void place_frame(QDialog& dialog, int left, int top, int width, int height)
{
    // At 96 dpi a pixel is 15 twips, so a frame 8055 by 3405 becomes 537 by 227 pixels.
    const QRect frame = twips_rect(dialog, left, top, width, height);
    dialog.setFixedSize(frame.size());
    dialog.move(frame.topLeft());
}

void place(QDialog& dialog, QWidget* control, const char* name, int left, int top, int width,
           int height)
{
    control->setObjectName(name);
    control->setGeometry(twips_rect(dialog, left, top, width, height));
}

QLabel* place_label(QDialog& dialog, const char* name, const char* caption, int left, int top,
                    int width, int height)
{
    auto* label = new QLabel(QString::fromUtf8(caption), &dialog);
    place(dialog, label, name, left, top, width, height);
    return label;
}

QPushButton* place_button(QDialog& dialog, const char* name, const char* caption, int left,
                          int top, int width, int height)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), &dialog);
    place(dialog, button, name, left, top, width, height);
    return button;
}

DialogButtons place_dialog_buttons(QDialog& dialog, const DialogButtonColumn& column,
                                   const std::function<void()>& help)
{
    const auto button = [&](const char* name, const char* caption, int top) {
        return place_button(dialog, name, caption, column.left, top, column.width,
                            kDialogButtonHeight);
    };
    DialogButtons buttons{button(column.ok_name, column.ok_caption, column.ok_top),
                          button(column.cancel_name, "ｷｬﾝｾﾙ", column.cancel_top),
                          button(column.help_name, "ﾍﾙﾌﾟ", column.help_top)};
    buttons.ok->setDefault(true);
    // The connection and the shortcut each keep their own copy of help, so what it captures must
    // live as long as the dialog.
    QObject::connect(buttons.help, &QPushButton::clicked, &dialog, help);
    on_f1(dialog, help);
    return buttons;
}

void set_tab_order(std::initializer_list<QWidget*> order)
{
    QWidget* previous = nullptr;
    for (QWidget* w : order) {
        // Links neighbours pair by pair: a, b, c gives a to b, then b to c. The first control has
        // no predecessor and is only remembered.
        if (previous) QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

void on_f1(QDialog& dialog, std::function<void()> run)
{
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), &dialog);
    QObject::connect(f1, &QShortcut::activated, &dialog, std::move(run));
}

}  // namespace kurvo::shell
