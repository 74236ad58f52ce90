/*
 * Builds the main window's widgets and connects them to the logic in MainWindow. Menu items and
 * tool buttons go through run() to run_command(); the timer, the scroll bars, resizes and marker
 * drops call the logic's functions directly. The logic reaches back through the ports given to it
 * in the constructor. Two flags bound its life: until started_ is set, resizes and scrolling do
 * not reach the logic, and once shut_down_ is set, timer ticks and repaints do nothing and the
 * logic is not shut down again.
 */
#include "shell/kurvo_window.h"

#include <algorithm>
#include <tuple>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>

#include "app/acquisition.h"
#include "app/commands.h"
#include "app/help_topics.h"
#include "app/plot_view.h"
#include "app/run_control.h"
#include "app/window_lifecycle.h"
#include "shell/channel_dialog.h"
#include "shell/chart_area.h"
#include "shell/comment_dialog.h"
#include "shell/drop_refuser.h"
#include "shell/f1_keys.h"
#include "shell/help_window.h"
#include "shell/marker_label.h"
#include "shell/menu_tree.h"
#include "shell/panel_label.h"
#include "shell/pictures.h"
#include "shell/plot_canvas.h"
#include "shell/recording_dialog.h"
#include "shell/sweep_dialog.h"
#include "shell/twips.h"

