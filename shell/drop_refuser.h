#pragma once

#include <QObject>

namespace kurvo::shell {

// Keeps drops off the controls that lie on the plot canvas (toolbar, status
// bar, scroll bars, sweep pad). Qt offers a drag that a widget does not take
// to its parents in turn, so a marker let go over such a control would land
// on the plot. Installed on a control that accepts drops, this takes the drag
// on entering, so that it goes no further, and refuses it from then on.
class DropRefuser final : public QObject {
    Q_OBJECT
public:
    explicit DropRefuser(QObject* parent) : QObject(parent) {}

    // Makes the control accept drags and refuse them.
    void guard(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kurvo::shell
