/*
 * Runs the main window on a simulated board and checks its menus, shortcuts, control layout, help
 * window and hold command from the outside, with simulated keys, clicks and triggered actions. The
 * fixture wires the board's windows and their help requests to the window and makes it active
 * before each test, since the key tests depend on focus. Message boxes are left to an answerer
 * whose list of texts shows what the program said, while dialogs are handled from a timer that
 * fires inside their own event loop. Results that arrive through the event loop are polled for
 * with a time limit.
 */
#include <chrono>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include "boards/simulated/simulated_board.h"
#include "boards/simulated_qt/qt_board_windows.h"
#include "shell/help_window.h"
#include "shell/kurvo_window.h"
#include "shell/plot_canvas.h"
#include "shell/twips.h"
#include "state/settings.h"
#include "tests/shell/modal_answerer.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

// The program's folder holds the help document as the build puts it there.
std::filesystem::path folder_with_help(const std::filesystem::path& folder)
{
    // Throws if the source is missing or the target is already there, so a test cannot go on
    // without its help file. Called in the initializer of the window, it puts the file in place
    // before the window's constructor runs.
    std::filesystem::copy_file(KURVO_HELP_SOURCE, folder / "kurvo.HLP");
    return folder;
}

// The members are built in the order they are declared and destroyed in reverse: the window comes
// last because it refers to the board, the settings and the clock, and it is gone before they are.
class MainWindowShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // As the program does: the board's windows in Qt, its help in the program's viewer.
        board.set_windows(&board_windows);
        // The context number a dialog asks for goes straight to the window's help;
        // show_help(1002), for one, ends at the anchor "context-1002".
        board_windows.set_help([this](int context) { window.show_help(context); });
        window.show();
        window.activateWindow();
        // Shortcuts and focus work only in the active window, and activation is granted by the
        // window system some time after the request.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Waits until the condition holds, letting the event loop run.
    template <typename Done>
    bool wait_for(Done done)
    {
        // At most 200 rounds of 10 ms, about two seconds. The condition is evaluated once more at
        // the end, so it may be called again after it has held and must not change anything.
        for (int i = 0; i < 200 && !done(); ++i) QTest::qWait(10);
        return done();
    }
    QString help_anchor() const
    {
        // A closed or never opened help window gives an empty string, so comparing with an anchor
        // also proves that the help is visible.
        auto* help = window.help_window();
        return help && help->isVisible() ? help->anchor() : QString();
    }
    QMenu* menu(Control id) const { return window.action(id)->menu(); }

    testing::TempDir dir;
    testing::ManualClock clock;
    SimulatedBoard board{clock, dir.path()};
    Settings settings{"kurvo", dir.path()};
    testing::ModalAnswerer answerer;
    shell::QtBoardWindows board_windows;
    shell::KurvoWindow window{board, settings, clock, folder_with_help(dir.path())};
};

// One expected menu line. An empty shortcut means that the item has none, because an empty key
// sequence turns into an empty string.
struct Row {
    const char* caption;  // nullptr: a separator
    const char* shortcut;
};

