#pragma once

#include <functional>
#include <map>

#include <QObject>

#include "state/window_ports.h"

class QAction;
class QMenu;
class QWidget;

namespace kurvo::shell {

// F1 in the main window and in its open top-level menus. An open menu has
// the keyboard to itself, so its F1 is caught on the menu; it closes the
// menu first, as the help then takes the front. The menu's highlighted item
// (null when none) goes with it.
class F1Keys final : public QObject {
    Q_OBJECT
public:
    F1Keys(QWidget* main_window, std::function<void()> in_window,
           std::function<void(Control menu, QAction* item)> in_menu);

    void watch(QMenu* menu, Control id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(Control, QAction*)> in_menu_;
    std::map<QObject*, Control> menus_;
};

}  // namespace kurvo::shell
