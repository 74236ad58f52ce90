#pragma once

#include <QDialog>

class QLineEdit;

namespace kurvo {
class SeriesDialog;
struct MainWindow;
}  // namespace kurvo

namespace kurvo::shell {

// The widgets of the series dialog "連続測定". They show the form, copy
// the three texts back into it before each action, report the action to the
// logic and close when the logic has closed the form. Esc cancels; F1 is
// its help button.
class SeriesDialogWidgets final : public QDialog {
    Q_OBJECT
public:
    SeriesDialogWidgets(SeriesDialog& form, MainWindow& window, QWidget* parent);

    void reject() override;  // Esc, the close box and ｷｬﾝｾﾙ

private:
    void show_form();
    void take_form();
    template <typename Action>
    void act(Action action);

    SeriesDialog& form_;
    MainWindow& window_;
    QLineEdit* rates_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QLineEdit* stem_ = nullptr;
};

}  // namespace kurvo::shell
