#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace kurvo::testing {

// Answers the program's message boxes as an operator would: each box that
// opens is recorded and answered with the next scripted button caption, or
// with its first button when nothing is scripted.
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
    void answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        if (keep_open && keep_open()) return;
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
};

}  // namespace kurvo::testing
