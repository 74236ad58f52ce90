#pragma once

#include <string>

#include "driver/analog_driver.h"

namespace kurvo {

class BoardSetupDialog;

// Help context of the simulated board's topic in the help file.
constexpr int kBoardHelpContext = 9000;

// The simulated board's own windows. The board holds the setup dialog's
// form and actions; the window shell shows them.
class BoardWindows {
public:
    virtual ~BoardWindows() = default;
    // Modal; returns when the dialog has closed.
    virtual void show_setup(BoardSetupDialog& dialog, WindowHandle owner) = 0;
    // Modal message with an OK button.
    virtual void show_about(const std::string& title, const std::string& text,
                            WindowHandle owner) = 0;
    virtual void show_help(int context, WindowHandle owner) = 0;
};

}  // namespace kurvo
