#pragma once

#include <string>

namespace kurvo {

struct MainWindow;

// What the annotation dialog shows: its six single-line text boxes.
struct CommentForm {
    std::string TextName;     // operator_name
    std::string TextSample;   // sample_name
    std::string TextComment;  // comment_text
    std::string TextCPU;      // driver INI, [System] CPU
    std::string TextInName;   // driver INI, [System] InName0
    std::string TextOutName;  // driver INI, [System] OutName0
};

// The annotation dialog's logic: one function per operator action.
class CommentDlg {
public:
    static constexpr int kHelpContext = 2000;

    CommentForm form;
    // Set when the operator chose to go back instead of storing: the field
    // to change first.
    std::string CommentForm::*field_to_change = nullptr;

    void open(MainWindow& window);
    // Stores and closes. When the operator name or the sample holds
    // characters that the data file cannot (they are saved as "?"), asks
    // first; No leaves the dialog open with field_to_change set.
    void ok(MainWindow& window);
    // OK's two steps: the question about characters the data file cannot
    // hold (false: the operator went back), and storing the texts.
    bool confirm(MainWindow& window);
    void store(MainWindow& window);
    void cancel(MainWindow& window);
    void help(MainWindow& window);

    bool closed() const { return closed_; }

private:
    bool closed_ = false;
};

// IDM_SETUPCOMMENT: the dialog, modally; afterwards, however it closed, the
// status bar shows the annotation summary.
void show_comment_dialog(MainWindow& window);

}  // namespace kurvo
