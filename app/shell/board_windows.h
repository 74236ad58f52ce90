#pragma once

#include "app/window_ports.h"
#include "driver/board_windows.h"

namespace kurvo::shell {

// The simulated board's windows in Qt. The board's help is a topic of the
// program's help, shown by its viewer once the main window exists.
class ShellBoardWindows final : public BoardWindows {
public:
    void set_help_viewer(HelpViewer* viewer) { help_ = viewer; }

    void show_setup(BoardSetupDialog& dialog, WindowHandle owner) override;
    void show_about(const std::string& title, const std::string& text,
                    WindowHandle owner) override;
    void show_help(int context, WindowHandle owner) override;

private:
    HelpViewer* help_ = nullptr;
};

}  // namespace kurvo::shell
