#pragma once

#include <deque>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace kurvo::testing {

// Works the program's file dialogs as an operator would: notes the folder
// each one shows and the name it proposes, then types the next scripted
// text into the name field and clicks the dialog's Save or Open button, or
// cancels for an empty text.
class FileDialogOperator {
public:
    FileDialogOperator()
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] { act(); });
        poll_.start(5);
    }

    std::deque<QString> typed;
    std::vector<std::string> folders;
    std::vector<std::string> proposals;

private:
    void act()
    {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || typed.empty()) return;
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (!name) return;
        folders.push_back(dialog->directory().absolutePath().toStdString());
        proposals.push_back(name->text().toStdString());
        const QString text = typed.front();
        typed.pop_front();
        if (text.isEmpty()) {
            dialog->reject();
            return;
        }
        // The operator's typing goes to the focused name field; the dialog's
        // completion relies on that focus.
        QApplication::setActiveWindow(dialog);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, text);
        auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
        QPushButton* accept = buttons ? buttons->button(dialog->acceptMode() ==
                                                                QFileDialog::AcceptSave
                                                            ? QDialogButtonBox::Save
                                                            : QDialogButtonBox::Open)
                                      : nullptr;
        // A click as such: the name field's completer may have a popup open,
        // which would take a pointer click for itself.
        if (accept) accept->click();
        // Whatever the dialog refused leaves it open; the test must not hang on it.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog did not take " << text.toStdString();
            dialog->reject();
        }
    }

    QTimer poll_;
};

}  // namespace kurvo::testing