// Everything is enabled at startup but 保持, which needs a run.
TEST_F(MainWindowShellTest, MenuBarHoldsTheWholeTreeInOrderAllEnabledButTheHold)
{
    const std::vector<std::pair<const char*, std::vector<Row>>> tree = {
        {"ﾌｧｲﾙ(&F)",
         {{"新規作成(&N)", ""}, {"開く(&O)...", ""}, {"上書き保存(&S)", ""},
          {"名前を付けて保存(&A)...", ""}, {nullptr, ""}, {"重ね描き(&L)...", ""},
          {"重ね描きの消去(&D)", ""}, {nullptr, ""}, {"KURVOの終了(&X)", ""}}},
        {"編集(&E)", {{"コピー(&C)", "Ctrl+C"}, {"図のコピー(&P)", ""}}},
        {"表示(&V)",
         {{"水平方向の拡大(&E)", ""}, {"水平方向の縮小(&S)", ""}, {"垂直方向の拡大(&V)", ""},
          {"垂直方向の縮小(&H)", ""}, {nullptr, ""}, {"元の位置に戻す(&H)", ""},
          {"全体表示(&A)", ""}}},
        {"設定(&S)",
         {{"掃引(&W)...", ""}, {"記録の方法(&R)...", ""}, {"注釈の設定(&C)...", ""},
          {nullptr, ""}, {"測定条件の読み込み(&L)...", ""}, {"測定条件の保存(&M)...", ""},
          {nullptr, ""}, {"トリガファイルの参照(&R)...", ""}}},
        {"制御(&C)",
         {{"開始(&C)", "Ctrl+Q"}, {"中断(&P)", "Ctrl+S"}, {"保持(&H)", ""},
          {"連続測定(&S)...", ""}, {nullptr, ""}, {"トリガ(&T)", ""}}},
        {"環境(&V)",
         {{"チャンネルの割り当て(&C)...", ""}, {"AD/DA ボードの設定(&A)...", ""}, {nullptr, ""},
          {"AD/DA バージョン情報(&B)...", ""}}},
        {"ﾍﾙﾌﾟ(&H)",
         {{"目次(&I)", ""}, {"キーワードによる検索(&K)", ""}, {"ｱﾅﾛｸﾞﾄﾞﾗｲﾊﾞのﾍﾙﾌﾟ(&D)", ""},
          {"ヘルプの使い方", ""}, {nullptr, ""}, {"バージョン情報(&A)...", ""}}},
    };
    const QList<QAction*> bar = window.menuBar()->actions();
    // The sizes are asserted before the loops because both lists are indexed together; a missing
    // menu would otherwise be read past the end of the bar.
    ASSERT_EQ(bar.size(), static_cast<qsizetype>(tree.size()));
    for (std::size_t m = 0; m < tree.size(); ++m) {
        const auto& [caption, rows] = tree[m];
        QAction* top = bar[static_cast<qsizetype>(m)];
        EXPECT_EQ(top->text().toStdString(), caption);
        EXPECT_TRUE(top->isEnabled()) << caption;
        const QList<QAction*> items = top->menu()->actions();
        ASSERT_EQ(items.size(), static_cast<qsizetype>(rows.size())) << caption;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            QAction* item = items[static_cast<qsizetype>(i)];
            if (rows[i].caption == nullptr) {
                EXPECT_TRUE(item->isSeparator()) << caption << " " << i;
                // A separator has no caption, and building a std::string from the null pointer
                // below would be undefined.
                continue;
            }
            EXPECT_EQ(item->text().toStdString(), rows[i].caption);
            EXPECT_EQ(item->shortcut().toString().toStdString(), rows[i].shortcut)
                << rows[i].caption;
            EXPECT_EQ(item->isEnabled(), std::string(rows[i].caption) != "保持(&H)")
                << rows[i].caption;
            EXPECT_FALSE(item->isChecked()) << rows[i].caption;
        }
    }
}

