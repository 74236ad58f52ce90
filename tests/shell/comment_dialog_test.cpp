/*
 * Drives the comment dialog on the real window with key presses and follows each text to where it
 * ends up: the window's state, the board's INI file and the status bar. A DialogPlayer has to be
 * set up before each open_from_menu, which returns once the modal dialog has closed, so stored
 * values are checked after it. One test confirms with Enter and opens the dialog again; the other
 * leaves with Escape.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "base/profile.h"
#include "boards/simulated/simulated_board.h"
#include "shell/kurvo_window.h"
#include "state/settings.h"
#include "tests/shell/dialog_player.h"
#include "tests/shell/focus_keys.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

class CommentDialogWidgets : public ::testing::Test {
protected:
    CommentDialogWidgets()
    {
        window.show();
        QApplication::processEvents();
    }
    // The keys go to whichever widget has the focus, so a script must move there first.
    static void type(QDialog& dialog, const char* text)
    {
        QTest::keyClicks(dialog.focusWidget(), text);
    }
    static QString text(QDialog& dialog, const char* name)
    {
        return dialog.findChild<QLineEdit*>(name)->text();
    }
    void open_from_menu() { window.action(Control::IDM_SETUPCOMMENT)->trigger(); }
    std::string status_bar() const
    {
        return static_cast<QLabel*>(window.widget(Control::Panel3DStatusBar))->text().toStdString();
    }
    std::string driver_ini(const char* key) const
    {
        // Reads the file itself, not the window's state; "(missing)" tells a key that was not
        // written from one holding a default text.
        return get_private_profile_string("System", key, "(missing)", 255, ini);
    }

    testing::TempDir dir;
    testing::ManualClock clock;
    SimulatedBoard board{clock, dir.path()};
    Settings settings{"kurvo", dir.path()};
    shell::KurvoWindow window{board, settings, clock, dir.path()};
    std::filesystem::path ini = dir.path() / "analog.ini";  // the board's own INI file
};

TEST_F(CommentDialogWidgets, MenuItemOpensItAndEnterStoresWhatWasTyped)
{
    // Makes sure the window uses the same INI file that driver_ini reads; otherwise the later
    // checks would look in the wrong place.
    ASSERT_EQ(window.logic().state.ini_file_path, ini.string());
    testing::DialogPlayer player("CommentDlg", [](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "注釈の設定");
        EXPECT_EQ(testing::focus_name(d), "CommandOK");
        EXPECT_EQ(text(d, "TextName"), "");
        EXPECT_EQ(text(d, "TextCPU"), "Unknown CPU");
        EXPECT_EQ(text(d, "TextOutName"), "Unknown Output Device");

        // Nine Tabs make a full round back to CommandOK, so the steps below count from there.
        EXPECT_EQ(testing::focus_after_tabs(d, 9),
                  (std::vector<QString>{"CommandCancel", "TextName", "TextSample", "TextComment",
                                        "CommandHelp", "TextCPU", "TextInName", "TextOutName",
                                        "CommandOK"}));

        testing::press(d, Qt::Key_Tab);
        testing::press(d, Qt::Key_Tab);
        ASSERT_EQ(testing::focus_name(d), "TextName");
        type(d, " Tanaka ");  // blanks at the ends are kept as typed
        testing::press(d, Qt::Key_Tab);
        type(d, "KCl");
        // From TextSample the three Tabs pass TextComment and CommandHelp to reach TextCPU.
        for (int i = 0; i < 3; ++i) testing::press(d, Qt::Key_Tab);
        ASSERT_EQ(testing::focus_name(d), "TextCPU");
        // Selects the text already there, so that typing replaces "Unknown CPU" instead of adding
        // to it.
        testing::press(d, Qt::Key_A, Qt::ControlModifier);
        type(d, "Lab PC 3 ");
        testing::press(d, Qt::Key_Return);  // the default button, also from a text box
        EXPECT_FALSE(d.isVisible());
    });
    open_from_menu();
    ASSERT_TRUE(player.played());
    const MeasurementState& s = window.logic().state;
    EXPECT_EQ(s.operator_name, " Tanaka ");
    EXPECT_EQ(s.sample_name, "KCl");
    EXPECT_EQ(driver_ini("CPU"), "Lab PC 3 ");
    // This field was not touched, yet Enter writes the default it showed; compare the Escape test,
    // where the CPU key stays missing.
    EXPECT_EQ(driver_ini("InName0"), "Unknown Input Device");
    // One blank, then four texts joined by ", ". The name's own leading blank makes two at the
    // start, and the two empty texts leave bare separators at the end.
    EXPECT_EQ(status_bar(), "  Tanaka , KCl, , ");

    // The next opening shows what was stored.
    testing::DialogPlayer again("CommentDlg", [](QDialog& d) {
        EXPECT_EQ(text(d, "TextName"), " Tanaka ");
        EXPECT_EQ(text(d, "TextCPU"), "Lab PC 3 ");
        testing::press(d, Qt::Key_Escape);
    });
    // The first player stopped its timer once it had played, so this opening is left to the
    // second.
    open_from_menu();
    EXPECT_TRUE(again.played());
}

TEST_F(CommentDialogWidgets, EscapeStoresNothingAndTheSummaryIsShownAnyway)
{
    testing::DialogPlayer player("CommentDlg", [](QDialog& d) {
        d.findChild<QLineEdit*>("TextName")->setFocus();
        type(d, "Suzuki");
        d.findChild<QLineEdit*>("TextCPU")->setFocus();
        type(d, " changed");
        testing::press(d, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    open_from_menu();
    ASSERT_TRUE(player.played());
    EXPECT_EQ(window.logic().state.operator_name, "");
    // The default shown in the dialog was not written either, so opening it alone leaves the key
    // out of the file.
    EXPECT_EQ(driver_ini("CPU"), "(missing)");
    // Four empty texts leave the leading blank and three separators; an untouched label would not
    // show them.
    EXPECT_EQ(status_bar(), " , , , ");
}

}  // namespace
}  // namespace kurvo
