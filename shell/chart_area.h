#pragma once

#include <QRect>
#include <QWidget>

namespace kurvo::shell {

// The chart: the part of the client area that the toolbar, the scroll bars
// and the status bar leave free. The markers live in it, so whatever part
// of a marker lies outside the chart is cut off and takes no clicks, drags
// or drops there. It paints nothing itself: the plot shows through, and a
// drop beside the markers goes on to the plot.
class ChartArea final : public QWidget {
    Q_OBJECT
public:
    // Fits itself between the given neighbours, inside parent, whenever one
    // of them moves or changes size, and stays below them.
    ChartArea(QWidget* parent, QWidget* toolbar, QWidget* hscroll, QWidget* vscroll);

    // Places a child given in the parent's coordinates.
    void place(QWidget* child, QRect in_parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit();

    QWidget* toolbar_;
    QWidget* hscroll_;
    QWidget* vscroll_;
};

}  // namespace kurvo::shell