// Starts a run from the menu and compares the enabled state of items and buttons with a table. The
// start is complete when trigger() returns, its message having been answered on the way, so
// nothing is waited for.
TEST_F(MainWindowShellTest, DuringARunOnlyTheRunsOwnItemsAreDisabled)
{
    window.action(Control::IDM_CONTROLCONTINUE)->trigger();
    ASSERT_EQ(window.logic().state.sweep_running, kTrue);
    // For File, Edit and Setup the whole menu is off and the items listed from it are off as well.
    // In the control menu the items differ: start and series are off, while pause and trigger stay
    // on.
    const std::vector<std::pair<Control, bool>> enabled = {
        {Control::IDM_FILE, false},          {Control::IDM_FILESAVEAS, false},
        {Control::IDM_EDIT, false},          {Control::IDM_EDITCOPY, false},
        {Control::IDM_SETUP, false},         {Control::IDM_SETUPSWEEP, false},
        {Control::IDM_CONTROLCONTINUE, false}, {Control::IDM_CONTROLPAUSE, true},
        {Control::IDM_CONTROLSERIES, false}, {Control::IDM_CONTROLTRIGGER, true},
        {Control::IDM_VIEW, true},
        {Control::IDM_VIEWHOME, true},       {Control::ID_ENV, true},
        {Control::ID_ENV_ADDASETUP, true},   {Control::IDM_HLEP, true},
        {Control::IDM_HELPABOUT, true},
    };
    for (const auto& [item, on] : enabled)
        EXPECT_EQ(window.action(item)->isEnabled(), on) << static_cast<int>(item);
    const std::vector<std::pair<Control, bool>> buttons = {
        {Control::ReadyButton, false},  {Control::ContinueButton, false},
        {Control::PauseButton, true},   {Control::ClearButton, false},
        {Control::OptionButton, true},  {Control::HomeButton, true},
        {Control::FitButton, true},     {Control::HorzExpandButton, true},
    };
    for (const auto& [button, on] : buttons)
        EXPECT_EQ(window.button(button)->isEnabled(), on) << static_cast<int>(button);
    // Ends the run, so that the window is not torn down in the middle of one.
    window.action(Control::IDM_CONTROLPAUSE)->trigger();
}

// Plays a series of shortcuts from different focus widgets. A shortcut that works brings up one
// message, so the number of messages tells whether a key press got through.
TEST_F(MainWindowShellTest, CtrlQAndCtrlSWorkWhereverTheFocusIsButOnlyWhileTheirItemIsEnabled)
{
    struct Step {
        QWidget* focus;
        Qt::Key key;
        // The total since the start of the test, not the number for this step.
        int messages_after;
        int16_t running_after;
    };
    // Traced by count: the first Ctrl+S gives message 1 and the second none; Ctrl+Q gives message
    // 2 and starts the run, its repeat gives none; the last Ctrl+S gives message 3 and stops the
    // run.
    const std::vector<Step> steps = {
        // Both are enabled at startup: the stop command runs fully once.
        {window.widget(Control::HScrollBar), Qt::Key_S, 1, kFalse},
        {window.widget(Control::VScrollBar), Qt::Key_S, 1, kFalse},  // now disabled
        {window.button(Control::HomeButton), Qt::Key_Q, 2, kTrue},
        {window.canvas(), Qt::Key_Q, 2, kTrue},  // disabled while running
        {window.button(Control::PauseButton), Qt::Key_S, 3, kFalse},
    };
    for (const Step& step : steps) {
        // The message of the previous step had the front; the operator is back in the window.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        step.focus->setFocus();
        QTest::keyClick(step.focus, step.key, Qt::ControlModifier);
        ASSERT_TRUE(wait_for([&] {
            return answerer.texts.size() >= static_cast<std::size_t>(step.messages_after);
        })) << &step - steps.data();
        // For a step that must do nothing the count is already right, so the wait above ends at
        // once. These 50 ms give an unwanted message time to appear before the exact comparison.
        QTest::qWait(50);
        EXPECT_EQ(answerer.texts.size(), static_cast<std::size_t>(step.messages_after));
        EXPECT_EQ(window.logic().state.sweep_running, step.running_after);
    }
    EXPECT_EQ(answerer.texts[0], "測定機器のスイッチを切ってください!");
    EXPECT_EQ(answerer.texts[1],
              "ﾁｬﾝﾈﾙ#0に待機電位を出力しました。測定機器のｽｲｯﾁを入れてください!");
}