namespace kurvo::shell {
namespace {

constexpr int kInitialClientWidth = 960;
constexpr int kInitialClientHeight = 720;

// Panels and their captions keep black text; the red foreground is the
// client area's own (the trace's colour).
const QColor kPanelGrey(192, 192, 192);

struct ToolButtonPlace {
    Control id;
    int left;  // twips
    const char* tip;
};

}  // namespace

KurvoWindow::KurvoWindow(AnalogDriver& driver, Settings& settings, const Clock& clock,
                         std::filesystem::path program_directory)
    : services_(*this, [this] { return !shut_down_; })
{
    setWindowTitle("KURVO");
    setWindowIcon(application_icon());
    canvas_ = new PlotCanvas(this);
    QPalette red_foreground = canvas_->palette();
    red_foreground.setColor(QPalette::WindowText, QColor(255, 0, 0));
    canvas_->setPalette(red_foreground);
    setCentralWidget(canvas_);
    // The order counts: the chart that build_plot_controls() makes reads the toolbar's geometry at
    // once, and the loops further down need the menus and widgets registered here.
    build_menus();
    build_toolbar();
    build_plot_controls();
    auto* f1 = new F1Keys(
        this, [this] { press_f1_in_main_window(*logic_); },
        [this](Control menu, QAction* item) {
            // Looks the highlighted action up by its address. A null item, or an action that is
            // not in actions_, matches nothing and gets the menu's own help.
            for (const auto& [id, a] : actions_)
                if (a == item) return press_f1_on_menu_item(*logic_, menu, id);
            press_f1_in_menu(*logic_, menu);
        });
    for (const auto& [id, menu] : menus_) f1->watch(menu, id);
    auto* refuser = new DropRefuser(this);
    for (Control other : {Control::ToolBar, Control::Panel3DStatusBar, Control::HScrollBar,
                          Control::VScrollBar, Control::PanelSweepPad})
        refuser->guard(widget(other));

    // Made after the widgets, because the ports dereference canvas_ and winId() creates the native
    // window if there is none yet.
    logic_ = std::make_unique<MainWindow>(
        driver, settings, clock,
        WindowPorts{*this, services_, services_, services_, services_, services_, *canvas_,
                    services_, services_, trigger_link_},
        reinterpret_cast<WindowHandle>(winId()));
    logic_->program_directory = std::move(program_directory);
    // services_ was built before the logic and takes part in its ports, so the two are joined in
    // two steps. This has to come before startup(), which may call the services.
    services_.set_logic(*logic_);

    connect(&int_timer_, &QTimer::timeout, this, [this] {
        if (!shut_down_) acquisition_tick(*logic_);
    });
    canvas_->on_resized = [this] {
        lay_out_fixed_panels();
        if (started_) relayout_view(*logic_);
    };
    // A drop is ignored while the logic is saving; the marker callbacks in build_plot_controls()
    // keep the same rule.
    canvas_->on_marker_dropped = [this](Control marker, double x) {
        if (!logic_->saving) drop_marker_on_plot(*logic_, marker, x);
    };

    startup(*logic_);
    // Set before the resize, so that an on_resized call it causes also lays out the view.
    started_ = true;
    resize(kInitialClientWidth, kInitialClientHeight + menuBar()->sizeHint().height());
}

KurvoWindow::~KurvoWindow()
{
    // Covers a window destroyed without a close event. After a close, shut_down_ is set and the
    // logic is not shut down twice.
    if (started_ && !shut_down_) {
        int_timer_.stop();
        shut_down_ = true;
        shutdown(*logic_);
    }
}

void KurvoWindow::build_menus()
{
    QMenu* current = nullptr;
    Control current_id = Control::IDM_FILE;
    // Entries come in reading order: a menu entry opens a menu, and the entries after it go into
    // that one until the next. The first entry must be a menu, as current is null until then.
    for (const MenuEntry& entry : menu_tree()) {
        if (entry.is_menu) {
            current = menuBar()->addMenu(QString::fromUtf8(entry.caption));
            menus_[entry.id] = current;
            current_id = entry.id;
            continue;
        }
        if (!entry.caption) {
            current->addSeparator();
            continue;
        }
        QAction* a = current->addAction(QString::fromUtf8(entry.caption));
        a->setShortcut(entry.shortcut);
        a->setShortcutContext(Qt::WindowShortcut);
        const Control id = entry.id;
        connect(a, &QAction::triggered, this, [this, id] { run(id); });
        actions_[id] = a;
        item_enabled_[id] = true;
        item_menu_[id] = current_id;
    }
}

void KurvoWindow::build_toolbar()
{
    toolbar_ = new QWidget(canvas_);
    toolbar_->setObjectName("ToolBar");
    set_panel_colours(toolbar_, kPanelGrey);
    widgets_[Control::ToolBar] = toolbar_;

    const ToolButtonPlace places[] = {
        {Control::ReadyButton, 240, "待機"},
        {Control::ContinueButton, 600, "開始"},
        {Control::PauseButton, 960, "中断"},
        {Control::HoldButton, 1320, "保持 / 再開: 掃引をその電位で止め、止めたところから続けます"},
        {Control::ClearButton, 1680, "新規作成"},
        {Control::OptionButton, 2040, "掃引の開始/停止"},
        {Control::HorzExpandButton, 2520, "水平方向の拡大"},
        {Control::HorzShrinkButton, 2880, "水平方向の縮小"},
        {Control::VertExpandButton, 3240, "垂直方向の拡大"},
        {Control::VertShrinkButton, 3600, "垂直方向の縮小"},
        {Control::HomeButton, 3960, "元の位置に戻す"},
        {Control::FitButton, 4320, "全体表示"},
    };
    for (const ToolButtonPlace& place : places) {
        auto* b = new QToolButton(toolbar_);
        b->setGeometry(twips_rect(*this, place.left, 120, 360, 360));
        b->setIcon(QIcon(button_glyph(place.id)));
        // Leaves two pixels around the glyph: at 96 dpi 360 twips are 24 pixels, so the icon is 20
        // by 20. The button's geometry must be set first.
        b->setIconSize(b->size() - QSize(4, 4));
        b->setToolTip(QString::fromUtf8(place.tip));
        b->setAutoRaise(false);
        // Pressed in while the run is held; the logic sets it, a click only asks.
        b->setCheckable(place.id == Control::HoldButton);
        const Control id = place.id;
        // Qt has already toggled a checkable button when clicked arrives, so the handler toggles
        // it back. setChecked() does not emit clicked, so this cannot loop.
        connect(b, &QToolButton::clicked, this, [this, b, id] {
            // A click only asks: whether the button stays pressed in is the logic's.
            if (b->isCheckable()) b->setChecked(!b->isChecked());
            run(id);
        });
        widgets_[id] = b;
    }

    const std::tuple<Control, const char*, int> readouts[] = {
        {Control::XText, "X", 4920}, {Control::YText, "Y", 6120},
        {Control::StatusText, "ﾒﾓﾘ", 7320}};
    for (const auto& [id, caption, left] : readouts) {
        auto* label = panel_label(toolbar_, QString::fromUtf8(caption), Qt::black, Qt::red, 3);
        label->setGeometry(twips_rect(*this, left, 120, 1095, 390));
        widgets_[id] = label;
    }

    status_bar_ = panel_label(canvas_, QString(), kPanelGrey, Qt::black, 4);
    status_bar_->setObjectName("Panel3DStatusBar");
    widgets_[Control::Panel3DStatusBar] = status_bar_;
}

void KurvoWindow::build_plot_controls()
{
    hscroll_ = new QScrollBar(Qt::Horizontal, canvas_);
    vscroll_ = new QScrollBar(Qt::Vertical, canvas_);
    widgets_[Control::HScrollBar] = hscroll_;
    widgets_[Control::VScrollBar] = vscroll_;
    for (QScrollBar* bar : {hscroll_, vscroll_}) {
        // Opaque whatever the style, so that repainting the plot leaves them be.
        bar->setAutoFillBackground(true);
        // Also fires when the program changes a value. Before started_ is set, logic_ may still be
        // null.
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (started_) relayout_view(*logic_);
        });
    }

    auto* pad = new QWidget(canvas_);
    set_panel_colours(pad, kPanelGrey);
    pad->resize(twips_rect(*this, 0, 0, 1335, 1335).size());
    pad->hide();
    widgets_[Control::PanelSweepPad] = pad;
    auto* up = new QRadioButton("上昇", pad);
    up->setGeometry(twips_rect(*this, 240, 120, 735, 270));
    auto* down = new QRadioButton("下降", pad);
    down->setGeometry(twips_rect(*this, 240, 480, 855, 270));
    for (QRadioButton* indicator : {up, down}) {
        // The two show a state and are not operated: either can be on or off without the other,
        // and clicks pass through to the pad.
        indicator->setAutoExclusive(false);
        indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
        indicator->setFocusPolicy(Qt::NoFocus);
    }
    widgets_[Control::Option3DUp] = up;
    widgets_[Control::Option3DDown] = down;
    auto* times = panel_label(pad, "0", kPanelGrey, Qt::black, 3);
    times->setGeometry(twips_rect(*this, 240, 840, 855, 375));
    widgets_[Control::Panel3DTimes] = times;

    // Below the toolbar, the scroll bars, the status bar and the sweep pad.
    chart_ = new ChartArea(canvas_, toolbar_, hscroll_, vscroll_);
    for (Control id : {Control::ImageBegin, Control::ImageRest, Control::ImageLow,
                       Control::ImageHigh}) {
        auto* marker = new MarkerLabel(id, chart_);
        marker->on_marker_dropped = [this](Control target, Control dragged) {
            if (!logic_->saving) drop_marker_on_marker(*logic_, target, dragged);
        };
        marker->on_double_clicked = [this](Control m) {
            if (!logic_->saving) double_click_marker(*logic_, m);
        };
        widgets_[id] = marker;
    }
}

