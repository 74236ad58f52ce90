#pragma once

#include <chrono>
#include <string>

namespace kurvo {

struct MainWindow;

// The status bar's progress text while a data file is written. A new text is
// drawn only when it differs from the one shown and a display frame has
// passed since the last one, or since the save began: a 60 Hz screen cannot
// show more, so the operator sees the same progress while a fast save no
// longer spends its time painting texts that never reach the screen. A save
// done within one frame shows no progress at all.
class SaveProgress {
public:
    static constexpr std::chrono::microseconds kDisplayFrame{16'667};

    explicit SaveProgress(MainWindow& window);

    void show(int done, int count);

private:
    MainWindow& window_;
    std::string shown_;
    std::chrono::microseconds drawn_at_;  // or when the save began
};

}  // namespace kurvo
