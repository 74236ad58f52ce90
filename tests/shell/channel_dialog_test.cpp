#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

#include "app/shell/kurvo_window.h"
#include "data/settings.h"
#include "driver/simulated_board.h"
#include "tests/shell/dialog_player.h"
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
    static void key(QDialog& dialog, Qt::Key k) { QTest::keyClick(dialog.focusWidget(), k); }
    static QString focus(QDialog& dialog) { return dialog.focusWidget()->objectName(); }
    static QComboBox& list(QDialog& dialog, const char* name)
    {
        return *dialog.findChild<QComboBox*>(name);
    }
    void open_from_menu() { window.action(Control::ID_ENV_CHANNEL)->trigger(); }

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
        EXPECT_EQ(focus(d), "CommandHelp");
        QComboBox& y = list(d, "ComboAD1");
        ASSERT_EQ(y.count(), 4);
        EXPECT_EQ(y.itemText(3).toStdString(), "ADﾁｬﾝﾈﾙ3");
        EXPECT_EQ(y.currentIndex(), 1);
        EXPECT_EQ(list(d, "ComboDA0").count(), 2);

        // Tab walks the controls in their design order and comes round.
        std::vector<QString> order;
        for (int i = 0; i < 8; ++i) {
            key(d, Qt::Key_Tab);
            order.push_back(focus(d));
        }
        EXPECT_EQ(order, (std::vector<QString>{"CommandOK", "CommandCancel", "ComboAD0", "ComboAD1",
                                               "ComboAD3", "ComboAD2", "ComboDA0", "CommandHelp"}));

        for (int i = 0; i < 4; ++i) key(d, Qt::Key_Tab);
        ASSERT_EQ(focus(d), "ComboAD1");
        key(d, Qt::Key_Down);
        key(d, Qt::Key_Down);
        EXPECT_EQ(y.currentIndex(), 3);
        key(d, Qt::Key_Return);  // the default button, wherever the focus is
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
        key(d, Qt::Key_Down);
        EXPECT_EQ(list(d, "ComboAD0").currentIndex(), 1);
        key(d, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    open_from_menu();
    ASSERT_TRUE(player.played());
    EXPECT_EQ(window.logic().state.nInputChannel0, 0);
}

}  // namespace
}  // namespace kurvo
