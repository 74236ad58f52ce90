#pragma once

#include <functional>
#include <string>
#include <utility>

#include "boards/simulated/board_windows.h"

namespace kurvo::shell {

// The simulated board's windows in Qt. The board's help is a topic of the
// program's help, shown by its viewer once the main window exists.
class QtBoardWindows final : public BoardWindows {
public:
    void set_help(std::function<void(int context)> show) { help_ = std::move(show); }

    void show_setup(BoardSetupDialog& dialog, WindowHandle owner) override;
    void show_about(const std::string& title, const std::string& text,
                    WindowHandle owner) override;
    void show_help(int context, WindowHandle owner) override;

private:
    std::function<void(int context)> help_;
};

}  // namespace kurvo::shell
