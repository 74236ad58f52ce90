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
        // Keys sent before the window is active, or before its focus widget
        // has had its focus event, reach that widget without it, so a
        // button that held the focus stays the default and takes Enter. A
        // loaded machine activates late.
        const bool ready = QTest::qWaitFor(
            [dialog] {
                return dialog->isActiveWindow() && dialog->focusWidget() != nullptr &&
                       dialog->focusWidget()->hasFocus();
            },
            10000);
        if (!ready) ADD_FAILURE() << "dialog never became active with its focus";
        // A key that reached the wrong button may open another modal window
        // inside the script; it fails the test instead of waiting for ever.
        QTimer stray;
        QObject::connect(&stray, &QTimer::timeout, [dialog] {
            QWidget* other = QApplication::activeModalWidget();
            if (other == nullptr || other == dialog || !other->isVisible()) return;
            ADD_FAILURE() << "unexpected window while playing the dialog: "
                          << other->windowTitle().toStdString();
            other->close();
        });
        stray.start(50);
        script_(*dialog);
        stray.stop();
        // A script stopped by a failed check must not leave the test waiting.
        if (dialog->isVisible()) dialog->reject();
    }

    QString name_;
    std::function<void(QDialog&)> script_;
    QTimer poll_;
    bool played_ = false;
};

}  // namespace kurvo::testing
