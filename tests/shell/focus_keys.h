#pragma once

#include <vector>

#include <QDialog>
#include <QString>
#include <QTest>

namespace kurvo::testing {

// The operator's keys go to whichever control of the dialog has the focus.
inline void press(QDialog& dialog, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(dialog.focusWidget(), key, modifiers);
}

inline QString focus_name(const QDialog& dialog) { return dialog.focusWidget()->objectName(); }

// The control that has the focus after each of `presses` presses of Tab.
inline std::vector<QString> focus_after_tabs(QDialog& dialog, int presses)
{
    std::vector<QString> order;
    for (int i = 0; i < presses; ++i) {
        press(dialog, Qt::Key_Tab);
        order.push_back(focus_name(dialog));
    }
    return order;
}

}  // namespace kurvo::testing
