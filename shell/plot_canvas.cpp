/*
 * Keeps what has been drawn so that any part of the plot can be painted again on demand. The
 * drawing calls add to picture_ or to the list of texts and ask for a repaint of the changed area;
 * paintEvent then paints the damaged region, texts on top whatever the order of the calls.
 * Clearing and resizing empty both stores, and after a resize on_resized is the owner's chance to
 * draw anew. Copying to the clipboard goes through the same painting code.
 */
#include "shell/plot_canvas.h"

#include <cmath>

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>

#include "app/line_clip.h"
#include "shell/marker_label.h"

namespace kurvo::shell {
namespace {

QColor to_qcolor(Rgb c) { return QColor(c.red, c.green, c.blue); }

}  // namespace

PlotCanvas::PlotCanvas(QWidget* parent) : QWidget(parent), pen_(Qt::red)
{
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlotCanvas::clear()
{
    picture_.clear(size());
    texts_.clear();
    // The panels and bars over the plot hide it and do not change with it;
    // painting them again would cost more than the plot itself.
    QRegion dirty(rect());
    // A marker made light has given up its opaque attribute, so its area stays in the region and
    // the plot is painted beneath it.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible() && (child->autoFillBackground() ||
                                   child->testAttribute(Qt::WA_OpaquePaintEvent)))
            dirty -= child->geometry();
    update(dirty);
}

void PlotCanvas::set_pen(Rgb colour, int width) { pen_ = QPen(to_qcolor(colour), width); }

void PlotCanvas::line(double x1, double y1, double x2, double y2)
{
    // The margin keeps the cut ends of a line, and the edge of a thick line just outside, from
    // showing wrongly: a pen of width 2 on a canvas 400 wide clips at -3 and 403.
    const double margin = pen_.widthF() + 1;
    const auto visible =
        clip_line({x1, y1, x2, y2}, -margin, -margin, width() + margin, height() + margin);
    if (!visible) return;
    const QLineF segment(visible->x1, visible->y1, visible->x2, visible->y2);
    if (const QRect changed = picture_.add_line(segment, pen_); !changed.isEmpty())
        update(changed);
}

void PlotCanvas::fill_rect(double x1, double y1, double x2, double y2, Rgb colour)
{
    // The corners may come in any order.
    const QRectF area = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    const QRectF inside = area.intersected(QRectF(rect()));
    if (inside.isEmpty()) return;
    if (const QRect changed = picture_.add_rect(inside, to_qcolor(colour)); !changed.isEmpty())
        update(changed);
}

void PlotCanvas::pixels(const PixelCover& cover, Rgb colour)
{
    if (const QRect changed = picture_.add_pixels(cover, to_qcolor(colour)); !changed.isEmpty())
        update(changed);
}

void PlotCanvas::text(double x, double y, const std::string& utf8, TextAnchor anchor, Rgb colour)
{
    // An infinite or NaN position cannot be turned into a pixel rectangle.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    Text item{QStaticText(QString::fromStdString(utf8)), {}, to_qcolor(colour), {}};
    item.text.setTextFormat(Qt::PlainText);
    item.text.prepare(QTransform(), font());
    const QSizeF size = item.text.size();
    QPointF at(x, y);
    // The anchor names the point of the text's box that lies at (x, y): BottomCentre at (100, 50)
    // with a box of 40 x 12 puts the top left at (80, 38).
    switch (anchor) {
    case TextAnchor::TopLeft: break;
    case TextAnchor::TopRight: at.rx() -= size.width(); break;
    case TextAnchor::BottomCentre: at -= QPointF(size.width() / 2, size.height()); break;
    case TextAnchor::BottomRight: at -= QPointF(size.width(), size.height()); break;
    case TextAnchor::MiddleLeft: at.ry() -= size.height() / 2; break;
    case TextAnchor::MiddleRight: at -= QPointF(size.width(), size.height() / 2); break;
    }
    item.top_left = QPointF(std::round(at.x()), std::round(at.y()));
    // One more pixel on each side takes in smoothed edges that reach past the measured box.
    item.bounds = QRectF(item.top_left, size).toAlignedRect().adjusted(-1, -1, 1, 1);
    // A text wholly outside is not stored, so it costs nothing in later paints.
    if (!item.bounds.intersects(rect())) return;
    update(item.bounds);
    texts_.push_back(std::move(item));
}

void PlotCanvas::paint_texts(QPainter& painter, const QRegion& region)
{
    painter.setFont(font());
    for (const Text& item : texts_) {
        if (!region.intersects(item.bounds)) continue;
        painter.setPen(item.colour);
        painter.drawStaticText(item.top_left, item.text);
    }
}

QImage PlotCanvas::picture_of(QRect area)
{
    area = area.intersected(rect());
    // An area off the canvas is empty here, and an empty image cannot be painted on; the result is
    // then a single white pixel.
    QImage image(area.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The stores keep canvas coordinates, so for an area starting at (50, 20) the canvas point
    // (60, 25) lands at (10, 5) in the image.
    painter.translate(-area.topLeft());
    picture_.paint(painter, QRegion(area));
    paint_texts(painter, QRegion(area));
    return image;
}

void PlotCanvas::copy_picture(double left, double top, double right, double bottom)
{
    const QRect area = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized().toRect();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(picture_of(area));
}

void PlotCanvas::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    picture_.paint(p, event->region());
    if (!texts_.empty()) paint_texts(p, event->region());
}

void PlotCanvas::resizeEvent(QResizeEvent*)
{
    // What was stored was placed for the old size, so it goes before the owner is told.
    picture_.clear(size());
    texts_.clear();
    if (on_resized) on_resized();
}

void PlotCanvas::dragEnterEvent(QDragEnterEvent* event)
{
    if (MarkerLabel::dragged_marker(event->mimeData())) event->acceptProposedAction();
}

void PlotCanvas::dragMoveEvent(QDragMoveEvent* event)
{
    if (MarkerLabel::dragged_marker(event->mimeData())) event->acceptProposedAction();
}

void PlotCanvas::dropEvent(QDropEvent* event)
{
    const auto marker = MarkerLabel::dragged_marker(event->mimeData());
    if (!marker) return;
    event->acceptProposedAction();
    // The horizontal position is passed on in canvas coordinates; the height of the drop is not.
    if (on_marker_dropped) on_marker_dropped(*marker, event->position().x());
}

}  // namespace kurvo::shell
