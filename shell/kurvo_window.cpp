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

// Design heights in twips.
constexpr int kToolBarHeight = 615;
constexpr int kStatusBarHeight = 375;
constexpr int kInitialClientWidth = 960;
constexpr int kInitialClientHeight = 720;

QString q(const std::string& text) { return QString::fromStdString(text); }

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
    : trigger_link_(clock)
{
    setWindowTitle("KURVO");
    setWindowIcon(application_icon());
    canvas_ = new PlotCanvas(this);
    QPalette red_foreground = canvas_->palette();
    red_foreground.setColor(QPalette::WindowText, QColor(255, 0, 0));
    canvas_->setPalette(red_foreground);
    setCentralWidget(canvas_);
    build_menus();
    build_toolbar();
    build_plot_controls();
    auto* f1 = new F1Keys(
        this, [this] { press_f1_in_main_window(*logic_); },
        [this](Control menu) { press_f1_in_menu(*logic_, menu); });
    for (const auto& [id, menu] : menus_) f1->watch(menu, id);
    auto* refuser = new DropRefuser(this);
    for (Control other : {Control::ToolBar, Control::Panel3DStatusBar, Control::HScrollBar,
                          Control::VScrollBar, Control::PanelSweepPad})
        refuser->guard(widget(other));

    logic_ = std::make_unique<MainWindow>(
        driver, settings, clock,
        WindowPorts{*this, *this, *this, *this, *this, *this, *canvas_, *this, *this,
                    trigger_link_},
        reinterpret_cast<WindowHandle>(winId()));
    logic_->program_directory = std::move(program_directory);

    connect(&int_timer_, &QTimer::timeout, this, [this] {
        if (!shut_down_) acquisition_tick(*logic_);
    });
    canvas_->on_resized = [this] {
        lay_out_fixed_panels();
        if (started_) relayout_view(*logic_);
    };
    canvas_->on_marker_dropped = [this](Control marker, double x) {
        if (!logic_->saving) drop_marker_on_plot(*logic_, marker, x);
    };

    startup(*logic_);
    started_ = true;
    resize(kInitialClientWidth, kInitialClientHeight + menuBar()->sizeHint().height());
}

KurvoWindow::~KurvoWindow()
{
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
        {Control::ClearButton, 1320, "新規作成"},
        {Control::OptionButton, 1680, "掃引の開始/停止"},
        {Control::HorzExpandButton, 2160, "水平方向の拡大"},
        {Control::HorzShrinkButton, 2520, "水平方向の縮小"},
        {Control::VertExpandButton, 2880, "垂直方向の拡大"},
        {Control::VertShrinkButton, 3240, "垂直方向の縮小"},
        {Control::HomeButton, 3600, "元の位置に戻す"},
    };
    for (const ToolButtonPlace& place : places) {
        auto* b = new QToolButton(toolbar_);
        b->setGeometry(twips_rect(*this, place.left, 120, 360, 360));
        b->setIcon(QIcon(button_glyph(place.id)));
        b->setIconSize(b->size() - QSize(4, 4));
        b->setToolTip(QString::fromUtf8(place.tip));
        b->setAutoRaise(false);
        const Control id = place.id;
        connect(b, &QToolButton::clicked, this, [this, id] { run(id); });
        widgets_[id] = b;
    }

    const std::tuple<Control, const char*, int> readouts[] = {
        {Control::XText, "X", 4200}, {Control::YText, "Y", 5400},
        {Control::StatusText, "ﾒﾓﾘ", 6600}};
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
    status_bar_->setGeometry(0, std::max(0, h - status), w, status);
}

void KurvoWindow::run(Control source) { run_command(*logic_, source); }

void KurvoWindow::repaint_now()
{
    repaint_pending_ = false;
    if (!shut_down_) repaint_view(*logic_);
}

QAction* KurvoWindow::action(Control item) const
{
    auto it = actions_.find(item);
    if (it != actions_.end()) return it->second;
    auto menu = menus_.find(item);
    return menu != menus_.end() ? menu->second->menuAction() : nullptr;
}

