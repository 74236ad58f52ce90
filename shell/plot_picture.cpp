/*
 * Spreads drawing over square image tiles. An item on few tiles gives them an image and joins the
 * queue waiting_; one on many goes into long_items_ and is queued just for tiles that have an
 * image already. The queue is emptied into the images by a paint, when it is full, or before a
 * pixel cover is written. A paint copies the images and draws the long items again in the gaps. A
 * new image starts with the long items so far and later ones reach it through the queue, so the
 * order of drawing is kept.
 */
#include "shell/plot_picture.h"

#include <algorithm>

#include <QPainter>

namespace kurvo::shell {
namespace {

const QColor kPaper(255, 255, 255);
constexpr int kTile = 32;
// An item on more tiles than this is kept as an item, not as pixels.
constexpr int kMostTiles = 8;
// Items waiting for their tiles are drawn at the latest after this many, so
// that a window nobody paints (minimised, say) does not gather them.
constexpr std::size_t kMostWaiting = 1024;

}  // namespace

// Rounds the grid up to whole tiles: a width of 100 gives (100 + 31) / 32 = 4 columns. At least
// one column and row remain for an empty size, so dividing by columns_ stays possible.
void PlotPicture::clear(QSize size)
{
    // Waiting items name tiles by index in the old grid, so they must go with it.
    waiting_.clear();
    size_ = size;
    columns_ = std::max(1, (size.width() + kTile - 1) / kTile);
    rows_ = std::max(1, (size.height() + kTile - 1) / kTile);
    tiles_.assign(static_cast<std::size_t>(columns_ * rows_), QImage());
    changed_.assign(tiles_.size(), false);
    long_items_.clear();
}

QRect PlotPicture::add_line(QLineF line, const QPen& pen)
{
    // Half the pen on either side and a square cap beyond each end, with
    // room to spare for the rounding to pixels.
    const int reach = std::max(pen.width(), 0) + 1;
    // normalized() turns round a line drawn leftwards or upwards, whose rectangle would otherwise
    // have a negative size. A pen 3 wide widens the bounds by 4 on each side.
    const QRect bounds = QRectF(line.p1(), line.p2()).normalized().toAlignedRect().adjusted(
        -reach, -reach, reach, reach);
    return add({line, bounds, pen, false});
}

QRect PlotPicture::add_rect(QRectF rect, QColor colour)
{
    return add(
        {QLineF(rect.topLeft(), rect.bottomRight()), rect.toAlignedRect(), QPen(colour), true});
}

QRect PlotPicture::add_pixels(const PixelCover& cover, QColor colour)
{
    // Above everything drawn before, which goes on its tiles first.
    draw_waiting();
    // rgb() gives an opaque value, which is what a Format_RGB32 pixel holds.
    const QRgb rgb = colour.rgb();
    QRect to_paint;
    int last = -1;
    QImage* image = nullptr;
    cover.each_lit([&](int x, int y) {
        if (x >= size_.width() || y >= size_.height()) return;
        const int column = x / kTile;
        const int row = y / kTile;
        const int index = row * columns_ + column;
        // Neighbouring pixels mostly share a tile, so it is looked up again only when the index
        // changes. With 10 columns, pixel (70, 40) lies in column 2, row 1, index 12, at (6, 8)
        // inside the tile.
        if (index != last) {
            image = &cached_tile(column, row);
            last = index;
            const auto at = static_cast<std::size_t>(index);
            if (!changed_[at]) to_paint |= tile_rect(column, row);
            changed_[at] = true;
        }
        reinterpret_cast<QRgb*>(image->scanLine(y % kTile))[x % kTile] = rgb;
    });
    return to_paint;
}

// An item outside the plot is dropped. A block of 2 by 4 tiles is still kept as pixels, one of 3
// by 3 is a long item. Long items return their whole bounds and leave changed_ alone.
QRect PlotPicture::add(const Item& item)
{
    const QRect tiles = tiles_of(item.bounds);
    if (tiles.isEmpty()) return {};
    if (tiles.width() * tiles.height() > kMostTiles) {
        // Only into the tiles that hold pixels already.
        for (int row = tiles.top(); row <= tiles.bottom(); ++row)
            for (int column = tiles.left(); column <= tiles.right(); ++column)
                if (!tile(column, row).isNull()) wait_for_tile(column, row, item);
        long_items_.push_back(item);
        return item.bounds;
    }
    QRect to_paint;
    for (int row = tiles.top(); row <= tiles.bottom(); ++row)
        for (int column = tiles.left(); column <= tiles.right(); ++column) {
            // Before queueing: the image must exist when the queue is drawn, and it takes in the
            // earlier long items now, beneath this one.
            cached_tile(column, row);
            wait_for_tile(column, row, item);
            const auto index = static_cast<std::size_t>(row * columns_ + column);
            if (!changed_[index]) to_paint |= tile_rect(column, row);
            changed_[index] = true;
        }
    return to_paint;
}

// Works on inclusive edges: on a plot 100 wide an area reaching x = 200 is cut to 99, so its last
// column is 99 / 32 = 3.
QRect PlotPicture::tiles_of(const QRect& area) const
{
    const QRect inside = area.intersected(QRect(QPoint(0, 0), size_));
    if (inside.isEmpty()) return {};
    return QRect(QPoint(inside.left() / kTile, inside.top() / kTile),
                 QPoint(inside.right() / kTile, inside.bottom() / kTile));
}

QRect PlotPicture::tile_rect(int column, int row) const
{
    return QRect(column * kTile, row * kTile, kTile, kTile);
}

QImage& PlotPicture::tile(int column, int row)
{
    return tiles_[static_cast<std::size_t>(row * columns_ + column)];
}

QImage& PlotPicture::cached_tile(int column, int row)
{
    QImage& image = tile(column, row);
    if (!image.isNull()) return image;
    image = QImage(kTile, kTile, QImage::Format_RGB32);
    image.fill(kPaper);
    const QRect area = tile_rect(column, row);
    QPainter painter(&image);
    painter.translate(-area.topLeft());
    // Long items added after this come through the queue, so none is drawn twice on a tile.
    for (const Item& item : long_items_)
        if (item.bounds.intersects(area)) draw(painter, item);
    return image;
}

// The tile must have its image already. The queue may be drawn right here, in the middle of a
// caller's loop; each entry carries its own tile, so the loop can go on.
void PlotPicture::wait_for_tile(int column, int row, const Item& item)
{
    waiting_.push_back({row * columns_ + column, item});
    if (waiting_.size() >= kMostWaiting) draw_waiting();
}

void PlotPicture::draw_waiting()
{
    // Tile by tile, each tile's items in the order they came.
    std::stable_sort(waiting_.begin(), waiting_.end(),
                     [](const Waiting& a, const Waiting& b) { return a.tile < b.tile; });
    for (auto first = waiting_.begin(); first != waiting_.end();) {
        QPainter painter(&tiles_[static_cast<std::size_t>(first->tile)]);
        painter.translate(-tile_rect(first->tile % columns_, first->tile / columns_).topLeft());
        auto item = first;
        for (; item != waiting_.end() && item->tile == first->tile; ++item)
            draw(painter, item->item);
        first = item;
    }
    waiting_.clear();
}

void PlotPicture::paint(QPainter& painter, const QRegion& region)
{
    draw_waiting();
    // With the marks gone, the next item on a tile returns the tile's rectangle again.
    std::fill(changed_.begin(), changed_.end(), false);
    QRegion rest = region;
    const QRect tiles = tiles_of(region.boundingRect());
    for (int row = tiles.top(); row <= tiles.bottom() && !tiles.isEmpty(); ++row)
        for (int column = tiles.left(); column <= tiles.right(); ++column) {
            const QImage& image = tiles_[static_cast<std::size_t>(row * columns_ + column)];
            const QRect area = tile_rect(column, row);
            if (image.isNull() || !region.intersects(area)) continue;
            painter.drawImage(area.topLeft(), image);
            rest -= area;
        }
    if (rest.isEmpty()) return;
    // Where no tile holds pixels, only long items were drawn.
    painter.save();
    // Without the clip, long items would be drawn over the tiles just copied and hide newer items
    // there. Intersecting keeps the caller's own clip in force.
    painter.setClipRegion(rest, Qt::IntersectClip);
    for (const QRect& rect : rest) painter.fillRect(rect, kPaper);
    const QRect area = rest.boundingRect();
    for (const Item& item : long_items_)
        if (item.bounds.intersects(area)) draw(painter, item);
    painter.restore();
}

void PlotPicture::draw(QPainter& painter, const Item& item)
{
    if (item.filled) {
        painter.fillRect(QRectF(item.geometry.p1(), item.geometry.p2()), item.pen.color());
        return;
    }
    painter.setPen(item.pen);
    painter.drawLine(item.geometry);
}

}  // namespace kurvo::shell