// Opens each menu, presses F1 in its popup and waits for the topic that belongs to that menu. The
// first two menus are opened from the keyboard, the others by setting the active action of the
// bar.
TEST_F(MainWindowShellTest, F1InAnOpenMenuOpensThatMenusTopic)
{
    // Through their access keys, as an operator opens them.
    const std::vector<std::pair<Qt::Key, QString>> by_key = {
        {Qt::Key_F, "context-8000"}, {Qt::Key_C, "context-8400"}};
    for (const auto& [key, anchor] : by_key) {
        QTest::keyClick(&window, key, Qt::AltModifier);
        ASSERT_TRUE(wait_for([] { return QApplication::activePopupWidget() != nullptr; }));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_F1);
        ASSERT_TRUE(wait_for([&] { return help_anchor() == anchor; })) << anchor.toStdString();
        // F1 must also have closed the menu, not only opened the help on top of it.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        // Closing the help empties help_anchor(), and the window needs to be active again for the
        // next Alt key to reach its menu bar.
        window.help_window()->close();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Every other top-level menu, opened on the bar.
    const std::vector<std::pair<Control, QString>> by_bar = {
        {Control::IDM_EDIT, "context-8100"}, {Control::IDM_VIEW, "context-8200"},
        {Control::IDM_SETUP, "context-8300"}, {Control::ID_ENV, "context-8500"},
        {Control::IDM_HLEP, "context-8600"}};
    // The help stays open between these rounds. Each anchor differs from the one before, so a page
    // left over from the last round cannot satisfy the wait.
    for (const auto& [id, anchor] : by_bar) {
        window.menuBar()->setActiveAction(window.action(id));
        ASSERT_TRUE(wait_for([&] { return QApplication::activePopupWidget() == menu(id); }));
        QTest::keyClick(menu(id), Qt::Key_F1);
        ASSERT_TRUE(wait_for([&] { return help_anchor() == anchor; })) << anchor.toStdString();
    }
}

TEST_F(MainWindowShellTest, F1InTheWindowAndTheThreeHelpItemsOpenTheContents)
{
    window.button(Control::HomeButton)->setFocus();
    QTest::keyClick(window.button(Control::HomeButton), Qt::Key_F1);
    ASSERT_TRUE(wait_for([&] { return help_anchor() == "contents"; }));
    QTextBrowser* browser = window.help_window()->browser();
    EXPECT_TRUE(browser->toPlainText().contains("KURVO ヘルプ 目次"));
    EXPECT_LT(browser->verticalScrollBar()->value(), 20);  // at the top

    // Each item is tried from another topic. If the help still stood at the contents, the second
    // wait would succeed even for an item that did nothing.
    for (Control item : {Control::IDM_HELPINDEX, Control::ID_HELP_KEYWORD, Control::ID_HELP_HELP}) {
        window.show_help(1002);  // somewhere else first
        ASSERT_TRUE(wait_for([&] { return help_anchor() == "context-1002"; }));
        window.action(item)->trigger();
        EXPECT_TRUE(wait_for([&] { return help_anchor() == "contents"; })) << static_cast<int>(item);
    }
    EXPECT_TRUE(answerer.texts.empty());
}

// The help window's contents button, clicked as the operator's mouse does:
// through the window system, which drops a click on a window that a modal
// dialog blocks.
void click_contents(shell::HelpWindow& help)
{
    // The button is found by its caption. The click goes to the native window, so the button's
    // centre is first converted to the coordinates of the help window.
    for (auto* b : help.findChildren<QPushButton*>())
        if (b->text() == "目次(&C)")
            QTest::mouseClick(help.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              b->mapTo(&help, b->rect().center()));
}

