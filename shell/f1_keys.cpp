/*
 * Routes F1 to one of two callbacks: a window shortcut serves the main window, and an event filter
 * on each watched menu serves that menu while it is open.
 */
#include "shell/f1_keys.h"

#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>
#include <QTimer>

namespace kurvo::shell {

F1Keys::F1Keys(QWidget* main_window, std::function<void()> in_window,
               std::function<void(Control, QAction*)> in_menu)
    : QObject(main_window), in_menu_(std::move(in_menu))
{
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), main_window);
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, [run = std::move(in_window)] { run(); });
}

void F1Keys::watch(QMenu* menu, Control id)
{
    menus_[menu] = id;
    menu->installEventFilter(this);
}

bool F1Keys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress ||
        static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
        return false;
    const auto it = menus_.find(watched);
    if (it == menus_.end()) return false;
    const Control id = it->second;
    auto* menu = static_cast<QMenu*>(watched);
    // Read before close(), which can clear the highlight. It is null when no item is highlighted,
    // and in_menu_ must accept that.
    QAction* item = menu->activeAction();
    menu->close();
    // The help window opens after the menu has let go of the keyboard.
    QTimer::singleShot(0, this, [this, id, item] { in_menu_(id, item); });
    // The key is used up here, so the menu does not see it.
    return true;
}

}  // namespace kurvo::shell
