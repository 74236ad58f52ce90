#include "shell/chart_area.h"

#include <algorithm>

#include <QEvent>

namespace kurvo::shell {

ChartArea::ChartArea(QWidget* parent, QWidget* toolbar, QWidget* hscroll, QWidget* vscroll)
    : QWidget(parent), toolbar_(toolbar), hscroll_(hscroll), vscroll_(vscroll)
{
    setObjectName("Chart");
    lower();
    for (QWidget* neighbour : {parent, toolbar, hscroll, vscroll})
        neighbour->installEventFilter(this);
    fit();
}

void ChartArea::place(QWidget* child, QRect in_parent)
{
    child->setGeometry(in_parent.translated(-pos()));
}

bool ChartArea::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) fit();
    return false;
}

void ChartArea::fit()
{
    // Left of the vertical bar, above the horizontal bar (and with it the
    // corner square and the status bar), below the toolbar.
    const int top = toolbar_->geometry().bottom() + 1;
    const int right = std::min(vscroll_->x(), parentWidget()->width());
    const int bottom = std::min(hscroll_->y(), parentWidget()->height());
    const QRect chart(0, top, std::max(0, right), std::max(0, bottom - top));
    if (chart == geometry()) return;
    // The children were placed in the parent's coordinates; keep them there.
    const QPoint shift = pos() - chart.topLeft();
    setGeometry(chart);
    if (shift.isNull()) return;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->move(child->pos() + shift);
}

}  // namespace kurvo::shell