// Opens five dialogs in turn, presses F1 in each and then uses the help window while the dialog is
// still open. All of this happens in a timer callback, because the trigger does not return until
// the dialog is closed.
TEST_F(MainWindowShellTest, F1InAnOpenDialogOpensItsTopicInAWindowTheDialogDoesNotBlock)
{
    const std::pair<Control, QString> dialogs[] = {
        {Control::IDM_SETUPSWEEP, "context-1002"}, {Control::ID_SETUP_RECORD, "context-1000"},
        {Control::ID_ENV_CHANNEL, "context-1001"}, {Control::IDM_SETUPCOMMENT, "context-2000"},
        {Control::ID_ENV_ADDASETUP, "context-9000"}};
    for (const auto& [item, anchor] : dialogs) {
        bool seen = false;
        // Armed before the trigger, so that it fires within the event loop of the dialog. A failed
        // ASSERT in here leaves only the lambda, not the test.
        QTimer::singleShot(50, &window, [&, anchor = anchor] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            QTest::keyClick(dialog, Qt::Key_F1);
            seen = wait_for([&] { return help_anchor() == anchor; });
            // A position above zero shows that the browser has scrolled down to the topic instead
            // of staying at the top of the document.
            EXPECT_GT(window.help_window()->browser()->verticalScrollBar()->value(), 0);
            // The help is not blocked by the dialog: the operator can use it.
            click_contents(*window.help_window());
            EXPECT_TRUE(wait_for([&] { return help_anchor() == "contents"; }))
                << anchor.toStdString();
            // Ends the dialog's event loop and lets the trigger below return; without it the test
            // would hang.
            static_cast<QDialog*>(dialog)->reject();
        });
        window.action(item)->trigger();
        // Catches a callback that has not run or has left early, which its own checks could not
        // report.
        EXPECT_TRUE(seen) << anchor.toStdString();
        // The help stays open once the dialog has gone.
        ASSERT_NE(window.help_window(), nullptr);
        EXPECT_TRUE(window.help_window()->isVisible()) << anchor.toStdString();
        // The next round has to open the help again by itself, as a hidden window has no anchor.
        window.help_window()->close();
    }
}

// Checks that one help window serves both the main window and a dialog, that Esc in the dialog
// closes the dialog alone, and that Esc in the help closes the help alone.
TEST_F(MainWindowShellTest, HelpStaysOpenUntilTheOperatorClosesItWithEsc)
{
    window.button(Control::HomeButton)->setFocus();
    QTest::keyClick(window.button(Control::HomeButton), Qt::Key_F1);
    ASSERT_TRUE(wait_for([&] { return help_anchor() == "contents"; }));
    shell::HelpWindow* opened_from_the_window = window.help_window();

    // A dialog's help, and the dialog closed by its own Esc.
    bool played = false;
    QTimer::singleShot(50, &window, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        QTest::keyClick(dialog, Qt::Key_F1);
        EXPECT_TRUE(wait_for([&] { return help_anchor() == "context-1000"; }));
        // The help has come to the front, so the dialog is made active again; otherwise
        // focusWidget() could be in the help and Esc would close the wrong window.
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        played = !dialog->isVisible();
    });
    window.action(Control::ID_SETUP_RECORD)->trigger();
    ASSERT_TRUE(played);
    QTest::qWait(50);
    // The same pointer as before the dialog: the existing window was moved to the new topic, not
    // replaced.
    ASSERT_EQ(window.help_window(), opened_from_the_window);
    EXPECT_TRUE(window.help_window()->isVisible());
    EXPECT_EQ(help_anchor(), "context-1000");

    shell::HelpWindow& help = *window.help_window();
    help.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&help));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(help.isVisible());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MainWindowShellTest, AMissingHelpFileIsReportedNotShown)
{
    // Removed after the window was built, so the loss has to be noticed when the help is asked
    // for.
    std::filesystem::remove(dir.path() / "kurvo.HLP");
    window.action(Control::IDM_HELPINDEX)->trigger();
    ASSERT_TRUE(wait_for([&] { return !answerer.texts.empty(); }));
    EXPECT_EQ(answerer.texts[0], "ヘルプファイル " + (dir.path() / "kurvo.HLP").string() +
                                     " を開けません。ファイルがプログラムと同じフォルダにあるか確認してください。");
    EXPECT_EQ(window.help_window(), nullptr);
}

