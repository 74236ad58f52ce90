#pragma once

#include <chrono>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include "shell/kurvo_window.h"
#include "shell/plot_canvas.h"
#include "tests/support/manual_clock.h"

namespace kurvo::testing {

// Lets the window's own timer run while the board's time moves on, 50 ms of
// board time per timer interval, until done() or the board time is up. A
// loaded machine fires fewer ticks; waiting on a condition keeps a test
// independent of that.
template <typename Done>
void run_window_until(ManualClock& clock, Done done, std::chrono::milliseconds board_time)
{
    using namespace std::chrono_literals;
    for (auto t = 0ms; t < board_time && !done(); t += 50ms) {
        clock.advance(50ms);
        QElapsedTimer wall;
        wall.start();
        while (wall.elapsed() < 55) QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// The trace's pixels on the plot alone, without the panels and markers over it.
inline int red_pixels(const shell::KurvoWindow& window)
{
    QImage plot(window.canvas()->size(), QImage::Format_RGB32);
    window.canvas()->render(&plot, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    int red = 0;
    for (int y = 0; y < plot.height(); ++y)
        for (int x = 0; x < plot.width(); ++x) red += plot.pixel(x, y) == qRgb(255, 0, 0);
    return red;
}

}  // namespace kurvo::testing
