#pragma once

#include <functional>
#include <initializer_list>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

namespace kurvo::shell {

// What the settings dialogs laid out in twips share: the frame, named
// controls at their design places, the tab order and F1.

// A fixed frame of the design's size at the design's place. The size is
// the client area's, so that no window manager's frame can cut the lowest row.
void place_frame(QDialog& dialog, int left, int top, int width, int height);

// Names a control and puts it at its place in twips, measured at the
// dialog's resolution.
void place(QDialog& dialog, QWidget* control, const char* name, int left, int top, int width,
           int height);

QLabel* place_label(QDialog& dialog, const char* name, const char* caption, int left, int top,
                    int width, int height);
QPushButton* place_button(QDialog& dialog, const char* name, const char* caption, int left,
                          int top, int width, int height);

constexpr int kDialogButtonWidth = 1095;
constexpr int kDialogButtonHeight = 495;

// The OK, Cancel and Help buttons of a settings dialog: one column of
// buttons of the design's height at left (twips), each at its own top; OK is
// the default button, and Help and F1 run help.
struct DialogButtonColumn {
    int left;
    int ok_top;
    int cancel_top;
    int help_top;
    int width = kDialogButtonWidth;
    const char* ok_name = "CommandOK";
    const char* ok_caption = "OK";
    const char* cancel_name = "CommandCancel";
    const char* help_name = "CommandHelp";
};
struct DialogButtons {
    QPushButton* ok;
    QPushButton* cancel;
    QPushButton* help;
};
DialogButtons place_dialog_buttons(QDialog& dialog, const DialogButtonColumn& column,
                                   const std::function<void()>& help);

// Tab walks the controls in this order.
void set_tab_order(std::initializer_list<QWidget*> order);

// F1 anywhere in the dialog.
void on_f1(QDialog& dialog, std::function<void()> run);

}  // namespace kurvo::shell
