#pragma once

#include <map>
#include <memory>

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include "app/local_socket_link.h"
#include "shell/help_window.h"
#include "state/main_window.h"
#include "state/window_ports.h"

class QAbstractButton;
class QAction;
class QLabel;
class QMenu;
class QScrollBar;

namespace kurvo::shell {

class ChartArea;
class PlotCanvas;
class MarkerLabel;

// The Qt main window. It lays out the controls, forwards every event to the
// measurement logic and implements the window ports; it decides nothing.
class KurvoWindow final : public QMainWindow,
                          public Controls,
                          public MessageBoxes,
                          public FileDialogs,
                          public Clipboard,
                          public BusyPointer,
                          public EventPump,
                          public SettingsDialogs,
                          public HelpViewer {
    Q_OBJECT
public:
    KurvoWindow(AnalogDriver& driver, Settings& settings, const Clock& clock,
                std::filesystem::path program_directory);
    ~KurvoWindow() override;

    MainWindow& logic() { return *logic_; }
    QAction* action(Control item) const;
    QAbstractButton* button(Control control) const;
    QWidget* widget(Control control) const;
    PlotCanvas* canvas() const { return canvas_; }
    // The help window once help has been asked for, else null.
    HelpWindow* help_window() const { return help_window_; }

    // Controls
    void set_enabled(Control control, bool enabled) override;
    void set_visible(Control control, bool visible) override;
    void set_caption(Control control, const std::string& caption) override;
    void set_value(Control control, int value) override;
    int value(Control control) const override;
    void set_range(Control control, int minimum, int maximum, int small_change,
                   int large_change) override;
    void move(Control control, Rect place) override;
    Size size(Control control) const override;
    void refresh(Control control) override;
    Size client_size() const override;
    std::string window_caption() const override;
    void set_window_caption(const std::string& caption) override;
    void request_repaint() override;
    void close_window() override;

    // MessageBoxes
    Answer message_box(const std::string& text, const std::string& title, Buttons buttons,
                       Icon icon) override;
    // FileDialogs
    std::optional<FileChoice> show_open(const std::string& folder,
                                        const std::string& initial_name) override;
    std::optional<FileChoice> show_save_as(const std::string& folder,
                                           const std::string& initial_name) override;
    // Clipboard, BusyPointer, EventPump
    void set_text(const std::string& text) override;
    void set_busy(bool busy) override;
    void process_events() override;
    void post(std::function<void()> task) override;
    // SettingsDialogs
    void show_modal(Sweep& dialog) override;
    void show_modal(FormKurvoDlg& dialog) override;
    void show_modal(FormXYChannel& dialog) override;
    void show_modal(CommentDlg& dialog) override;
    // HelpViewer
    void show_help(int context) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build_menus();
    void build_toolbar();
    void build_plot_controls();
    void lay_out_fixed_panels();
    void apply_item_state(Control item);
    void run(Control source);
    void repaint_now();

    LocalSocketLink trigger_link_;
    std::unique_ptr<MainWindow> logic_;
    PlotCanvas* canvas_ = nullptr;
    ChartArea* chart_ = nullptr;  // holds the markers
    QWidget* toolbar_ = nullptr;
    QLabel* status_bar_ = nullptr;
    QScrollBar* hscroll_ = nullptr;
    QScrollBar* vscroll_ = nullptr;
    std::map<Control, QMenu*> menus_;
    std::map<Control, QAction*> actions_;
    std::map<Control, bool> item_enabled_;  // an item's own state, apart from its menu's
    std::map<Control, Control> item_menu_;  // the menu an item sits in
    std::map<Control, QWidget*> widgets_;
    QPointer<HelpWindow> help_window_;
    QTimer int_timer_;
    bool repaint_pending_ = false;
    bool started_ = false;
    bool shut_down_ = false;
    int busy_depth_ = 0;
};

}  // namespace kurvo::shell