QAbstractButton* KurvoWindow::button(Control control) const
{
    return qobject_cast<QAbstractButton*>(widget(control));
}

QWidget* KurvoWindow::widget(Control control) const
{
    auto it = widgets_.find(control);
    return it != widgets_.end() ? it->second : nullptr;
}

void KurvoWindow::set_enabled(Control control, bool enabled)
{
    if (control == Control::IntTimer) {
        if (enabled && !int_timer_.isActive()) int_timer_.start(kTimerIntervalMs);
        if (!enabled) int_timer_.stop();
        return;
    }
    if (auto menu = menus_.find(control); menu != menus_.end()) {
        // A disabled menu takes its items' shortcuts with it (Ctrl+C during a run).
        menu->second->menuAction()->setEnabled(enabled);
        for (const auto& [id, owner] : item_menu_)
            if (owner == control) apply_item_state(id);
        return;
    }
    if (actions_.count(control)) {
        item_enabled_[control] = enabled;
        apply_item_state(control);
        return;
    }
    if (QWidget* w = widget(control)) w->setEnabled(enabled);
}

void KurvoWindow::apply_item_state(Control item)
{
    const bool menu_enabled = menus_.at(item_menu_.at(item))->menuAction()->isEnabled();
    actions_.at(item)->setEnabled(item_enabled_.at(item) && menu_enabled);
}

void KurvoWindow::set_visible(Control control, bool visible)
{
    if (QWidget* w = widget(control)) w->setVisible(visible);
}

void KurvoWindow::set_caption(Control control, const std::string& caption)
{
    if (auto* label = qobject_cast<QLabel*>(widget(control))) label->setText(q(caption));
    else if (QAction* a = action(control)) a->setText(q(caption));
}

void KurvoWindow::set_value(Control control, int value)
{
    if (auto* bar = qobject_cast<QScrollBar*>(widget(control))) bar->setValue(value);
    else if (auto* option = qobject_cast<QRadioButton*>(widget(control)))
        option->setChecked(value != 0);
}

int KurvoWindow::value(Control control) const
{
    if (auto* bar = qobject_cast<QScrollBar*>(widget(control))) return bar->value();
    if (auto* option = qobject_cast<QRadioButton*>(widget(control)))
        return option->isChecked() ? -1 : 0;
    return 0;
}

void KurvoWindow::set_range(Control control, int minimum, int maximum, int small_change,
                            int large_change)
{
    if (auto* bar = qobject_cast<QScrollBar*>(widget(control))) {
        bar->setRange(minimum, maximum);
        bar->setSingleStep(small_change);
        bar->setPageStep(large_change);
    }
}

void KurvoWindow::move(Control control, Rect place)
{
    QWidget* w = widget(control);
    if (!w) return;
    const QRect rect(place.left, place.top, std::max(0, place.width), std::max(0, place.height));
    if (w->parentWidget() == chart_) chart_->place(w, rect);
    else w->setGeometry(rect);
}

Size KurvoWindow::size(Control control) const
{
    if (control == Control::ToolBar)
        return {canvas_->width(), twips_to_pixels(kToolBarHeight, logicalDpiY())};
    if (control == Control::Panel3DStatusBar)
        return {canvas_->width(), twips_to_pixels(kStatusBarHeight, logicalDpiY())};
    const QWidget* w = widget(control);
    return w ? Size{w->width(), w->height()} : Size{};
}

void KurvoWindow::refresh(Control control)
{
    if (QWidget* w = widget(control)) w->repaint();
}

Size KurvoWindow::client_size() const { return {canvas_->width(), canvas_->height()}; }

std::string KurvoWindow::window_caption() const { return windowTitle().toStdString(); }

void KurvoWindow::set_window_caption(const std::string& caption) { setWindowTitle(q(caption)); }

