/*
 * Shows one marker's picture as a label that is both the source and a target of drags. A press
 * notes where the button went down, a move far enough from there starts a drag carrying the
 * marker's number, and a drop on a label reads that number back through dragged_marker. What a
 * drop or a double click means is left to the two callbacks, which may stay unset.
 */
#include "shell/marker_label.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include "shell/pictures.h"

namespace kurvo::shell {
namespace {

constexpr const char* kMarkerMime = "application/x-kurvo-marker";
constexpr qreal kLightOpacity = 0.35;

}  // namespace

MarkerLabel::MarkerLabel(Control marker, QWidget* parent) : QLabel(parent), marker_(marker)
{
    setPixmap(marker_picture(marker));
    setFixedSize(32, 32);
    // The picture covers the whole label, so the plot below need not be
    // painted first, which the trace passing under a marker would cost
    // every tick.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
    setCursor(Qt::OpenHandCursor);
}

void MarkerLabel::set_light(bool light)
{
    if (light == light_) return;
    light_ = light;
    // A light picture covers nothing: the plot below is painted first.
    setAttribute(Qt::WA_OpaquePaintEvent, !light);
    update();
}

void MarkerLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (light_) painter.setOpacity(kLightOpacity);
    painter.drawPixmap(0, 0, pixmap());
}

QMimeData* MarkerLabel::drag_data(Control marker)
{
    auto* payload = new QMimeData;
    payload->setData(kMarkerMime, QByteArray::number(static_cast<int>(marker)));
    return payload;
}

std::optional<Control> MarkerLabel::dragged_marker(const QMimeData* data)
{
    // Any application can start a drag over the window, so the payload counts as a marker only if
    // it has our format, parses as a number and equals one of the four marker values.
    if (!data || !data->hasFormat(kMarkerMime)) return std::nullopt;
    bool ok = false;
    const int value = data->data(kMarkerMime).toInt(&ok);
    if (!ok) return std::nullopt;
    for (Control c : {Control::ImageBegin, Control::ImageRest, Control::ImageLow,
                      Control::ImageHigh})
        if (static_cast<int>(c) == value) return c;
    return std::nullopt;
}

void MarkerLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) press_position_ = event->position().toPoint();
}

void MarkerLabel::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) return;
    // With a start distance of 10, a move of 6 across and 3 down makes 9 and is still part of a
    // click.
    if ((event->position().toPoint() - press_position_).manhattanLength() <
        QApplication::startDragDistance())
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(drag_data(marker_));
    drag->setPixmap(pixmap());
    // The picture hangs from the pointer at the spot where it was grabbed.
    drag->setHotSpot(press_position_);
    drag->exec(Qt::MoveAction);
}

void MarkerLabel::mouseDoubleClickEvent(QMouseEvent*)
{
    if (on_double_clicked) on_double_clicked(marker_);
}

void MarkerLabel::dragEnterEvent(QDragEnterEvent* event)
{
    if (dragged_marker(event->mimeData())) event->acceptProposedAction();
}

void MarkerLabel::dropEvent(QDropEvent* event)
{
    const auto dragged = dragged_marker(event->mimeData());
    if (!dragged) return;
    event->acceptProposedAction();
    if (on_marker_dropped) on_marker_dropped(marker_, *dragged);
}

}  // namespace kurvo::shell
