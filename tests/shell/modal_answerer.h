#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

namespace kurvo::testing {

// Answers the program's message boxes as an operator would: each box that
// opens is recorded and answered with the next scripted button caption, or
// with its first button when nothing is scripted.
//
// It also watches every modal window: one that stays on top for five seconds
// (a dialog that refused what the test did, which nothing will close now)
// fails the test and is closed, so the test ends instead of waiting for ever.
class ModalAnswerer {
public:
    ModalAnswerer()
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] { answer(); });
        poll_.start(5);
    }

    std::deque<QString> buttons;
    std::vector<std::string> texts;
    // While this returns true, an open box is left open: a slow operator.
    std::function<bool()> keep_open;

private:
    static constexpr qint64 kLongestOpenMs = 5000;

    void answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != on_top_) {
            on_top_ = modal;
            on_top_since_.start();
        }
        if (!modal || !modal->isVisible()) return;
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box && keep_open && keep_open()) {
            on_top_since_.start();
            return;
        }
        if (on_top_since_.elapsed() > kLongestOpenMs) {
            ADD_FAILURE() << "\"" << modal->windowTitle().toStdString() << "\" stayed open for "
                          << kLongestOpenMs / 1000 << " s; closing it";
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            return;
        }
        if (!box) return;
        texts.push_back(box->text().toStdString());
        QAbstractButton* choice = box->buttons().value(0);
        if (!buttons.empty()) {
            for (QAbstractButton* b : box->buttons())
                if (b->text() == buttons.front()) choice = b;
            buttons.pop_front();
        }
        if (choice) choice->click();
    }

    QTimer poll_;
    QPointer<QWidget> on_top_;
    QElapsedTimer on_top_since_;
};

}  // namespace kurvo::testing
