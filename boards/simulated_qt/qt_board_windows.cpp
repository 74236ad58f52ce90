/*
 * Shows the simulated board's setup and about windows as Qt dialogs that block until closed, and
 * passes help requests to the callback given to set_help().
 */
#include "boards/simulated_qt/qt_board_windows.h"

#include <QMessageBox>
#include <QWidget>

#include "boards/simulated_qt/board_setup_window.h"

namespace kurvo::shell {
namespace {

// A zero handle, or one that matches no widget of this program, gives a window without an owner.
QWidget* owner_of(WindowHandle handle)
{
    return handle ? QWidget::find(reinterpret_cast<WId>(handle)) : nullptr;
}

}  // namespace

void QtBoardWindows::show_setup(BoardSetupDialog& dialog, WindowHandle owner)
{
    BoardSetupWindow window(dialog, owner_of(owner),
                            [this, owner] { show_help(kBoardHelpContext, owner); });
    // Modal to the main window only, so that its help can be read beside it.
    window.setWindowModality(Qt::WindowModal);
    window.exec();
}

void QtBoardWindows::show_about(const std::string& title, const std::string& text,
                                   WindowHandle owner)
{
    QMessageBox box(QMessageBox::Information, QString::fromStdString(title),
                    QString::fromStdString(text), QMessageBox::NoButton, owner_of(owner));
    box.addButton("OK", QMessageBox::AcceptRole);
    box.exec();
}

void QtBoardWindows::show_help(int context, WindowHandle)
{
    // Until set_help() is called the request is dropped; calling an empty std::function would
    // throw.
    if (help_) help_(context);
}

}  // namespace kurvo::shell
