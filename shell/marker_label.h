#pragma once

#include <functional>
#include <optional>

#include <QLabel>

#include "state/window_ports.h"

class QMimeData;

namespace kurvo::shell {

// One of the four sweep pad markers: a picture that can be dragged onto the
// plot or onto another marker, and double-clicked.
class MarkerLabel final : public QLabel {
    Q_OBJECT
public:
    MarkerLabel(Control marker, QWidget* parent);

    Control marker() const { return marker_; }

    // Light: the picture drawn faint over the plot, which then shows
    // through; while a run is in progress, so that the marker hides no
    // part of the trace.
    void set_light(bool light);
    bool light() const { return light_; }

    // What a drag of a marker carries, and the marker a drag carries if it
    // carries one of ours.
    static QMimeData* drag_data(Control marker);
    static std::optional<Control> dragged_marker(const QMimeData* data);

    std::function<void(Control target, Control dragged)> on_marker_dropped;
    std::function<void(Control marker)> on_double_clicked;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    Control marker_;
    QPoint press_position_;
    bool light_ = false;
};

}  // namespace kurvo::shell
