#pragma once

#include <QKeySequence>

#include "state/window_ports.h"

namespace kurvo::shell {

// One row of the menu bar: a top-level menu (is_menu), one of its items, or
// a separator (caption nullptr).
struct MenuEntry {
    Control id;
    const char* caption;
    bool is_menu;
    QKeySequence shortcut;
};

const std::vector<MenuEntry>& menu_tree();

}  // namespace kurvo::shell