void KurvoWindow::request_repaint()
{
    if (repaint_pending_) return;
    repaint_pending_ = true;
    QTimer::singleShot(0, this, [this] { repaint_now(); });
}

void KurvoWindow::close_window() { close(); }

Answer KurvoWindow::message_box(const std::string& text, const std::string& title,
                                Buttons buttons, Icon icon)
{
    QMessageBox box(icon == Icon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                    q(title), q(text), QMessageBox::NoButton, this);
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
    return buttons == Buttons::Ok ? Answer::Ok : buttons == Buttons::YesNo ? Answer::No
                                                                           : Answer::Cancel;
}

namespace {

std::optional<FileChoice> run_file_dialog(QWidget* parent, QFileDialog::AcceptMode mode,
                                          const std::string& folder,
                                          const std::string& initial_name)
{
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setWindowTitle(mode == QFileDialog::AcceptOpen ? "開く" : "名前を付けて保存");
    dialog.setNameFilters({"ESV形式(*.esv)", "CSV形式(*.csv)", "ﾃｷｽﾄ形式(*.txt)",
                           "全ての形式(*.*)"});
    dialog.setDefaultSuffix("ESV");
    if (!folder.empty()) dialog.setDirectory(q(folder));
    if (!initial_name.empty()) dialog.selectFile(q(initial_name));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().first();
    return FileChoice{path.toStdString(), QFileInfo(path).fileName().toStdString()};
}

}  // namespace

std::optional<FileChoice> KurvoWindow::show_open(const std::string& folder,
                                                 const std::string& initial_name)
{
    return run_file_dialog(this, QFileDialog::AcceptOpen, folder, initial_name);
}

std::optional<FileChoice> KurvoWindow::show_save_as(const std::string& folder,
                                                    const std::string& initial_name)
{
    return run_file_dialog(this, QFileDialog::AcceptSave, folder, initial_name);
}

void KurvoWindow::set_text(const std::string& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(q(text));
}

void KurvoWindow::set_busy(bool busy)
{
    if (busy) {
        ++busy_depth_;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (busy_depth_ > 0) {
        --busy_depth_;
        QGuiApplication::restoreOverrideCursor();
    }
}

void KurvoWindow::process_events() { QCoreApplication::processEvents(); }

void KurvoWindow::post(std::function<void()> task)
{
    QMetaObject::invokeMethod(
        this, [this, task = std::move(task)] {
            if (!shut_down_) task();
        },
        Qt::QueuedConnection);
}

void KurvoWindow::show_modal(Sweep& dialog)
{
    SweepDialog widgets(dialog, *logic_, this);
    widgets.exec();
}

void KurvoWindow::show_modal(FormKurvoDlg& dialog)
{
    RecordingDialog widgets(dialog, *logic_, this);
    widgets.exec();
}

void KurvoWindow::show_modal(FormXYChannel& dialog)
{
    ChannelDialog widgets(dialog, *logic_, this);
    widgets.exec();
}

void KurvoWindow::show_modal(CommentDlg& dialog)
{
    CommentDialog widgets(dialog, *logic_, this);
    widgets.exec();
}

void KurvoWindow::show_help(int context)
{
    const HelpTopic topic = find_help_topic(logic_->document.help_file, context);
    if (!topic.found) {
        message_box(topic.message, logic_->document.app_title, Buttons::Ok, Icon::Exclamation);
        return;
    }
    // A modal dialog blocks every window but its own; help asked for from
    // a dialog belongs to that dialog, so that it can be read and scrolled.
    QWidget* owner = QApplication::activeModalWidget();
    if (owner == nullptr) owner = this;
    if (!help_window_) help_window_ = new HelpWindow(owner);
    if (help_window_->parentWidget() != owner)
        help_window_->setParent(owner, help_window_->windowFlags());
    help_window_->open_topic(q(topic.file), q(topic.anchor));
}


void KurvoWindow::closeEvent(QCloseEvent* event)
{
    if (shut_down_) {
        event->accept();
        return;
    }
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
