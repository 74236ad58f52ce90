#pragma once

#include <functional>

#include <memory>

#include "shell/help_window.h"
#include "state/main_window.h"
#include "state/window_ports.h"

class QWidget;

namespace kurvo::shell {

// The main window's services to the logic, in Qt: message boxes, the file
// dialogs, the clipboard, the busy pointer, the event pump, the settings
// dialogs and the help viewer. Each shows what the logic asks for and
// hands back what the operator did; none decides anything.
class WindowServices final : public MessageBoxes,
                             public FileDialogs,
                             public Clipboard,
                             public BusyPointer,
                             public EventPump,
                             public SettingsDialogs,
                             public HelpViewer {
public:
    // Posted tasks run only while running() holds.
    WindowServices(QWidget& window, std::function<bool()> running);
    ~WindowServices() override;
    WindowServices(const WindowServices&) = delete;
    WindowServices& operator=(const WindowServices&) = delete;

    // The logic the settings dialogs and the help read; set once it exists.
    void set_logic(MainWindow& logic) { logic_ = &logic; }
    // The help window once help has been asked for, else null.
    HelpWindow* help_window() const { return help_window_.get(); }

    Answer message_box(const std::string& text, const std::string& title, Buttons buttons,
                       Icon icon) override;
    std::optional<FileChoice> show_open(const std::string& folder,
                                        const std::string& initial_name) override;
    std::optional<FileChoice> show_save_as(const std::string& folder,
                                           const std::string& initial_name) override;
    std::optional<FileChoice> show_open_method(const std::string& folder,
                                               const std::string& initial_name) override;
    std::optional<FileChoice> show_save_method(const std::string& folder,
                                               const std::string& initial_name) override;
    std::vector<FileChoice> show_open_many(const std::string& folder) override;
    void set_text(const std::string& text) override;
    void set_busy(bool busy) override;
    void process_events() override;
    void post(std::function<void()> task) override;
    void show_modal(Sweep& dialog) override;
    void show_modal(FormKurvoDlg& dialog) override;
    void show_modal(FormXYChannel& dialog) override;
    void show_modal(CommentDlg& dialog) override;
    void show_modal(SeriesDialog& dialog) override;
    void show_help(int context) override;

private:
    QWidget& window_;
    std::function<bool()> running_;
    MainWindow* logic_ = nullptr;
    std::unique_ptr<HelpWindow> help_window_;
    int busy_depth_ = 0;
};

}  // namespace kurvo::shell
