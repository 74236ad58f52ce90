#pragma once

#include <vector>

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QRectF>
#include <QRegion>

#include "state/pixel_cover.h"

namespace kurvo::shell {

// What has been drawn on the plot since it was last cleared, so that any
// part of it can be painted again. The pixels are kept only in the tiles
// the trace has reached: the frame (grid, axes, the LOW-HIGH bar) is a few
// long lines and rectangles that are cheaper to draw again than to keep,
// so an empty plot holds no pixels and a voltammogram a few dozen tiles
// instead of a whole picture of the chart.
class PlotPicture {
public:
    // Empty, on paper, for a plot of this size.
    void clear(QSize size);

    // Each returns the part of the plot to paint again for it, empty when
    // an earlier item's part that has not been painted yet covers it.
    [[nodiscard]] QRect add_line(QLineF line, const QPen& pen);
    [[nodiscard]] QRect add_rect(QRectF rect, QColor colour);
    // The cover's lit pixels in the colour, straight into their tiles.
    [[nodiscard]] QRect add_pixels(const PixelCover& cover, QColor colour);

    // The part of the plot in the region, as drawn. A paint shows every
    // part returned before it.
    void paint(QPainter& painter, const QRegion& region);

private:
    // A line, or a filled rectangle between its two corners.
    struct Item {
        QLineF geometry;
        QRect bounds;  // the pixels it may touch
        QPen pen;
        bool filled = false;
    };

    QRect add(const Item& item);
    // The tiles a rectangle of the plot lies on, clamped to the plot.
    QRect tiles_of(const QRect& area) const;
    QRect tile_rect(int column, int row) const;
    QImage& tile(int column, int row);
    // The tile's pixels, made on first use from what was drawn before.
    QImage& cached_tile(int column, int row);
    // Items go on their tiles when a paint needs them: the trace comes in
    // short lines, mostly many on one tile, and a painter costs more to open
    // than a short line to draw.
    void wait_for_tile(int column, int row, const Item& item);
    void draw_waiting();
    static void draw(QPainter& painter, const Item& item);

    QSize size_;
    int columns_ = 0;
    int rows_ = 0;
    // Null where nothing but long items has been drawn.
    std::vector<QImage> tiles_;
    // Tiles changed since the last paint; a paint is on its way for them.
    std::vector<bool> changed_;
    // Items across many tiles, kept to draw them again where needed.
    std::vector<Item> long_items_;
    struct Waiting {
        int tile;  // row * columns_ + column
        Item item;
    };
    std::vector<Waiting> waiting_;
};

}  // namespace kurvo::shell
