#pragma once

#include <chrono>
#include <string>

namespace kurvo {

struct MainWindow;

// The message loop while a data file is written, and the status bar's
// progress text. Between two pieces of the file the loop runs only once a
// display frame has passed since it last ran, or since the save began: often
// enough for the window to stay responsive and the timer to keep its ticks,
// seldom enough that a big store is not written at the pace of the loop. The
// text is drawn then, when it reads differently from the one shown. A save
// done within one frame lets nothing run and shows no progress at all.
class SaveProgress {
public:
    static constexpr std::chrono::microseconds kDisplayFrame{16'667};

    explicit SaveProgress(MainWindow& window);

    // done of count samples are written.
    void between_pieces(int done, int count);

private:
    MainWindow& window_;
    std::string shown_;
    std::chrono::microseconds ran_at_;  // or when the save began
};

}  // namespace kurvo
