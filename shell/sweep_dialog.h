#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kurvo {
struct MainWindow;
class Sweep;
}  // namespace kurvo

namespace kurvo::shell {

// The widgets of the sweep settings dialog. They show the form, copy what
// the operator typed back into it before each action, report the action to
// the logic and close when the logic has closed the form. Esc does not
// close this dialog; F1 is its help button.
class SweepDialog final : public QDialog {
    Q_OBJECT
public:
    SweepDialog(Sweep& form, MainWindow& window, QWidget* parent);

    void reject() override;  // the close box and ｷｬﾝｾﾙ

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* text_box(const char* name, int top);
    QLabel* label(const char* name, const char* caption, int left, int top, int width);
    void show_form();
    void take_form();
    // Takes the form, runs an action on it and shows the result.
    template <typename Action>
    void act(Action action);

    Sweep& form_;
    MainWindow& window_;
    QLineEdit* ready_ = nullptr;
    QLineEdit* begin_ = nullptr;
    QLineEdit* low_ = nullptr;
    QLineEdit* high_ = nullptr;
    QLineEdit* rate_ = nullptr;
    QLineEdit* times_ = nullptr;
    QLabel* times_label_ = nullptr;
    QCheckBox* endless_ = nullptr;
    QRadioButton* up_ = nullptr;
    QRadioButton* down_ = nullptr;
    QLineEdit* end_ = nullptr;
    QLabel* end_label_ = nullptr;
    QCheckBox* end_at_begin_ = nullptr;
    QLineEdit* quiet_ = nullptr;
    QComboBox* control_ = nullptr;
};

}  // namespace kurvo::shell
