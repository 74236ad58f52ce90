/*
 * Drives a real FileDialog over a temporary home folder, typing a path through a hidden folder and
 * clicking Open. exec() blocks, so the typing and clicking sit in a zero-delay timer that fires
 * inside its event loop; the checks on the chosen path follow once exec() returns.
 */
#include <filesystem>
#include <fstream>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "widgets/file_dialog.h"
#include "tests/shell/modal_answerer.h"
#include "tests/support/local_companion.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

// Qt adds the default suffix to a name typed without one; a run in a hidden
// folder of the home folder is still found by that name once the dialog has
// read the home folder.
TEST(FileDialog, OpensARunBehindAHiddenFolderNamedWithoutItsSuffix)
{
    testing::TempDir home;
    const std::filesystem::path run = home.path() / ".local" / "runs" / "run1.ESV";
    std::filesystem::create_directories(run.parent_path());
    std::ofstream(run) << "run\n";
    // A visible folder gives the list a row: .local is hidden, so without this one the wait for a
    // row would time out.
    std::filesystem::create_directories(home.path() / "measurements");
    // Must be in place before ~ is expanded, since QDir::homePath() reads HOME.
    testing::ScopedEnvironment home_variable("HOME", home.path().string());
    testing::ModalAnswerer answerer;

    shell::FileDialog files(nullptr);
    files.setAcceptMode(QFileDialog::AcceptOpen);
    files.setFileMode(QFileDialog::ExistingFile);
    files.setNameFilters({"ESV形式(*.esv)", "全ての形式(*.*)"});
    files.setDefaultSuffix("ESV");
    files.setDirectory(QString::fromStdString(home.path().string()));
    QTimer::singleShot(0, &files, [&] {
        auto* list = files.findChild<QAbstractItemView*>("listView");
        EXPECT_TRUE(QTest::qWaitFor(
            [list] { return list->model()->rowCount(list->rootIndex()) > 0; }, 10000))
            << "the dialog never showed the home folder";
        auto* name = files.findChild<QLineEdit*>("fileNameEdit");
        QApplication::setActiveWindow(&files);
        name->setFocus();
        QTest::keyClicks(name, "~/.local/runs/run1");
        // click() does nothing on a disabled button, so the dialog stays visible if Open was not
        // enabled.
        files.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open)->click();
        if (files.isVisible()) {
            ADD_FAILURE() << "the dialog did not take the run";
            // Ends exec(), which would otherwise keep the test waiting.
            files.reject();
        }
    });
    ASSERT_EQ(files.exec(), QDialog::Accepted);
    EXPECT_EQ(files.selectedFiles(), QStringList{QString::fromStdString(run.string())});
    EXPECT_TRUE(answerer.texts.empty());
}

}  // namespace
}  // namespace kurvo