void KurvoWindow::lay_out_fixed_panels()
{
    const int w = canvas_->width();
    const int h = canvas_->height();
    const int toolbar = twips_to_pixels(kToolBarHeight, logicalDpiY());
    const int status = twips_to_pixels(kStatusBarHeight, logicalDpiY());
    toolbar_->setGeometry(0, 0, w, toolbar);
    // In a canvas lower than the bar, the bar starts at the top: a height of 20 and a bar of 30
    // give 0, not -10.
    status_bar_->setGeometry(0, std::max(0, h - status), w, status);
}

void KurvoWindow::run(Control source) { run_command(*logic_, source); }

void KurvoWindow::repaint_now()
{
    // Cleared before painting, so that a flag set again during the repaint stays set.
    repaint_pending_ = false;
    if (!shut_down_) repaint_view(*logic_);
}

void KurvoWindow::close_on_signal()
{
    if (!started_ || shut_down_) return;
    int_timer_.stop();
    // Set before the call, so that a timer tick or repaint that arrives during it does nothing,
    // and a later close event is accepted without a question.
    shut_down_ = true;
    close_without_asking(*logic_);
}

void KurvoWindow::closeEvent(QCloseEvent* event)
{
    if (shut_down_) {
        event->accept();
        return;
    }
    // The timer is left running during the query and stops only when the close goes ahead.
    if (!close_query(*logic_)) {
        event->ignore();
        return;
    }
    int_timer_.stop();
    shut_down_ = true;
    shutdown(*logic_);
    event->accept();
}

}  // namespace kurvo::shell
