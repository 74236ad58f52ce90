/*
 * Checks the captions of the window's open and save-as dialogs after Qt's Japanese texts have been
 * installed. A file dialog holds up the trigger() call that opened it, so a timer has to read and
 * cancel it from inside the dialog's own event loop. The texts are collected in order of opening,
 * and the test compares them once both dialogs are gone.
 */
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "boards/simulated/simulated_board.h"
#include "shell/kurvo_window.h"
#include "shell/qt_translations.h"
#include "state/settings.h"
#include "tests/shell/modal_answerer.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

// What the operator reads on a file dialog: its accept and cancel buttons
// and the labels of the folder and the name.
struct DialogTexts {
    std::string accept, cancel, look_in, file_name;
};

// Notes the texts of each file dialog that opens, then cancels it.
class FileDialogReader {
public:
    FileDialogReader()
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] { read(); });
        poll_.start(5);
    }

    std::vector<DialogTexts> seen;

private:
    void read()
    {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
        // A missing button or label is noted as "-", so it shows up as a failed comparison instead
        // of a null dereference.
        const auto text = [](QAbstractButton* b) { return b ? b->text().toStdString() : "-"; };
        const auto label = [dialog](const char* name) {
            auto* l = dialog->findChild<QLabel*>(name);
            return l ? l->text().toStdString() : "-";
        };
        const bool save = dialog->acceptMode() == QFileDialog::AcceptSave;
        // The accept button depends on the dialog's mode: Save when it saves, Open otherwise.
        seen.push_back({text(buttons ? buttons->button(save ? QDialogButtonBox::Save
                                                            : QDialogButtonBox::Open)
                                     : nullptr),
                        text(buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr),
                        label("lookInLabel"), label("fileNameLabel")});
        // Rejecting ends the dialog's event loop, which lets trigger() return, and keeps a dialog
        // from being noted twice.
        dialog->reject();
    }

    QTimer poll_;
};

TEST(QtTexts, TheFileDialogsSpeakJapanese)
{
    testing::TempDir dir;
    testing::ManualClock clock;
    SimulatedBoard board{clock, dir.path()};
    Settings settings{"kurvo", dir.path()};
    testing::ModalAnswerer answerer;
    // As the program does at its start.
    const auto qt_texts = shell::install_japanese_qt_texts();
    ASSERT_NE(qt_texts, nullptr) << "Qt's Japanese translations are not installed";
    shell::KurvoWindow window{board, settings, clock, dir.path()};
    window.show();
    QApplication::processEvents();

    // The reader must be polling before the first trigger(), which returns only after the dialog
    // has closed.
    FileDialogReader files;
    window.action(Control::IDM_FILEOPEN)->trigger();
    window.action(Control::IDM_FILESAVEAS)->trigger();

    // Stops here if a dialog was missed, as the lines below index both entries.
    ASSERT_EQ(files.seen.size(), 2u);
    EXPECT_EQ(files.seen[0].accept, "開く(&O)");
    EXPECT_EQ(files.seen[1].accept, "保存(&S)");
    for (const DialogTexts& t : files.seen) {
        EXPECT_EQ(t.cancel, "キャンセル");
        EXPECT_EQ(t.look_in, "アドレス:");
        EXPECT_EQ(t.file_name, "ファイル名(&N):");
    }
    EXPECT_TRUE(answerer.texts.empty());
}

}  // namespace
}  // namespace kurvo
