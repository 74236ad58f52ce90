/*
 * Operates the board setup window as a user would, through its fields, buttons and keys, and
 * checks what reaches the dialog object and the INI file. The window blocks while it is open, so
 * the user's steps are queued on a timer beforehand and run inside its event loop. The file dialog
 * blocks in the same way, and a repeating timer finds it and answers it. Message boxes go to the
 * modal answerer, whose recorded texts show what was refused.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QAbstractItemView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "base/profile.h"
#include "boards/simulated/board_setup_dialog.h"
#include "boards/simulated_qt/board_setup_window.h"
#include "boards/simulated_qt/qt_board_windows.h"
#include "tests/shell/modal_answerer.h"
#include "tests/support/local_companion.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

// Searches the nested children too and compares the whole caption, returning the first match. The
// result is null if no button fits, and the callers use it unchecked, so a changed caption has to
// be changed in the tests as well.
QPushButton* button_named(QWidget& window, const QString& caption)
{
    for (auto* b : window.findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

TEST(BoardSetupWindow, RefusedEntriesKeepItOpenAndOkStoresTheEntries)
{
    testing::TempDir dir;
    const std::filesystem::path ini = dir.path() / "analog.ini";
    testing::ModalAnswerer answerer;
    BoardSetupDialog dialog(ini, false, KURVO_DRIVER_CHECK);
    shell::BoardSetupWindow window(dialog, nullptr, [] {});
    EXPECT_EQ(window.windowTitle(), "AD/DA ボードの設定");
    // Choosing a cell replaces the parameter fields, so this has to come before they are counted
    // or read.
    window.cell()->setCurrentIndex(1);  // the dummy cell
    ASSERT_EQ(window.parameters().size(), 4u);
    EXPECT_EQ(window.parameters()[1]->text(), "250");

    // exec() returns only when the window closes, so the steps are queued here and run once its
    // loop starts. The last OK must be accepted, or exec() would go on waiting.
    QTimer::singleShot(0, &window, [&] {
        // 20 lies below the lower limit of 100, so this OK has to be refused.
        window.tick()->setText("20");
        button_named(window, "OK")->click();
        // The refusal is shown and the dialog stays, entries as typed.
        EXPECT_EQ(answerer.texts.size(), 1u);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.tick()->text(), "20");

        window.tick()->setText("500");
        window.resolution()->setCurrentIndex(0);
        window.range()->setCurrentIndex(2);
        window.noise()->setText("3");
        window.parameters()[0]->setText("22");
        button_named(window, "OK")->click();
    });
    EXPECT_EQ(window.exec(), QDialog::Accepted);
    ASSERT_FALSE(answerer.texts.empty());
    EXPECT_EQ(answerer.texts[0], "割り込み周期は 100 から 10000 までの整数 (µs) で入力してください。");
    EXPECT_TRUE(dialog.confirmed());
    // The default is empty, so a key that was never written fails the comparison instead of
    // passing unnoticed.
    const auto value = [&](const char* section, const char* key) {
        return get_private_profile_string(section, key, "", 255, ini);
    };
    EXPECT_EQ(value("Board", "TickMicroseconds"), "500");
    // The INI file holds the value behind the choice, not its index: index 0 is stored as 10 here,
    // and range index 2 as 10000.
    EXPECT_EQ(value("Board", "Resolution"), "10");
    EXPECT_EQ(value("Board", "RangeMillivolts"), "10000");
    EXPECT_EQ(value("Board", "Noise"), "3");
    EXPECT_EQ(value("Cell", "Resistance"), "22");
}

TEST(BoardSetupWindow, TheDriverLibraryIsTypedOrPickedCheckedOnOkAndStored)
{
    testing::TempDir dir;
    const std::filesystem::path ini = dir.path() / "analog.ini";
    // This file is never created, so OK has to refuse its path.
    const std::string bogus = (dir.path() / "libbogus.so").string();
    testing::ModalAnswerer answerer;
    BoardSetupDialog dialog(ini, true, KURVO_DRIVER_CHECK);
    shell::BoardSetupWindow window(dialog, nullptr, [] {});
    EXPECT_EQ(window.library()->text(), "");

    // The file dialog is answered as an operator would: look at what it
    // offers, then pick the example library.
    QStringList offered_filters;
    QString offered_title;
    // The click on the browse button does not return while the file dialog is open. The timer
    // therefore fires repeatedly inside that loop until the dialog is visible and its widgets are
    // found.
    QTimer picker;
    QObject::connect(&picker, &QTimer::timeout, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!files || !files->isVisible()) return;
        offered_filters = files->nameFilters();
        offered_title = files->windowTitle();
        // These are the object names inside Qt's own file dialog; a native dialog would have no
        // such children.
        auto* name = files->findChild<QLineEdit*>("fileNameEdit");
        auto* buttons = files->findChild<QDialogButtonBox*>("buttonBox");
        if (!name || !buttons) return;
        // setFocus() gives a field the keyboard focus only while its window is the active one.
        QApplication::setActiveWindow(files);
        name->setFocus();
        QTest::keyClicks(name, KURVO_EXAMPLE_DRIVER);
        buttons->button(QDialogButtonBox::Open)->click();
        if (files->isVisible()) {
            ADD_FAILURE() << "the file dialog did not take the example library";
            // Closing the dialog lets the browse click return, so a failure is reported without
            // hanging the test.
            files->reject();
        }
    });

    QTimer::singleShot(0, &window, [&] {
        QTest::keyClicks(window.library(), QString::fromStdString(bogus));
        button_named(window, "OK")->click();
        EXPECT_EQ(answerer.texts.size(), 1u);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.library()->text().toStdString(), bogus);

        picker.start(5);
        window.browse()->click();
        picker.stop();
        EXPECT_EQ(window.library()->text(), KURVO_EXAMPLE_DRIVER);
        button_named(window, "OK")->click();
    });
    EXPECT_EQ(window.exec(), QDialog::Accepted);
    // Still a single message: the example library passed the check on the second OK.
    ASSERT_EQ(answerer.texts.size(), 1u);
    EXPECT_EQ(answerer.texts[0], "アナログドライバ " + bogus +
                                     " が見つかりません。\n別のライブラリを選ぶか、欄を空にして"
                                     "模擬ボードを使ってください。");
    EXPECT_EQ(offered_filters, QStringList{"共有ライブラリ (*.so)"});
    EXPECT_EQ(offered_title, "ドライバのライブラリ");
    EXPECT_EQ(get_private_profile_string("Driver", "Library", "", 4096, ini), KURVO_EXAMPLE_DRIVER);
}

TEST(BoardSetupWindow, ALibraryBehindAHiddenFolderIsTakenAsTyped)
{
    // An operator's home holds hidden tool folders; the library sits in one.
    testing::TempDir home;
    const std::filesystem::path hidden = home.path() / ".local" / "lib" / "libexample.so";
    std::filesystem::create_directories(hidden.parent_path());
    std::filesystem::copy_file(KURVO_EXAMPLE_DRIVER, hidden);
    // A visible entry for the folder list. The hidden folder is not listed by default, so without
    // this one the wait for a row below would run into its timeout.
    std::filesystem::create_directories(home.path() / "measurements");
    // Lets the spelling with ~ lead to the temporary home.
    testing::ScopedEnvironment home_variable("HOME", home.path().string());

    // The same file as an absolute path, relative to the folder the dialog shows, and relative to
    // the home folder. Each must end up as the absolute path.
    for (const QString& typed : {QString::fromStdString(hidden.string()),
                                QString(".local/lib/libexample.so"),
                                QString("~/.local/lib/libexample.so")}) {
        SCOPED_TRACE(typed.toStdString());
        testing::TempDir dir;
        testing::ModalAnswerer answerer;
        BoardSetupDialog dialog(dir.path() / "analog.ini", true, KURVO_DRIVER_CHECK);
        shell::BoardSetupWindow window(dialog, nullptr, [] {});
        // The dialog opens on the home folder, where the last library was.
        window.library()->setText(QString::fromStdString((home.path() / "libold.so").string()));

        QTimer picker;
        QObject::connect(&picker, &QTimer::timeout, [&] {
            auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!files || !files->isVisible()) return;
            // Stopped first because the wait below runs the event loop, where another tick would
            // enter this function again and type the path twice.
            picker.stop();
            // The operator reads the folder before typing; so has the dialog.
            auto* list = files->findChild<QAbstractItemView*>("listView");
            const bool shown = QTest::qWaitFor(
                [list] { return list->model()->rowCount(list->rootIndex()) > 0; }, 10000);
            EXPECT_TRUE(shown) << "the file dialog never showed the home folder";
            auto* name = files->findChild<QLineEdit*>("fileNameEdit");
            QApplication::setActiveWindow(files);
            name->setFocus();
            QTest::keyClicks(name, typed);
            files->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open)->click();
            if (files->isVisible()) {
                ADD_FAILURE() << "the file dialog did not take the library";
                // The timer is already stopped, so nothing else would close the dialog and let the
                // browse click return.
                files->reject();
            }
        });
        picker.start(5);
        window.browse()->click();
        // The window itself is never run here; only the path handed back by the file dialog is
        // under test.
        EXPECT_EQ(window.library()->text().toStdString(), hidden.string());
        EXPECT_TRUE(answerer.texts.empty());
    }
}

TEST(BoardSetupWindow, EscapeCancelsAndStoresNothing)
{
    testing::TempDir dir;
    const std::filesystem::path ini = dir.path() / "analog.ini";
    BoardSetupDialog dialog(ini, true, KURVO_DRIVER_CHECK);
    shell::BoardSetupWindow window(dialog, nullptr, [] {});
    QTimer::singleShot(0, &window, [&] {
        window.tick()->setText("300");
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    EXPECT_EQ(window.exec(), QDialog::Rejected);
    EXPECT_TRUE(dialog.closed());
    EXPECT_FALSE(dialog.confirmed());
    // The file did not exist beforehand, so this also shows that merely opening the window writes
    // nothing.
    EXPECT_FALSE(std::filesystem::exists(ini));
}

// The largest cell, the reversible couple with 13 values, on a board that is
// already open (with the note below the columns): the whole dialog and its
// title bar stay clear of a desktop panel on a 1024 x 768 screen.
TEST(BoardSetupWindow, FitsA1024By768ScreenWithItsTitleBarAndAPanel)
{
    constexpr int kTitleBar = 32;
    constexpr int kPanel = 48;
    testing::TempDir dir;
    BoardSetupDialog dialog(dir.path() / "analog.ini", true, KURVO_DRIVER_CHECK);
    shell::BoardSetupWindow window(dialog, nullptr, [] {});
    // Guards the loop itself: the final check fails if the largest cell was never among those
    // measured.
    int most_values = 0;
    for (int cell = 0; cell < window.cell()->count(); ++cell) {
        window.cell()->setCurrentIndex(cell);
        most_values = std::max(most_values, static_cast<int>(window.parameters().size()));
        window.show();
        // Each cell brings its own number of fields, so the window is fitted to them again before
        // it is measured.
        window.adjustSize();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // 768 - 32 - 48 leaves 688 pixels. The title bar is allowed for separately, so the limit
        // also holds where the frame geometry includes none.
        EXPECT_LE(window.frameGeometry().height(), 768 - kTitleBar - kPanel) << cell;
        EXPECT_LE(window.frameGeometry().width(), 1024) << cell;
        // The window must not meet the limit by being squeezed below the size its contents need.
        EXPECT_GE(window.height(), window.minimumSizeHint().height()) << cell;
    }
    EXPECT_EQ(most_values, 13);
}

TEST(BoardSetupWindow, F1AndTheHelpButtonOpenTheBoardsTopic)
{
    testing::TempDir dir;
    BoardSetupDialog dialog(dir.path() / "analog.ini", false, KURVO_DRIVER_CHECK);
    std::vector<int> contexts;
    shell::QtBoardWindows windows;
    windows.set_help([&](int context) { contexts.push_back(context); });
    // The window is created inside show_setup(), so the queued steps have to look it up as the
    // active modal widget.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<shell::BoardSetupWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // F1 is pressed in three different kinds of field, since each gets the key first and must
        // let it through to the window.
        for (QWidget* field : {static_cast<QWidget*>(window->tick()),
                               static_cast<QWidget*>(window->cell()),
                               static_cast<QWidget*>(window->library())}) {
            field->setFocus();
            QTest::keyClick(field, Qt::Key_F1);
        }
        button_named(*window, "ﾍﾙﾌﾟ")->click();
        EXPECT_TRUE(window->isVisible());
        // Ends the modal loop so that show_setup() returns; asking for help has left the window
        // open.
        QTest::keyClick(window->tick(), Qt::Key_Escape);
    });
    windows.show_setup(dialog, nullptr);
    // Three F1 presses and one click on the help button, each asking for the same topic.
    EXPECT_EQ(contexts, (std::vector<int>{9000, 9000, 9000, 9000}));
    EXPECT_FALSE(dialog.confirmed());
}

}  // namespace
}  // namespace kurvo
