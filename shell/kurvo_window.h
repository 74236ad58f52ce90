#pragma once

#include <map>
#include <memory>

#include <QMainWindow>
#include <QTimer>

#include "app/local_socket_link.h"
#include "shell/help_window.h"
#include "shell/window_services.h"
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
// measurement logic and implements the window's controls for it (in
// window_controls.cpp); its services are WindowServices. It decides nothing.
class KurvoWindow final : public QMainWindow, public Controls {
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
    HelpWindow* help_window() const { return services_.help_window(); }
    void show_help(int context) { services_.show_help(context); }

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

    // The session ends or the program is told to stop: the window closes
    // without a question (the sweep stopped, the settings written, an
    // unsaved measurement's journal kept), and nothing of it runs after.
    void close_on_signal();


protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Design heights in twips.
    static constexpr int kToolBarHeight = 615;
    static constexpr int kStatusBarHeight = 375;

    void build_menus();
    void build_toolbar();
    void build_plot_controls();
    void lay_out_fixed_panels();
    void apply_item_state(Control item);
    void run(Control source);
    void repaint_now();

    LocalSocketLink trigger_link_;
    WindowServices services_;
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
    QTimer int_timer_;
    bool repaint_pending_ = false;
    bool started_ = false;
    bool shut_down_ = false;
};

}  // namespace kurvo::shell
