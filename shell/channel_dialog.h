#pragma once

#include <array>

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace kurvo {
class FormXYChannel;
struct MainWindow;
}  // namespace kurvo

namespace kurvo::shell {

// The channel assignment dialog's widgets. It shows the logic's form,
// copies the lists' selections back into it before each action and closes
// when the logic has closed the dialog.
class ChannelDialog final : public QDialog {
public:
    ChannelDialog(FormXYChannel& logic, MainWindow& window, QWidget* parent);

protected:
    // Esc and the close box.
    void reject() override;

private:
    void act(void (FormXYChannel::*action)(MainWindow&));

    FormXYChannel& logic_;
    MainWindow& window_;
    std::array<QComboBox*, 5> lists_{};
    QLineEdit* current_range_ = nullptr;
};

}  // namespace kurvo::shell
