/*
 * Drives the main window's Save As and Open dialogs through a scripted operator, and checks which
 * folder each one starts in and where Qt stores its own dialog settings. A test queues the text to
 * type and then triggers a menu action; the operator answers from a timer inside the dialog's
 * event loop and notes the folder and the proposed name. The notes are compared in the order in
 * which the dialogs appeared.
 */
#include <cstdlib>
#include <filesystem>

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

#include "boards/simulated/simulated_board.h"
#include "shell/kurvo_window.h"
#include "shell/qt_settings.h"
#include "state/settings.h"
#include "tests/shell/file_dialog_operator.h"
#include "tests/shell/modal_answerer.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

namespace fs = std::filesystem;
using testing::FileDialogOperator;

// Makes a folder the working folder for as long as it lives.
class WorkingFolder {
public:
    explicit WorkingFolder(const fs::path& folder) : before_(fs::current_path())
    {
        fs::create_directories(folder);
        fs::current_path(folder);
    }
    ~WorkingFolder() { fs::current_path(before_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    fs::path before_;
};

class FileDialogFolderTest : public ::testing::Test {
protected:
    void save_as(const QString& typed)
    {
        // The text has to be queued before the trigger, which comes back only when the dialog has
        // closed; with nothing queued the operator leaves a dialog alone.
        files.typed = {typed};
        window.action(Control::IDM_FILESAVEAS)->trigger();
    }

    testing::TempDir dir;
    testing::ManualClock clock;
    SimulatedBoard board{clock, dir.path()};
    Settings settings{"kurvo", dir.path()};
    testing::ModalAnswerer answerer;
    FileDialogOperator files;
    // The working folder when the window starts is the program's start folder.
    WorkingFolder started_in{dir.path() / "start"};
    const std::string start_folder = (dir.path() / "start").string();
    // Built last, so the working folder is already dir/start when its constructor runs, and
    // destroyed first, before that folder is left again.
    shell::KurvoWindow window{board, settings, clock, dir.path()};
};

TEST_F(FileDialogFolderTest, NextSaveAsStartsWhereTheLastFileWasSaved)
{
    window.show();
    QApplication::processEvents();
    const fs::path runs = dir.path() / "runs";
    fs::create_directories(runs);
    const std::string runs_folder = runs.string();

    save_as(QString::fromStdString((runs / "run1.esv").string()));
    save_as("run2.esv");
    EXPECT_TRUE(fs::is_regular_file(runs / "run1.esv"));
    EXPECT_TRUE(fs::is_regular_file(runs / "run2.esv"));
    files.typed = {""};
    window.action(Control::IDM_FILEOPEN)->trigger();
    fs::remove_all(runs);
    save_as("");

    // One entry per dialog: two saves, a cancelled open, a cancelled save. The third starts in
    // runs, where both files went; the fourth falls back to the start folder because runs has been
    // removed.
    EXPECT_EQ(files.folders,
              (std::vector<std::string>{start_folder, runs_folder, runs_folder, start_folder}));
    EXPECT_EQ(files.proposals,
              (std::vector<std::string>{"CV.esv", "CV1.esv", "", "CV2.esv"}));
    EXPECT_TRUE(files.typed.empty());
    EXPECT_TRUE(answerer.texts.empty());
    EXPECT_EQ(window.windowTitle().toStdString(), "KURVO - run2.esv");
}

// What Qt remembers of the file dialogs goes to the program's own folder:
// nothing in the user's home or shared configuration changes.
TEST_F(FileDialogFolderTest, QtRemembersTheDialogsInTheProgramsFolderOnly)
{
    const fs::path own = dir.path() / "own";
    fs::create_directories(own);
    shell::keep_qt_settings_in(own);
    // Both variables must be set: a path cannot be built from a null pointer.
    const fs::path home = std::getenv("HOME");
    const fs::path shared = std::getenv("XDG_CONFIG_HOME");
    window.show();
    QApplication::processEvents();

    save_as(QString::fromStdString((dir.path() / "run1.esv").string()));

    EXPECT_TRUE(fs::is_regular_file(own / "QtProject.conf"));
    EXPECT_TRUE(fs::is_empty(home));
    EXPECT_TRUE(fs::is_empty(shared));
}

}  // namespace
}  // namespace kurvo