// Compares geometry with the design values in twips, 1440 to the inch. At 96 dpi that is 15 twips
// per pixel: a 360 twip button is 24 pixels wide, and the 615 twip toolbar is 41 pixels high.
TEST_F(MainWindowShellTest, ControlsSitAtTheirDesignPlacesWithIconRedForegroundAndSizableFrame)
{
    // Left and width can be checked against the neighbour: 240 + 360 = 600 is where ContinueButton
    // starts, and 3960 + 360 = 4320 puts FitButton directly beside HomeButton.
    const struct {
        Control control;
        int left, top, width, height;
    } places[] = {
        // The hold button sits beside 中断; the buttons and read-outs after
        // it have moved one button to the right.
        {Control::ReadyButton, 240, 120, 360, 360},    {Control::ContinueButton, 600, 120, 360, 360},
        {Control::PauseButton, 960, 120, 360, 360},    {Control::HoldButton, 1320, 120, 360, 360},
        {Control::OptionButton, 2040, 120, 360, 360},  {Control::HomeButton, 3960, 120, 360, 360},
        // The read-outs make room for the fit button beside Home.
        {Control::FitButton, 4320, 120, 360, 360},     {Control::XText, 4920, 120, 1095, 390},
        {Control::YText, 6120, 120, 1095, 390},        {Control::StatusText, 7320, 120, 1095, 390},
        {Control::Option3DUp, 240, 120, 735, 270},
        {Control::Option3DDown, 240, 480, 855, 270},   {Control::Panel3DTimes, 240, 840, 855, 375},
    };
    for (const auto& p : places)
        EXPECT_EQ(window.widget(p.control)->geometry(),
                  shell::twips_rect(window, p.left, p.top, p.width, p.height))
            << static_cast<int>(p.control);
    const int dpi = window.logicalDpiY();
    // Only the heights are compared for the two bars, and only the size for the sweep pad; their
    // positions are not part of this check.
    EXPECT_EQ(window.widget(Control::ToolBar)->height(), shell::twips_to_pixels(615, dpi));
    EXPECT_EQ(window.widget(Control::Panel3DStatusBar)->height(), shell::twips_to_pixels(375, dpi));
    EXPECT_EQ(window.widget(Control::PanelSweepPad)->size(),
              shell::twips_rect(window, 0, 0, 1335, 1335).size());
    EXPECT_EQ(static_cast<QLabel*>(window.widget(Control::StatusText))->text(), "100.0%");

    EXPECT_FALSE(window.windowIcon().pixmap(32, 32).isNull());
    EXPECT_EQ(window.canvas()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint));
    EXPECT_NE(window.minimumSize(), window.maximumSize());
    const QSize before = window.QWidget::size();
    window.resize(before + QSize(40, 30));
    // The window system may apply a new size later than the call, so the size is waited for.
    EXPECT_TRUE(wait_for([&] { return window.QWidget::size() == before + QSize(40, 30); }));
}

