#pragma once

#include <string>

#include "state/window_ports.h"

namespace kurvo {

struct MainWindow;

// Context number of the help file's contents page.
constexpr int kHelpContents = 0;

// The help context a top-level menu opens while it is open; the contents
// for anything that has no context of its own.
int menu_help_context(Control menu);

// Where the help viewer opens for a context: the topic's anchor in the help
// file, or, when the file cannot be read, the message the operator sees.
struct HelpTopic {
    bool found = false;
    std::string file;
    std::string anchor;   // "contents" or "context-" + number
    std::string message;  // set when not found
};

HelpTopic find_help_topic(const std::string& help_file, int context);

// What F1 does in the main window itself: none of its elements has a
// context, so the help opens at its contents.
void press_f1_in_main_window(MainWindow& window);

// F1 while a top-level menu is open: that menu's topic.
void press_f1_in_menu(MainWindow& window, Control menu);

// Topics of the menu items that have one of their own.
constexpr int kMethodFileHelpContext = 8310;  // 測定条件の読み込み / 保存
constexpr int kHoldHelpContext = 8410;        // 保持 / 再開
constexpr int kSeriesHelpContext = 8420;      // 連続測定
// The item's own topic, or 0 when it has none.
int item_help_context(Control item);

// F1 while a top-level menu is open with one of its items highlighted: the
// item's topic when it has one, else the menu's.
void press_f1_on_menu_item(MainWindow& window, Control menu, Control item);

}  // namespace kurvo
