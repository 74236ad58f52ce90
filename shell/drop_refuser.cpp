/*
 * Swallows a guarded control's drag and drop events in an event filter and passes its other events
 * on.
 */
#include "shell/drop_refuser.h"

#include <QDragMoveEvent>
#include <QWidget>

namespace kurvo::shell {

void DropRefuser::guard(QWidget* control)
{
    control->setAcceptDrops(true);
    control->installEventFilter(this);
}

bool DropRefuser::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
        event->accept();
        return true;
    case QEvent::DragMove:
        // The pointer shows that nothing can be dropped here.
        static_cast<QDragMoveEvent*>(event)->ignore();
        return true;
    // Returning true keeps a refused drop from the control's own handlers as well.
    case QEvent::Drop:
        event->ignore();
        return true;
    default:
        return false;
    }
}

}  // namespace kurvo::shell