// Follows one run through hold, resume, a second hold and the stop, and checks that the button,
// the menu item, the status line and the state agree after each step.
TEST_F(MainWindowShellTest, TheHoldButtonAndItemHoldAndResumeARun)
{
    QAbstractButton* hold = window.button(Control::HoldButton);
    QAction* item = window.action(Control::IDM_CONTROLHOLD);
    auto* status = static_cast<QLabel*>(window.widget(Control::Panel3DStatusBar));
    EXPECT_FALSE(hold->isEnabled());
    EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(hold->toolTip().isEmpty());

    QTest::mouseClick(window.button(Control::ContinueButton), Qt::LeftButton);
    ASSERT_TRUE(wait_for([&] { return window.logic().state.sweep_running == kTrue; }));
    // A run counts as started before this reaches zero; the hold commands are expected to be
    // enabled only from here on.
    ASSERT_TRUE(wait_for([&] { return window.logic().state.release_pending == 0; }));
    EXPECT_TRUE(hold->isEnabled());
    EXPECT_TRUE(item->isEnabled());

    QTest::mouseClick(hold, Qt::LeftButton);
    EXPECT_TRUE(window.logic().state.run_held);
    EXPECT_TRUE(hold->isChecked());
    EXPECT_EQ(item->text().toStdString(), "再開(&R)");
    // The clock is moved by hand, so the held time reads 3 seconds however long the test really
    // takes. The wait is for the window to refresh its status line.
    clock.advance(std::chrono::seconds(3));
    EXPECT_TRUE(wait_for([&] { return status->text().startsWith("[保持中 3 秒] "); }))
        << status->text().toStdString();

    item->trigger();
    EXPECT_FALSE(window.logic().state.run_held);
    EXPECT_FALSE(hold->isChecked());
    EXPECT_EQ(item->text().toStdString(), "保持(&H)");
    // Checked without waiting: the prefix has to be gone by the time the resume command returns.
    EXPECT_FALSE(status->text().startsWith("["));

    // Held again and ended with 中断: the button is up and disabled.
    QTest::mouseClick(hold, Qt::LeftButton);
    QTest::mouseClick(window.button(Control::PauseButton), Qt::LeftButton);
    ASSERT_TRUE(wait_for([&] { return window.logic().state.sweep_running == kFalse; }));
    EXPECT_FALSE(hold->isChecked());
    EXPECT_FALSE(hold->isEnabled());
    // Stopping out of a hold must end the sweep on the board too, not just in the window's state.
    EXPECT_EQ(board.IsActiveAnalogueSweep(0), 0);
    EXPECT_FALSE(status->text().startsWith("["));
}

// With an entry highlighted, F1 opens the topic of that entry instead of the topic of its menu:
// context-8310 where the setup menu alone gives context-8300.
TEST_F(MainWindowShellTest, F1OnAHighlightedItemWithATopicOfItsOwnOpensThatTopic)
{
    const std::tuple<Control, Control, QString> items[] = {
        {Control::IDM_SETUP, Control::IDM_SETUPMETHODOPEN, "context-8310"},
        {Control::IDM_SETUP, Control::IDM_SETUPMETHODSAVE, "context-8310"},
        {Control::IDM_CONTROL, Control::IDM_CONTROLSERIES, "context-8420"}};
    for (const auto& [id, entry, anchor] : items) {
        window.menuBar()->setActiveAction(window.action(id));
        ASSERT_TRUE(wait_for([&] { return QApplication::activePopupWidget() == menu(id); }));
        // Marks the entry as the current one without triggering it, as moving through the menu
        // with the arrow keys would.
        menu(id)->setActiveAction(window.action(entry));
        QTest::keyClick(menu(id), Qt::Key_F1);
        ASSERT_TRUE(wait_for([&] { return help_anchor() == anchor; })) << anchor.toStdString();
        // Needed because the first two entries share an anchor: with the help still open, the
        // second round would pass on the page of the first.
        window.help_window()->close();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
}

// Clicks the button while idle and checks that everything a command could touch is unchanged:
// messages, run state, board, caption and help.
TEST_F(MainWindowShellTest, ReadyButtonDoesNothing)
{
    const std::string caption = window.windowTitle().toStdString();
    window.button(Control::ReadyButton)->click();
    // Gives anything the click may have queued time to run before the checks.
    QTest::qWait(50);
    EXPECT_TRUE(answerer.texts.empty());
    EXPECT_EQ(window.logic().state.sweep_running, kFalse);
    EXPECT_EQ(board.IsActiveAnalogueSweep(0), 0);
    EXPECT_EQ(window.windowTitle().toStdString(), caption);
    EXPECT_EQ(window.help_window(), nullptr);
}

}  // namespace
}  // namespace kurvo
