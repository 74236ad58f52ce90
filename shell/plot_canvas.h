#pragma once

#include <functional>

#include <QPen>
#include <QWidget>

#include "shell/plot_picture.h"
#include "state/window_ports.h"

namespace kurvo::shell {

// The main window's client area. Keeps what was drawn on it, so that an
// expose shows the trace drawn so far instead of losing it, and accepts
// markers dropped on the plot.
class PlotCanvas final : public QWidget, public DrawingSurface {
    Q_OBJECT
public:
    explicit PlotCanvas(QWidget* parent);

    void clear() override;
    void set_pen(Rgb colour, int width) override;
    void line(double x1, double y1, double x2, double y2) override;
    void fill_rect(double x1, double y1, double x2, double y2, Rgb colour) override;

    std::function<void()> on_resized;
    std::function<void(Control marker, double x)> on_marker_dropped;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    PlotPicture picture_;
    QPen pen_;
};

}  // namespace kurvo::shell
