/*
 * Turns menus and menu items into help context numbers, and a context number into a place in the
 * help file. The F1 functions pick the number and pass it to the window's help port.
 * find_help_topic separately checks the file and builds the anchor or the message.
 */
#include "app/help_topics.h"

#include <filesystem>
#include <fstream>

#include "state/main_window.h"

namespace kurvo {

int menu_help_context(Control menu)
{
    switch (menu) {
    case Control::IDM_FILE: return 8000;
    case Control::IDM_EDIT: return 8100;
    case Control::IDM_VIEW: return 8200;
    case Control::IDM_SETUP: return 8300;
    case Control::IDM_CONTROL: return 8400;
    case Control::ID_ENV: return 8500;
    case Control::IDM_HLEP: return 8600;
    default: return kHelpContents;
    }
}

// Only the file is tested, not whether it contains the anchor. Context 0 gives "contents", 8410
// gives "context-8410".
HelpTopic find_help_topic(const std::string& help_file, int context)
{
    HelpTopic topic;
    topic.file = help_file;
    std::error_code error;
    // A folder of that name opens as a stream on some systems; it is no help file.
    const bool readable = std::filesystem::is_regular_file(help_file, error) &&
                          std::ifstream(help_file, std::ios::binary).good();
    if (!readable) {
        topic.message = "ヘルプファイル " + help_file +
                        " を開けません。ファイルがプログラムと同じフォルダにあるか確認してください。";
        return topic;
    }
    topic.found = true;
    topic.anchor = context == kHelpContents ? "contents" : "context-" + std::to_string(context);
    return topic;
}

void press_f1_in_main_window(MainWindow& window) { window.ui.help.show_help(kHelpContents); }

void press_f1_in_menu(MainWindow& window, Control menu)
{
    window.ui.help.show_help(menu_help_context(menu));
}

int item_help_context(Control item)
{
    switch (item) {
    case Control::IDM_SETUPMETHODOPEN:
    case Control::IDM_SETUPMETHODSAVE: return kMethodFileHelpContext;
    case Control::IDM_CONTROLHOLD: return kHoldHelpContext;
    case Control::IDM_CONTROLSERIES: return kSeriesHelpContext;
    default: return 0;
    }
}

// The 0 for "no topic" equals kHelpContents, so it is tested here before use. The hold item opens
// 8410; an item without its own topic under IDM_SETUP opens that menu's 8300.
void press_f1_on_menu_item(MainWindow& window, Control menu, Control item)
{
    const int own = item_help_context(item);
    window.ui.help.show_help(own != 0 ? own : menu_help_context(menu));
}

}  // namespace kurvo
