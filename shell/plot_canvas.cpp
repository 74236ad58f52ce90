#include "shell/plot_canvas.h"

#include <QDragEnterEvent>
#include <QDropEvent>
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
    // The panels and bars over the plot hide it and do not change with it;
    // painting them again would cost more than the plot itself.
    QRegion dirty(rect());
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible() && (child->autoFillBackground() ||
                                   child->testAttribute(Qt::WA_OpaquePaintEvent)))
            dirty -= child->geometry();
    update(dirty);
}

void PlotCanvas::set_pen(Rgb colour, int width) { pen_ = QPen(to_qcolor(colour), width); }

void PlotCanvas::line(double x1, double y1, double x2, double y2)
{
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
    const QRectF area = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    const QRectF inside = area.intersected(QRectF(rect()));
    if (inside.isEmpty()) return;
    if (const QRect changed = picture_.add_rect(inside, to_qcolor(colour)); !changed.isEmpty())
        update(changed);
}

void PlotCanvas::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    picture_.paint(p, event->region());
}

void PlotCanvas::resizeEvent(QResizeEvent*)
{
    picture_.clear(size());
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
