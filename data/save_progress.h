#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace kurvo {

struct MainWindow;

// The status bar's progress text while a data file is written. A new text is
// drawn only when it differs from the one shown and a display frame has
// passed since the last one: a 60 Hz screen cannot show more, so the operator
// sees the same progress while a fast save no longer spends its time painting
// texts that never reach the screen.
class SaveProgress {
public:
    static constexpr std::chrono::microseconds kDisplayFrame{16'667};

    explicit SaveProgress(MainWindow& window) : window_(window) {}

    void show(int done, int count);

private:
    MainWindow& window_;
    std::string shown_;
    std::optional<std::chrono::microseconds> drawn_at_;
};

}  // namespace kurvo
