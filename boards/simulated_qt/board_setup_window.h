#pragma once

#include <functional>
#include <vector>

#include <QDialog>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kurvo {
class BoardSetupDialog;
}

namespace kurvo::shell {

// The simulated board's setup dialog: shows the form of a BoardSetupDialog,
// hands each action to it and closes when it says so. ﾍﾙﾌﾟ and F1 run help.
// The cell's values stand in a column of their own beside the converter and
// the driver, so that the dialog fits a 1024 x 768 screen.
class BoardSetupWindow final : public QDialog {
    Q_OBJECT
public:
    BoardSetupWindow(BoardSetupDialog& dialog, QWidget* owner, std::function<void()> help);

    QComboBox* resolution() const { return resolution_; }
    QComboBox* range() const { return range_; }
    QLineEdit* tick() const { return tick_; }
    QLineEdit* noise() const { return noise_; }
    QComboBox* cell() const { return cell_; }
    const std::vector<QLineEdit*>& parameters() const { return parameters_; }
    QLineEdit* library() const { return library_; }
    QPushButton* browse() const { return browse_; }

    void done(int result) override;

private:
    void show_cell_parameters();
    void copy_entries_to_form();
    void press_browse();
    void press_ok();

    BoardSetupDialog& dialog_;
    QComboBox* resolution_;
    QComboBox* range_;
    QLineEdit* tick_;
    QLineEdit* noise_;
    QComboBox* cell_;
    QFormLayout* cell_rows_;
    std::vector<QLineEdit*> parameters_;
    QLineEdit* library_;
    QPushButton* browse_;
};

}  // namespace kurvo::shell
