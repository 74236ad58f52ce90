/*
 * Draws the plot into an off-screen image, from which paintEvent() copies the exposed part to the
 * screen. Drawing calls change the image at once and only ask for a repaint of the area they
 * touched. A resize starts a blank image, so on_resized is the owner's cue to draw again. Marker
 * drops are passed on with their x position.
 */
#include "app/shell/plot_canvas.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>

#include "app/line_clip.h"
#include "app/shell/marker_label.h"

namespace kurvo::shell {
namespace {

const QColor kPaper(255, 255, 255);

QColor to_qcolor(Rgb c) { return QColor(c.red, c.green, c.blue); }

}  // namespace

PlotCanvas::PlotCanvas(QWidget* parent) : QWidget(parent), pen_(Qt::red)
{
    setAcceptDrops(true);
    // Qt no longer erases the background first, so paintEvent() must cover the whole exposed area.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlotCanvas::clear()
{
    buffer_.fill(kPaper);
    update();
}

void PlotCanvas::set_pen(Rgb colour, int width) { pen_ = QPen(to_qcolor(colour), width); }

void PlotCanvas::line(double x1, double y1, double x2, double y2)
{
    // A line just outside the image can still show part of its width: a pen of 1 gives a margin of
    // 2.
    const double margin = pen_.widthF() + 1;
    const auto visible = clip_line({x1, y1, x2, y2}, -margin, -margin, buffer_.width() + margin,
                                   buffer_.height() + margin);
    if (!visible) return;
    QPainter p(&buffer_);
    p.setPen(pen_);
    const QLineF segment(visible->x1, visible->y1, visible->x2, visible->y2);
    p.drawLine(segment);
    // A level line has a rectangle without height; the widening makes room for the pen.
    update(QRectF(segment.p1(), segment.p2()).normalized().toAlignedRect().adjusted(
        -pen_.width() - 1, -pen_.width() - 1, pen_.width() + 1, pen_.width() + 1));
}

void PlotCanvas::fill_rect(double x1, double y1, double x2, double y2, Rgb colour)
{
    const QRectF area = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    const QRectF inside = area.intersected(QRectF(buffer_.rect()));
    if (inside.isEmpty()) return;
    QPainter p(&buffer_);
    p.fillRect(inside, to_qcolor(colour));
    update(inside.toAlignedRect());
}

void PlotCanvas::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.drawImage(event->rect(), buffer_, event->rect());
}

void PlotCanvas::resizeEvent(QResizeEvent*)
{
    buffer_ = QImage(size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    buffer_.fill(kPaper);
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
    if (on_marker_dropped) on_marker_dropped(*marker, event->position().x());
}

}  // namespace kurvo::shell
