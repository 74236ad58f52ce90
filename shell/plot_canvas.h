#pragma once

#include <functional>
#include <vector>

#include <QPen>
#include <QStaticText>
#include <QWidget>

#include "shell/plot_picture.h"
#include "state/window_ports.h"

namespace kurvo::shell {

// The main window's client area. Keeps what was drawn on it, so that an
// expose shows the trace drawn so far instead of losing it, and accepts
// markers dropped on the plot. Texts lie above the picture and are laid
// out once, when they are drawn: a paint only places their glyphs.
class PlotCanvas final : public QWidget, public DrawingSurface {
    Q_OBJECT
public:
    explicit PlotCanvas(QWidget* parent);

    void clear() override;
    void set_pen(Rgb colour, int width) override;
    void line(double x1, double y1, double x2, double y2) override;
    void fill_rect(double x1, double y1, double x2, double y2, Rgb colour) override;
    void pixels(const PixelCover& cover, Rgb colour) override;
    void text(double x, double y, const std::string& utf8, TextAnchor anchor,
              Rgb colour) override;
    void copy_picture(double left, double top, double right, double bottom) override;

    // The part of the plot in area, as painted, without the widgets over it.
    QImage picture_of(QRect area);

    std::function<void()> on_resized;
    std::function<void(Control marker, double x)> on_marker_dropped;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Text {
        QStaticText text;
        QPointF top_left;
        QColor colour;
        QRect bounds;
    };
    void paint_texts(QPainter& painter, const QRegion& region);

    PlotPicture picture_;
    QPen pen_;
    std::vector<Text> texts_;
};

}  // namespace kurvo::shell
