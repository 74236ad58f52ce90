#pragma once

#include <array>

#include <QDialog>

class QLineEdit;

namespace kurvo {
class CommentDlg;
struct MainWindow;
}  // namespace kurvo

namespace kurvo::shell {

// The annotation dialog's widgets. It shows the logic's form, copies the
// six texts back into it before each action and closes when the logic has
// closed the dialog.
class CommentDialog final : public QDialog {
public:
    CommentDialog(CommentDlg& logic, MainWindow& window, QWidget* parent);

protected:
    // Esc and the close box.
    void reject() override;

private:
    void act(void (CommentDlg::*action)(MainWindow&));

    CommentDlg& logic_;
    MainWindow& window_;
    std::array<QLineEdit*, 6> texts_{};
};

}  // namespace kurvo::shell
