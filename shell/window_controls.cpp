// The main window's controls as the logic sees them: each is found by its
// name in the window's maps and set or read there.
#include "shell/kurvo_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>

#include "shell/chart_area.h"
#include "shell/marker_label.h"
#include "shell/plot_canvas.h"
#include "shell/twips.h"
#include "widgets/qt_text.h"

namespace kurvo::shell {

// For a menu this is the action that carries its title, so set_caption can rename items and menus
// alike. Null when the control is neither.
QAction* KurvoWindow::action(Control item) const
{
    auto it = actions_.find(item);
    if (it != actions_.end()) return it->second;
    auto menu = menus_.find(item);
    return menu != menus_.end() ? menu->second->menuAction() : nullptr;
}

// Null for an unknown control as well as for a widget that is no button, since qobject_cast passes
// null through.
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
        // A running timer is left alone: start() would begin its 50 ms anew, and repeated enabling
        // could keep the tick from ever coming.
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
    // The item's own setting is remembered even while its menu is disabled, and takes effect when
    // the menu is enabled again.
    if (actions_.count(control)) {
        item_enabled_[control] = enabled;
        apply_item_state(control);
        return;
    }
    if (QWidget* w = widget(control)) w->setEnabled(enabled);
}

// An item works only if both it and its menu are enabled: with the item on and the menu off it is
// off, and enabling the menu brings it back. The item must be in item_menu_, actions_ and
// item_enabled_, and its menu in menus_, as at() throws otherwise.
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
    // A scroll bar clamps the value to its range, so a value outside the old range needs set_range
    // first.
    if (auto* bar = qobject_cast<QScrollBar*>(widget(control))) bar->setValue(value);
    else if (auto* option = qobject_cast<QRadioButton*>(widget(control)))
        option->setChecked(value != 0);
    else if (QAbstractButton* b = button(control); b && b->isCheckable())
        b->setChecked(value != 0);
    else if (auto* marker = qobject_cast<MarkerLabel*>(widget(control)))
        marker->set_light(value != 0);
}

// A checked button reads as -1 but a lit marker as 1, so callers should compare with 0. Either
// result can be handed back to set_value, which takes anything but 0 as on. A control that is
// unknown or holds no value reads as 0.
int KurvoWindow::value(Control control) const
{
    if (auto* bar = qobject_cast<QScrollBar*>(widget(control))) return bar->value();
    if (auto* marker = qobject_cast<MarkerLabel*>(widget(control))) return marker->light() ? 1 : 0;
    if (auto* option = qobject_cast<QRadioButton*>(widget(control)))
        return option->isChecked() ? -1 : 0;
    if (QAbstractButton* b = button(control); b && b->isCheckable())
        return b->isChecked() ? -1 : 0;
    return 0;
}

void KurvoWindow::set_range(Control control, int minimum, int maximum, int small_change,
                            int large_change)
{
    if (auto* bar = qobject_cast<QScrollBar*>(widget(control))) {
        // Narrowing the range also moves the bar's present value inside it.
        bar->setRange(minimum, maximum);
        bar->setSingleStep(small_change);
        bar->setPageStep(large_change);
    }
}

void KurvoWindow::move(Control control, Rect place)
{
    QWidget* w = widget(control);
    if (!w) return;
    // A layout computed for a very small window can give negative sizes; a width of -5 becomes 0.
    const QRect rect(place.left, place.top, std::max(0, place.width), std::max(0, place.height));
    // The chart's own children go through chart_->place, not setGeometry.
    if (w->parentWidget() == chart_) chart_->place(w, rect);
    else w->setGeometry(rect);
}

Size KurvoWindow::size(Control control) const
{
    // The two bars are measured from the canvas width and a design height in twips, not from a
    // widget; at 96 dpi 450 twips would give 30 pixels.
    if (control == Control::ToolBar)
        return {canvas_->width(), twips_to_pixels(kToolBarHeight, logicalDpiY())};
    if (control == Control::Panel3DStatusBar)
        return {canvas_->width(), twips_to_pixels(kStatusBarHeight, logicalDpiY())};
    const QWidget* w = widget(control);
    return w ? Size{w->width(), w->height()} : Size{};
}

void KurvoWindow::refresh(Control control)
{
    // repaint() paints at once, where update() would wait for the event loop, so the change shows
    // even during long work.
    if (QWidget* w = widget(control)) w->repaint();
}

Size KurvoWindow::client_size() const { return {canvas_->width(), canvas_->height()}; }

std::string KurvoWindow::window_caption() const { return windowTitle().toStdString(); }

void KurvoWindow::set_window_caption(const std::string& caption) { setWindowTitle(q(caption)); }

void KurvoWindow::request_repaint()
{
    // Requests made while one is pending are dropped, so many changes in one event cost a single
    // repaint. It runs when control is back in the event loop.
    if (repaint_pending_) return;
    repaint_pending_ = true;
    QTimer::singleShot(0, this, [this] { repaint_now(); });
}

void KurvoWindow::close_window() { close(); }

}  // namespace kurvo::shell
