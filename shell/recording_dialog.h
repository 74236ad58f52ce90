#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace kurvo {
struct MainWindow;
class FormKurvoDlg;
}  // namespace kurvo

namespace kurvo::shell {

// The widgets of the recording method dialog. They show the form, copy
// what the operator set back into it before each action, report the action
// to the logic and close when the logic has closed the form. Esc cancels;
// F1 is its help button.
class RecordingDialog final : public QDialog {
    Q_OBJECT
public:
    RecordingDialog(FormKurvoDlg& form, MainWindow& window, QWidget* parent);

    void reject() override;  // Esc, the close box and ｷｬﾝｾﾙ

private:
    QLabel* label(const char* name, const char* caption, int top, int width, int height);
    QLineEdit* text_box(const char* name, int top);
    void show_form();
    void take_form();
    template <typename Action>
    void act(Action action);

    FormKurvoDlg& form_;
    MainWindow& window_;
    QRadioButton* on_time_ = nullptr;
    QRadioButton* on_data_ = nullptr;
    QRadioButton* on_step_ = nullptr;
    QLabel* on_time_label_ = nullptr;
    QLabel* x_label_ = nullptr;
    QLabel* y_label_ = nullptr;
    QLabel* step_label_ = nullptr;
    QLabel* step_needs_board_ = nullptr;
    QLineEdit* interval_ = nullptr;
    QLineEdit* x_delta_ = nullptr;
    QLineEdit* y_delta_ = nullptr;
    QLineEdit* step_ = nullptr;
    QCheckBox* ext_channel_ = nullptr;
};

}  // namespace kurvo::shell
