/*
 * Opens the channel dialog from the real window's menu on a simulated board, works it with key
 * presses and checks what reaches the window's state and its settings. The DialogPlayer must exist
 * before open_from_menu, because that call does not return until the modal dialog has closed; the
 * player's timer runs the script meanwhile. The state is compared afterwards, and played() is
 * asserted first, since an unplayed script would have checked nothing.
 */
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

#include "boards/simulated/simulated_board.h"
#include "shell/kurvo_window.h"
#include "state/settings.h"
#include "tests/shell/dialog_player.h"
#include "tests/shell/focus_keys.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

class ChannelDialogWidgets : public ::testing::Test {
protected:
    ChannelDialogWidgets()
    {
        window.show();
        QApplication::processEvents();
    }
    static QComboBox& list(QDialog& dialog, const char* name)
    {
        return *dialog.findChild<QComboBox*>(name);
    }
    void open_from_menu() { window.action(Control::ID_ENV_CHANNEL)->trigger(); }

    // Built from top to bottom and destroyed in reverse: the folder and clock must outlive the
    // board, settings and window constructed from them.
    testing::TempDir dir;
    testing::ManualClock clock;
    SimulatedBoard board{clock, dir.path()};
    Settings settings{"kurvo", dir.path()};
    shell::KurvoWindow window{board, settings, clock, dir.path()};
};

TEST_F(ChannelDialogWidgets, MenuItemOpensItAndEnterConfirmsTheChannelPickedWithTheKeys)
{
    testing::DialogPlayer player("FormXYChannel", [](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "チャンネルの割り当て設定");
        EXPECT_EQ(testing::focus_name(d), "CommandHelp");
        QComboBox& y = list(d, "ComboAD1");
        // A failed ASSERT here leaves the script, not the test; the player then rejects the
        // dialog.
        ASSERT_EQ(y.count(), 4);
        EXPECT_EQ(y.itemText(3).toStdString(), "ADﾁｬﾝﾈﾙ3");
        EXPECT_EQ(y.currentIndex(), 1);
        EXPECT_EQ(list(d, "ComboDA0").count(), 2);

        // Tab walks the controls in their design order and comes round.
        EXPECT_EQ(testing::focus_after_tabs(d, 9),
                  (std::vector<QString>{"CommandOK", "CommandCancel", "ComboAD0", "ComboAD1",
                                        "ComboAD3", "ComboAD2", "ComboDA0", "TextCurrentRange",
                                        "CommandHelp"}));

        // The nine Tabs ended on CommandHelp, so four more pass OK, Cancel and ComboAD0 to reach
        // ComboAD1.
        for (int i = 0; i < 4; ++i) testing::press(d, Qt::Key_Tab);
        ASSERT_EQ(testing::focus_name(d), "ComboAD1");
        // From entry 1, two steps down reach 3, the last of the four.
        testing::press(d, Qt::Key_Down);
        testing::press(d, Qt::Key_Down);
        EXPECT_EQ(y.currentIndex(), 3);
        testing::press(d, Qt::Key_Return);  // the default button, wherever the focus is
        EXPECT_FALSE(d.isVisible());
    });
    open_from_menu();
    ASSERT_TRUE(player.played());
    EXPECT_EQ(window.logic().state.nInputChannel1, 3);
    EXPECT_EQ(window.logic().state.nInputChannel0, 0);

    // Kept at shutdown like every other setting.
    window.close();
    EXPECT_EQ(settings.read_ini_number("nInputChannel1", -99), 3);
}

TEST_F(ChannelDialogWidgets, EscapeClosesWithoutStoring)
{
    testing::DialogPlayer player("FormXYChannel", [](QDialog& d) {
        d.findChild<QComboBox*>("ComboAD0")->setFocus();
        testing::press(d, Qt::Key_Down);
        EXPECT_EQ(list(d, "ComboAD0").currentIndex(), 1);
        testing::press(d, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    open_from_menu();
    ASSERT_TRUE(player.played());
    // The list stood at 1 when Escape was pressed, so a stored choice would show here as 1.
    EXPECT_EQ(window.logic().state.nInputChannel0, 0);
}

}  // namespace
}  // namespace kurvo
