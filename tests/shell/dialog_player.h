#pragma once

#include <functional>
#include <utility>

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace kurvo::testing {

// Plays the operator in a modal dialog: as soon as a dialog of that object
// name is the open modal window, runs the script on it once. The script
// runs inside the dialog's own event loop, as an operator's keys would.
class DialogPlayer {
public:
    DialogPlayer(QString name, std::function<void(QDialog&)> script)
        : name_(std::move(name)), script_(std::move(script))
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] { play(); });
        poll_.start(5);
    }

    bool played() const { return played_; }

private:
    void play()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (played_ || !dialog || !dialog->isVisible() || dialog->objectName() != name_) return;
        played_ = true;
        poll_.stop();
        // Keys sent before the window is active reach the focus widget
        // without its focus events, so a button that held the focus stays
        // the default and takes Enter. A loaded machine activates late.
        if (!QTest::qWaitForWindowActive(dialog, 10000)) ADD_FAILURE() << "dialog never became active";
        script_(*dialog);
        // A script stopped by a failed check must not leave the test waiting.
        if (dialog->isVisible()) dialog->reject();
    }

    QString name_;
    std::function<void(QDialog&)> script_;
    QTimer poll_;
    bool played_ = false;
};

}  // namespace kurvo::testing
