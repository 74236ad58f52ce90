/*
 * Carries out the logic's requests as Qt dialogs, cursor changes and queued calls, and returns the
 * operator's choices as plain values. The file requests share one helper and differ in mode, file
 * types and title; each settings form is wrapped in a widget dialog that lives on the stack until
 * it closes. set_logic has to come before a settings dialog or help is shown, since both go
 * through logic_. A dialog's exec() runs a nested event loop, so timers and posted tasks go on
 * while it is open.
 */
#include "shell/window_services.h"

#include <map>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "app/help_topics.h"
#include "shell/channel_dialog.h"
#include "shell/comment_dialog.h"
#include "shell/recording_dialog.h"
#include "shell/series_dialog.h"
#include "shell/sweep_dialog.h"
#include "widgets/file_dialog.h"
#include "widgets/qt_text.h"

namespace kurvo::shell {
namespace {

// What a file dialog offers: data files or method files.
struct FileTypes {
    QStringList filters;
    // Added by Qt to a name typed without a suffix: saving data as run1 gives run1.ESV.
    QString default_suffix;
};

const FileTypes kDataFiles{{"ESV形式(*.esv)", "CSV形式(*.csv)", "ﾃｷｽﾄ形式(*.txt)", "全ての形式(*.*)"},
                           "ESV"};
const FileTypes kMethodFiles{{"測定条件ファイル(*.ini)", "全ての形式(*.*)"}, "ini"};

std::vector<FileChoice> run_file_dialog(QWidget* parent, QFileDialog::AcceptMode mode,
                                        QFileDialog::FileMode files, const FileTypes& types,
                                        const QString& title, const std::string& folder,
                                        const std::string& initial_name)
{
    FileDialog dialog(parent);
    // The dialog returns an existing file's path without asking about overwriting, so that
    // question is left to the caller.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(files);
    dialog.setWindowTitle(title);
    dialog.setNameFilters(types.filters);
    dialog.setDefaultSuffix(types.default_suffix);
    if (!folder.empty()) dialog.setDirectory(q(folder));
    if (!initial_name.empty()) dialog.selectFile(q(initial_name));
    std::vector<FileChoice> chosen;
    // Cancelling gives an empty list, which first_of turns into nullopt.
    if (dialog.exec() != QDialog::Accepted) return chosen;
    for (const QString& path : dialog.selectedFiles())
        chosen.push_back({path.toStdString(), QFileInfo(path).fileName().toStdString()});
    return chosen;
}

std::optional<FileChoice> first_of(std::vector<FileChoice> chosen)
{
    if (chosen.empty()) return std::nullopt;
    return chosen.front();
}

// A settings dialog blocks only the main window, so that a help window
// opened from it can be read, scrolled and closed while it stays open.
void run_modal(QDialog& dialog)
{
    // Has to be set before exec(), which makes a dialog without a modality block the whole
    // application.
    dialog.setWindowModality(Qt::WindowModal);
    dialog.exec();
}

}  // namespace

WindowServices::WindowServices(QWidget& window, std::function<bool()> running)
    : window_(window), running_(std::move(running))
{
}

WindowServices::~WindowServices() = default;

Answer WindowServices::message_box(const std::string& text, const std::string& title,
                                Buttons buttons, Icon icon)
{
    QMessageBox box(icon == Icon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                    q(title), q(text), QMessageBox::NoButton, &window_);
    // clickedButton() tells only which button was pressed, so each one is filed with the answer it
    // stands for.
    std::map<QAbstractButton*, Answer> answers;
    auto add = [&](const char* caption, QMessageBox::ButtonRole role, Answer answer) {
        answers[box.addButton(QString::fromUtf8(caption), role)] = answer;
    };
    switch (buttons) {
    case Buttons::Ok:
        add("OK", QMessageBox::AcceptRole, Answer::Ok);
        break;
    case Buttons::YesNo:
        add("はい(&Y)", QMessageBox::YesRole, Answer::Yes);
        add("いいえ(&N)", QMessageBox::NoRole, Answer::No);
        break;
    case Buttons::YesNoCancel:
        add("はい(&Y)", QMessageBox::YesRole, Answer::Yes);
        add("いいえ(&N)", QMessageBox::NoRole, Answer::No);
        add("キャンセル", QMessageBox::RejectRole, Answer::Cancel);
        break;
    }
    box.exec();
    auto it = answers.find(box.clickedButton());
    if (it != answers.end()) return it->second;
    // If the box closed without one of these buttons, the answer is the one that declines: No or,
    // where offered, Cancel. A box with only OK counts as acknowledged.
    return buttons == Buttons::Ok ? Answer::Ok : buttons == Buttons::YesNo ? Answer::No
                                                                           : Answer::Cancel;
}

std::optional<FileChoice> WindowServices::show_open(const std::string& folder,
                                                 const std::string& initial_name)
{
    return first_of(run_file_dialog(&window_, QFileDialog::AcceptOpen, QFileDialog::ExistingFile,
                                    kDataFiles, "開く", folder, initial_name));
}

std::vector<FileChoice> WindowServices::show_open_many(const std::string& folder)
{
    return run_file_dialog(&window_, QFileDialog::AcceptOpen, QFileDialog::ExistingFiles,
                           kDataFiles, "重ね描き", folder, "");
}

std::optional<FileChoice> WindowServices::show_save_as(const std::string& folder,
                                                    const std::string& initial_name)
{
    // AnyFile lets the operator name a file that does not exist yet; the open dialogs accept
    // existing ones only.
    return first_of(run_file_dialog(&window_, QFileDialog::AcceptSave, QFileDialog::AnyFile,
                                    kDataFiles, "名前を付けて保存", folder, initial_name));
}

std::optional<FileChoice> WindowServices::show_open_method(const std::string& folder,
                                                        const std::string& initial_name)
{
    return first_of(run_file_dialog(&window_, QFileDialog::AcceptOpen, QFileDialog::ExistingFile,
                                    kMethodFiles, "測定条件の読み込み", folder, initial_name));
}

std::optional<FileChoice> WindowServices::show_save_method(const std::string& folder,
                                                        const std::string& initial_name)
{
    return first_of(run_file_dialog(&window_, QFileDialog::AcceptSave, QFileDialog::AnyFile,
                                    kMethodFiles, "測定条件の保存", folder, initial_name));
}

void WindowServices::set_text(const std::string& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(q(text));
}

void WindowServices::set_busy(bool busy)
{
    if (busy) {
        // Qt stacks override cursors, so every true needs its own false: after two trues and one
        // false the wait cursor is still up. The count keeps a surplus false from removing a
        // cursor that was set elsewhere.
        ++busy_depth_;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (busy_depth_ > 0) {
        --busy_depth_;
        QGuiApplication::restoreOverrideCursor();
    }
}

// Handlers, timers and posted tasks can run inside this call, so the caller's state may have
// changed when it returns.
void WindowServices::process_events() { QCoreApplication::processEvents(); }

void WindowServices::post(std::function<void()> task)
{
    // Queued even on the window's own thread, so the task never runs inside post(). running_ is
    // asked when the task's turn comes, not when it is posted; a task still waiting when running
    // ends is dropped. The lambda holds this, so the object must outlive the queued calls.
    QMetaObject::invokeMethod(
        &window_, [this, task = std::move(task)] {
            if (running_()) task();
        },
        Qt::QueuedConnection);
}

void WindowServices::show_modal(Sweep& dialog)
{
    SweepDialog widgets(dialog, *logic_, &window_);
    run_modal(widgets);
}

void WindowServices::show_modal(FormKurvoDlg& dialog)
{
    RecordingDialog widgets(dialog, *logic_, &window_);
    run_modal(widgets);
}

void WindowServices::show_modal(FormXYChannel& dialog)
{
    ChannelDialog widgets(dialog, *logic_, &window_);
    run_modal(widgets);
}

void WindowServices::show_modal(CommentDlg& dialog)
{
    CommentDialog widgets(dialog, *logic_, &window_);
    run_modal(widgets);
}

void WindowServices::show_modal(SeriesDialog& dialog)
{
    SeriesDialogWidgets widgets(dialog, *logic_, &window_);
    run_modal(widgets);
}

void WindowServices::show_help(int context)
{
    const HelpTopic topic = find_help_topic(logic_->document.help_file, context);
    // An unknown topic, or missing help, ends in a message and leaves any open help window as it
    // was.
    if (!topic.found) {
        message_box(topic.message, logic_->document.app_title, Buttons::Ok, Icon::Exclamation);
        return;
    }
    // Made at the first request and reused after that. It has no parent, so a window-modal
    // settings dialog does not block it.
    if (!help_window_) help_window_ = std::make_unique<HelpWindow>();
    help_window_->open_topic(q(topic.file), q(topic.anchor));
}

}  // namespace kurvo::shell
