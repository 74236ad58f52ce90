/*
 * Plays an operator in the sweep, recording and comment dialogs and checks what reaches the board,
 * the state and the screen. The menu tests run the real window on a simulated board: an action
 * blocks while its modal dialog is open, so when_open must be armed before the action is
 * triggered, and its callback works the dialog from the nested event loop. The key tests show a
 * dialog without a modal loop on a fake driver and window, and send keys straight from the test.
 * In both, a dialog must be the active window before focus and Tab behave as they do for an
 * operator.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "boards/simulated/simulated_board.h"
#include "dialogs/formkurv.h"
#include "dialogs/sweep.h"
#include "shell/help_window.h"
#include "shell/kurvo_window.h"
#include "shell/recording_dialog.h"
#include "shell/sweep_dialog.h"
#include "state/settings.h"
#include "tests/shell/modal_answerer.h"
#include "tests/support/fake_driver.h"
#include "tests/support/fake_window.h"
#include "tests/support/file_bytes.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

// Finds a widget by object name. A miss is recorded with the name and gives null; the check is an
// EXPECT because a fatal assertion needs a function that returns void.
template <typename T>
T* child(QWidget* dialog, const char* name)
{
    T* found = dialog->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Types over the old text: with everything selected, the first key replaces it. The keys arrive
// one at a time, so the box passes through the partial texts.
void retype(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

// Text as an input method hands it over once the operator commits it:
// full-width digits and marks never come as key presses.
void commit_from_input_method(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QInputMethodEvent event;
    // A committed string replaces the selection, just as a typed key does. sendEvent delivers it
    // before returning, so the caller can read the box at once.
    event.setCommitString(text);
    QApplication::sendEvent(box, &event);
}

// Plays the operator in the first modal dialog of type Dialog that opens.
template <typename Dialog>
void when_open(std::function<void(Dialog*)> operate)
{
    // Lives on the heap because when_open returns before the dialog exists. The timer then ticks
    // inside the dialog's own event loop and deletes itself once the dialog is found.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, operate] {
        // The cast gives null for a modal widget of another type, and the timer simply tries again
        // 5 ms later.
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        // Stopped before operate runs, since operate may spin the event loop through waits or
        // message boxes, and another tick would then play the operator a second time.
        poll->stop();
        poll->deleteLater();
        // Keys before activation would miss the buttons' focus events.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog, 10000));
        operate(dialog);
    });
    poll->start(5);
}

// The real main window on the simulated board.
class SettingsDialogsFromTheMenu : public ::testing::Test {
protected:
    testing::TempDir dir;
    testing::ManualClock clock;
    SimulatedBoard board{clock, dir.path()};
    Settings settings{"kurvo", dir.path()};
    testing::ModalAnswerer answerer;
    // Declared last because it uses the board, settings and clock; it is also destroyed first,
    // while they still exist.
    shell::KurvoWindow window{board, settings, clock, dir.path()};
};

TEST_F(SettingsDialogsFromTheMenu, SweepDialogWritesTheBoardAndTheMarkersFollow)
{
    window.show();
    // Guards against an empty pass: if the dialog never opened, the callback and its checks would
    // not run and nothing in it could fail.
    bool saw_dialog = false;
    when_open<shell::SweepDialog>([&](shell::SweepDialog* dialog) {
        saw_dialog = true;
        EXPECT_EQ(dialog->windowTitle().toStdString(), "掃引制御の設定");
        EXPECT_EQ(child<QLineEdit>(dialog, "TextRate")->text().toStdString(), "0.200 V/s");
        // The box shows the potential of the nearest code. With 4096 codes over 10 V a step is
        // about 2.44 mV, so a low limit 410 steps below zero reads -1.001 V.
        EXPECT_EQ(child<QLineEdit>(dialog, "TextLow")->text().toStdString(), "-1.001 V");
        // The unit may be left out: the box showed "-1.001 V", and a bare number is accepted.
        retype(child<QLineEdit>(dialog, "TextLow"), "-0.5");
        retype(child<QLineEdit>(dialog, "TextRate"), "1");
        QTest::mouseClick(child<QRadioButton>(dialog, "OptionDown"), Qt::LeftButton);
        QTest::mouseClick(child<QCheckBox>(dialog, "CheckEndless"), Qt::LeftButton);
        EXPECT_FALSE(child<QLineEdit>(dialog, "TextTimes")->isEnabled());
        // Enter in a text box is the default button, Ok.
        QTest::keyClick(child<QLineEdit>(dialog, "TextRate"), Qt::Key_Return);
    });
    // Returns after the dialog has closed, so the callback may capture locals by reference and the
    // board can be checked right below.
    window.action(Control::IDM_SETUPSWEEP)->trigger();

    ASSERT_TRUE(saw_dialog);
    EXPECT_EQ(board.GetAnalogueSweepRate(0), 26843);
    // -0.5 V is 204.8 steps of 10 V / 4096 below the middle code 2048; rounded to 205 steps that
    // gives 1843.
    EXPECT_EQ(board.GetAnalogueSweepLow(0), 1843);
    // Endless is stored as a count of -1, and the downward direction below is -1 as well.
    EXPECT_EQ(board.GetAnalogueSweepTimes(0), -1);
    EXPECT_EQ(board.GetAnalogueSweepDir(0), -1);
    // The window's own copy of the limit must agree with the board, or the markers would stand at
    // the old potential.
    EXPECT_EQ(window.logic().state.low_code, 1843);
    EXPECT_TRUE(answerer.texts.empty());
}

TEST_F(SettingsDialogsFromTheMenu, SweepDialogSetsAnEndPotentialAndAQuietTime)
{
    // The copy goes into the folder the window is given, and must be there before F1 is pressed.
    std::filesystem::copy_file(KURVO_HELP_SOURCE, dir.path() / "kurvo.HLP");
    window.show();
    bool saw_dialog = false;
    std::vector<std::string> topics;
    // Gives the help window a moment to open or change topic, then reads its anchor. An empty
    // string stands for no help window, so a lost F1 shows up as a mismatch in the list.
    const auto topic = [&] {
        QTest::qWait(20);
        return window.help_window() ? window.help_window()->anchor().toStdString() : "";
    };
    when_open<shell::SweepDialog>([&](shell::SweepDialog* dialog) {
        saw_dialog = true;
        auto* same = child<QCheckBox>(dialog, "CheckEndAtBegin");
        auto* end = child<QLineEdit>(dialog, "TextEnd");
        auto* quiet = child<QLineEdit>(dialog, "TextQuiet");
        EXPECT_TRUE(same->isEnabled());
        EXPECT_TRUE(same->isChecked());  // the factory sweep ends where it begins
        EXPECT_FALSE(end->isEnabled());
        EXPECT_EQ(quiet->text().toStdString(), "0.0 秒");
        // Unticking the box is what frees the end potential; until then it is disabled and follows
        // the beginning.
        QTest::mouseClick(same, Qt::LeftButton);
        EXPECT_TRUE(end->isEnabled());
        retype(end, "0.5");
        // F1 in the new fields opens their own topics.
        QTest::keyClick(end, Qt::Key_F1);
        topics.push_back(topic());
        window.help_window()->close();
        // The help window may hold the activation. The dialog needs it back, as setFocus in retype
        // gives real keyboard focus only in the active window.
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        retype(quiet, "5");
        QTest::keyClick(quiet, Qt::Key_F1);
        topics.push_back(topic());
        QTest::mouseClick(child<QPushButton>(dialog, "IDOK"), Qt::LeftButton);
    });
    window.action(Control::IDM_SETUPSWEEP)->trigger();

    ASSERT_TRUE(saw_dialog);
    EXPECT_EQ(topics, (std::vector<std::string>{"context-1003", "context-1004"}));
    EXPECT_EQ(board.GetAnalogueSweepEnd(0), board.ConvertAnalogueBinary(0, 0.5f));
    // The box takes seconds and the board keeps milliseconds: 5 becomes 5000.
    EXPECT_EQ(board.GetAnalogueSweepQuiet(0), 5000);
    // The beginning is still at 0 V, so releasing the end moved the end alone.
    EXPECT_EQ(board.GetAnalogueSweepBegin(0), board.ConvertAnalogueBinary(0, 0.0f));
    EXPECT_TRUE(answerer.texts.empty());
}

TEST_F(SettingsDialogsFromTheMenu, RecordingDialogWritesTheState)
{
    window.show();
    bool saw_dialog = false;
    when_open<shell::RecordingDialog>([&](shell::RecordingDialog* dialog) {
        saw_dialog = true;
        EXPECT_EQ(dialog->windowTitle().toStdString(), "記録方法の設定");
        auto* interval = child<QLineEdit>(dialog, "TextOnTimeInterval");
        EXPECT_EQ(interval->text().toStdString(), " 1");
        EXPECT_FALSE(interval->isEnabled());  // change-based at the first start
        QTest::mouseClick(child<QRadioButton>(dialog, "OptionOnTime"), Qt::LeftButton);
        EXPECT_TRUE(interval->isEnabled());
        // Choosing the time method switches the rows over: its own box opens and the boxes of the
        // change method close.
        EXPECT_FALSE(child<QLineEdit>(dialog, "TextOnDataX")->isEnabled());
        retype(interval, "0.5");
        QTest::mouseClick(child<QCheckBox>(dialog, "CheckExtChannel"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(dialog, "CommandOK"), Qt::LeftButton);
    });
    window.action(Control::ID_SETUP_RECORD)->trigger();

    ASSERT_TRUE(saw_dialog);
    const MeasurementState& s = window.logic().state;
    EXPECT_EQ(s.TriggerEvent, kFalse);
    EXPECT_FLOAT_EQ(s.TimeInterval, 0.5f);
    // The interval is also kept as a count of ticks: 0.5 s in 10 ticks makes a tick 50 ms.
    EXPECT_EQ(s.record_tick_count, 10);
    EXPECT_EQ(s.WithExtChannel, 1);
}

TEST_F(SettingsDialogsFromTheMenu, FullWidthNumbersFromTheInputMethodAreReadAsTyped)
{
    window.show();
    bool saw_dialog = false;
    when_open<shell::RecordingDialog>([&](shell::RecordingDialog* dialog) {
        saw_dialog = true;
        QTest::mouseClick(child<QRadioButton>(dialog, "OptionOnTime"), Qt::LeftButton);
        auto* interval = child<QLineEdit>(dialog, "TextOnTimeInterval");
        commit_from_input_method(interval, "０．２");
        // The box keeps the full-width text as it was committed; it becomes a number when the
        // dialog reads it.
        EXPECT_EQ(interval->text(), "０．２");
        QTest::keyClick(interval, Qt::Key_Return);
    });
    window.action(Control::ID_SETUP_RECORD)->trigger();
    ASSERT_TRUE(saw_dialog);
    EXPECT_FLOAT_EQ(window.logic().state.TimeInterval, 0.2f);
    // 0.2 s at 50 ms a tick is 4 ticks.
    EXPECT_EQ(window.logic().state.record_tick_count, 4);

    // Reset for the second dialog, since the first one has already set it.
    saw_dialog = false;
    when_open<shell::SweepDialog>([&](shell::SweepDialog* dialog) {
        saw_dialog = true;
        auto* begin = child<QLineEdit>(dialog, "TextBegin");
        commit_from_input_method(begin, "－０．３");
        QTest::keyClick(begin, Qt::Key_Return);
    });
    window.action(Control::IDM_SETUPSWEEP)->trigger();
    ASSERT_TRUE(saw_dialog);
    // 0.3 V is 122.88 steps of 10 V / 4096, which rounds to 123 below the middle code.
    EXPECT_EQ(board.GetAnalogueSweepBegin(0), 2048 - 123);
    EXPECT_TRUE(answerer.texts.empty());
}

TEST_F(SettingsDialogsFromTheMenu, EntriesTheBoardCannotTakeAreRefusedAndTheDialogStays)
{
    window.show();
    // Read before the dialog opens, so that the end of the test can show that neither value was
    // touched.
    const int16_t high = board.GetAnalogueSweepHigh(0);
    const uint16_t rate = board.GetAnalogueSweepRate(0);
    bool saw_dialog = false;
    when_open<shell::SweepDialog>([&](shell::SweepDialog* dialog) {
        saw_dialog = true;
        auto* rate_box = child<QLineEdit>(dialog, "TextRate");
        rate_box->setFocus();
        rate_box->clear();
        QTest::keyClick(rate_box, Qt::Key_Return);  // the answerer's OK closes the message
        EXPECT_TRUE(dialog->isVisible());
        // Zero is a number, so it passes the check that refused the empty box and gets a refusal
        // with a text of its own.
        retype(rate_box, "0");
        QTest::keyClick(rate_box, Qt::Key_Return);
        // A valid rate again, so that the next Enter is refused because of the high limit and not
        // the rate.
        retype(rate_box, "0.2");
        auto* high_box = child<QLineEdit>(dialog, "TextHigh");
        retype(high_box, "7");
        QTest::keyClick(high_box, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(high_box->text(), "7");
        QTest::mouseClick(child<QPushButton>(dialog, "IDCANCEL"), Qt::LeftButton);
    });
    window.action(Control::IDM_SETUPSWEEP)->trigger();
    ASSERT_TRUE(saw_dialog);
    // One message for each Enter, in order: no number, zero rate, limit out of range. Cancel adds
    // none.
    EXPECT_EQ(answerer.texts,
              (std::vector<std::string>{
                  "掃引速度を数値で入力して下さい。",
                  "掃引速度には 0 より大きい値を入力して下さい (最も遅い速度は 0.00004 V/s)。",
                  "上限電位がボードの出力範囲 (-5.000 V から 4.998 V) を超えています。"}));
    EXPECT_EQ(board.GetAnalogueSweepHigh(0), high);
    EXPECT_EQ(board.GetAnalogueSweepRate(0), rate);
}

TEST_F(SettingsDialogsFromTheMenu, CommentDialogNamesWhatTheDataFileCannotHoldAndGoesBack)
{
    window.show();
    // The answer to be given to the question about the characters; it must be set before the
    // dialog asks.
    answerer.buttons = {"いいえ(&N)"};
    bool saw_dialog = false;
    // QDialog matches whichever dialog comes up first, so the object name tells whether it is the
    // right one.
    when_open<QDialog>([&](QDialog* dialog) {
        saw_dialog = dialog->objectName() == "CommentDlg";
        auto* name = child<QLineEdit>(dialog, "TextName");
        commit_from_input_method(name, "Müller✓");
        // Moves the focus away from the name, so that finding it there after the answer proves the
        // dialog put it back.
        child<QLineEdit>(dialog, "TextSample")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // No: back in the dialog, at the name, to change it.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->focusWidget(), name);
        EXPECT_EQ(name->text(), "Müller✓");
        commit_from_input_method(name, "Mueller");
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_FALSE(dialog->isVisible());
    });
    window.action(Control::IDM_SETUPCOMMENT)->trigger();
    ASSERT_TRUE(saw_dialog);
    // A single question: the second Enter, with "Mueller", had nothing to ask about.
    ASSERT_EQ(answerer.texts.size(), 1u);
    EXPECT_EQ(answerer.texts[0],
              "次の文字はデータファイルの文字コード (シフト JIS) にないため、データファイルには"
              "「?」として保存されます。\n測定者氏名: 「ü」「✓」\n"
              "\nこのまま設定しますか? [いいえ] を押すと入力に戻ります。");
    EXPECT_EQ(window.logic().state.operator_name, "Mueller");
}

// A board whose codes are finer than the texts' millivolt and whose rate is
// finer than their three decimals: 14 bits over 5 V, 0.0015 V/s.
class SweepDialogOnAFineBoard : public ::testing::Test {
protected:
    // Writes the board's file and hands the folder back, so the call can sit in the board's
    // initializer and the file is there before the board is built. The temporary stream closes at
    // the end of its statement, which flushes the text.
    static std::filesystem::path with_board_file(const std::filesystem::path& folder)
    {
        std::ofstream(folder / "analog.ini")
            << "[Board]\nDeviceType=1\nResolution=14\nRangeMillivolts=2500\n"
               "[Sweep]\nStandby=0.0015\nBegin=-0.0015\nEnd=-0.0015\nLow=-0.5003\n"
               "High=0.4997\nRate=0.0015\nCount=3\nDirection=0\n";
        return folder;
    }
    // Opens the dialog from the menu and confirms it with Enter, unchanged.
    std::string confirm_unchanged()
    {
        std::string rate_shown;
        when_open<shell::SweepDialog>([&](shell::SweepDialog* dialog) {
            // Read before Enter closes the dialog. If no dialog opened, the empty string returned
            // would fail the caller's comparison.
            rate_shown = child<QLineEdit>(dialog, "TextRate")->text().toStdString();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        window.action(Control::IDM_SETUPSWEEP)->trigger();
        return rate_shown;
    }

    testing::TempDir dir;
    testing::ManualClock clock;
    SimulatedBoard board{clock, with_board_file(dir.path())};
    Settings settings{"kurvo", dir.path()};
    testing::ModalAnswerer answerer;
    shell::KurvoWindow window{board, settings, clock, dir.path()};
};

// Guards against drift through rounded texts. A step here is 5 V / 16384, about 0.305 mV, so
// 0.0015 V is code 5 from zero. Shown to the millivolt it reads 0.002 V, and reading that back
// would give code 7. An untouched box must therefore leave its code alone.
TEST_F(SweepDialogOnAFineBoard, ConfirmedTenTimesUnchangedLeavesTheBoardsFileAsItWas)
{
    window.show();
    const int16_t rest = board.GetAnalogueSweepRest(0);
    const uint16_t rate = board.GetAnalogueSweepRate(0);
    // The first confirmation writes the board's file in the board's own form.
    EXPECT_EQ(confirm_unchanged(), "0.0015 V/s");
    const std::string file = testing::file_bytes(dir.path() / "analog.ini");
    // Repeated because a small shift on each confirmation could be missed after a single one.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(confirm_unchanged(), "0.0015 V/s");
    EXPECT_EQ(testing::file_bytes(dir.path() / "analog.ini"), file);
    EXPECT_EQ(board.GetAnalogueSweepRest(0), rest);
    EXPECT_EQ(board.GetAnalogueSweepRate(0), rate);
    EXPECT_TRUE(answerer.texts.empty());
}

// The dialogs alone on a scripted window, for what key delivery decides.
class SettingsDialogKeys : public ::testing::Test {
protected:
    // Shows the dialog without a modal loop, so the test goes on in line. Waiting matters:
    // QApplication::focusWidget() is null until a window of the application is active, and the
    // tests send keys to it.
    void show(QDialog& dialog)
    {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    testing::TempDir dir;
    Settings settings{"kurvo", dir.path()};
    testing::FakeDriver driver;
    testing::FakeWindow ui;
    testing::ManualClock clock;
    MainWindow logic{driver, settings, clock, ui.ports()};
};

TEST_F(SettingsDialogKeys, SweepIgnoresEscAndRefusesATooFastRateOnEnter)
{
    // The dialog speaks in volts and the driver in codes, so the state gets the driver's scale
    // before the form opens.
    logic.state.volts_per_output_code = driver.volts_per_code();
    Sweep form;
    form.open(logic);
    shell::SweepDialog dialog(form, logic, nullptr);
    show(dialog);

    // QDialog closes on Esc by default, so this dialog has to swallow the key itself.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(ui.help_contexts, std::vector<int>{1002});

    auto* rate = child<QLineEdit>(&dialog, "TextRate");
    // At the scale of 26843 for 1 V/s, a 16-bit rate ends at 65535 / 26843, about 2.441 V/s; 2.442
    // is just past that.
    retype(rate, "2.442");
    QTest::keyClick(rate, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(rate->text().toStdString(), "2.442");
    // The refusal comes before anything is sent: no call has reached the driver.
    EXPECT_TRUE(driver.calls.empty());

    QTest::mouseClick(child<QPushButton>(&dialog, "CommandCopy"), Qt::LeftButton);
    // The copied text gives 0.100 V/s although the box still says 2.442, so a refused entry does
    // not get into the copy.
    EXPECT_NE(ui.clipboard_text.find("掃引速度:0.100 V/s\r\n"), std::string::npos);

    QTest::mouseClick(child<QPushButton>(&dialog, "IDCANCEL"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(form.is_open);
    EXPECT_TRUE(driver.calls.empty());
}

TEST_F(SettingsDialogKeys, RecordingClosesOnEscWithoutWriting)
{
    // 7 is neither 0 nor 1, which the check box shows as its grey middle state.
    logic.state.WithExtChannel = 7;
    FormKurvoDlg form;
    form.open(logic);
    shell::RecordingDialog dialog(form, logic, nullptr);
    show(dialog);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(ui.help_contexts, std::vector<int>{1000});
    auto* ext = child<QCheckBox>(&dialog, "CheckExtChannel");
    EXPECT_EQ(ext->checkState(), Qt::PartiallyChecked);
    // Both edits are made to be thrown away: the click and the typed 1 must leave no trace in the
    // state after Esc.
    QTest::mouseClick(ext, Qt::LeftButton);
    retype(child<QLineEdit>(&dialog, "TextOnDataX"), "1");

    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(form.is_open);
    EXPECT_EQ(logic.state.WithExtChannel, 7);
    EXPECT_FLOAT_EQ(logic.state.xDelta, 0.01f);
}

TEST_F(SettingsDialogKeys, RecordingKeepsAGreyedBoxAndTakesAClickedOne)
{
    for (const bool click : {false, true}) {
        // Set again in each round, because the round with the click ends with 1 in the state.
        logic.state.WithExtChannel = 7;
        FormKurvoDlg form;
        form.open(logic);
        shell::RecordingDialog dialog(form, logic, nullptr);
        show(dialog);
        if (click) QTest::mouseClick(child<QCheckBox>(&dialog, "CheckExtChannel"), Qt::LeftButton);
        QTest::keyClick(child<QLineEdit>(&dialog, "TextOnDataY"), Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
        // A grey box left alone writes back the 7 it came with; one click on it makes it checked,
        // which is stored as 1.
        EXPECT_EQ(logic.state.WithExtChannel, click ? 1 : 7);
    }
}

// The objects that take the focus, from the one that has it, pressing Tab
// until the focus is back where it started.
std::vector<std::string> tab_chain()
{
    // The walk also stops at 30 names, so a focus ring that never comes back to the first widget
    // ends in a failed comparison and not in a hang.
    std::vector<std::string> names;
    QWidget* first = QApplication::focusWidget();
    QWidget* at = first;
    do {
        names.push_back(at->objectName().toStdString());
        QTest::keyClick(at, Qt::Key_Tab);
        at = QApplication::focusWidget();
    } while (at != first && names.size() < 30);
    return names;
}

TEST_F(SettingsDialogKeys, SweepTabOrderEntersTheDirectionAtTheSelectedOption)
{
    logic.state.volts_per_output_code = driver.volts_per_code();
    for (const int16_t direction : {int16_t{0}, int16_t{-1}}) {
        // The form takes the direction from the driver when it opens, so this has to come first.
        driver.dir = direction;
        Sweep form;
        form.open(logic);
        shell::SweepDialog dialog(form, logic, nullptr);
        show(dialog);
        // Tab stops once in a group of radio buttons, at the checked one, so the expected name
        // depends on the direction.
        const std::string option = direction == 0 ? "OptionUp" : "OptionDown";
        EXPECT_EQ(tab_chain(), (std::vector<std::string>{
                                   "IDOK", "IDCANCEL", "TextLow", option, "TextHigh", "TextBegin",
                                   "ComboControl", "TextRate", "TextTimes", "CheckEndless",
                                   "SweepHelp", "TextReady", "ButtonGetReady", "CommandCopy",
                                   "TextQuiet"}));
    }
}

TEST_F(SettingsDialogKeys, RecordingTabOrderSkipsTheDisabledRows)
{
    for (const int16_t trigger : {kTrue, kFalse}) {
        logic.state.TriggerEvent = trigger;
        FormKurvoDlg form;
        form.open(logic);
        shell::RecordingDialog dialog(form, logic, nullptr);
        show(dialog);
        // Just the chosen method's radio button and boxes take the focus; the other methods' boxes
        // are disabled and Tab passes them by.
        const std::vector<std::string> rows =
            trigger ? std::vector<std::string>{"OptionOnData", "CheckExtChannel", "TextOnDataX",
                                               "TextOnDataY"}
                    : std::vector<std::string>{"OptionOnTime", "CheckExtChannel",
                                               "TextOnTimeInterval"};
        std::vector<std::string> expected{"CommandOK", "CommandCancel", "CommandHelp"};
        expected.insert(expected.end(), rows.begin(), rows.end());
        EXPECT_EQ(tab_chain(), expected);
    }
}

// On the simulated board, which times its readings, the operator picks
// recording at each potential step and types the step.
TEST_F(SettingsDialogsFromTheMenu, RecordingDialogChoosesTheStep)
{
    window.show();
    bool saw_dialog = false;
    when_open<shell::RecordingDialog>([&](shell::RecordingDialog* dialog) {
        saw_dialog = true;
        // This board can time its readings, so the note that explains a disabled option stays
        // hidden.
        EXPECT_FALSE(child<QLabel>(dialog, "LabelStepNeedsBoard")->isVisible());
        auto* step = child<QLineEdit>(dialog, "TextOnStep");
        EXPECT_EQ(step->text().toStdString(), " .001");
        EXPECT_FALSE(step->isEnabled());
        QTest::mouseClick(child<QRadioButton>(dialog, "OptionOnStep"), Qt::LeftButton);
        EXPECT_TRUE(step->isEnabled());
        // The three methods exclude each other: picking the step closes the boxes of the other
        // two.
        EXPECT_FALSE(child<QLineEdit>(dialog, "TextOnDataX")->isEnabled());
        EXPECT_FALSE(child<QLineEdit>(dialog, "TextOnTimeInterval")->isEnabled());
        retype(step, "0.002");
        QTest::keyClick(step, Qt::Key_Return);
    });
    window.action(Control::ID_SETUP_RECORD)->trigger();

    ASSERT_TRUE(saw_dialog);
    const MeasurementState& s = window.logic().state;
    EXPECT_EQ(s.StepRecording, kTrue);
    EXPECT_FLOAT_EQ(s.StepDelta, 0.002f);
    EXPECT_TRUE(answerer.texts.empty());
}

// A board that cannot time its readings: the option is disabled, the
// dialog says why, and the arrow keys pass it by.
TEST_F(SettingsDialogKeys, StepRecordingNeedsABoardThatTimesItsReadings)
{
    FormKurvoDlg form;
    form.open(logic);
    shell::RecordingDialog dialog(form, logic, nullptr);
    show(dialog);
    auto* on_step = child<QRadioButton>(&dialog, "OptionOnStep");
    EXPECT_FALSE(on_step->isEnabled());
    auto* note = child<QLabel>(&dialog, "LabelStepNeedsBoard");
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text().toStdString(), kStepNeedsBoard);
    auto* on_data = child<QRadioButton>(&dialog, "OptionOnData");
    on_data->setFocus();
    // Down would move the check to the next button in the group. The disabled one must be skipped,
    // or the keyboard could choose a method the mouse cannot.
    QTest::keyClick(on_data, Qt::Key_Down);
    EXPECT_FALSE(on_step->isChecked());
    EXPECT_FALSE(child<QLineEdit>(&dialog, "TextOnStep")->isEnabled());
}

TEST_F(SettingsDialogKeys, ArrowKeysSwitchTheRecordingMethod)
{
    FormKurvoDlg form;
    form.open(logic);
    shell::RecordingDialog dialog(form, logic, nullptr);
    show(dialog);
    auto* on_data = child<QRadioButton>(&dialog, "OptionOnData");
    on_data->setFocus();
    // An arrow key moves the check itself within the group, without a click. The boxes must follow
    // the change of the check, not the mouse.
    QTest::keyClick(on_data, Qt::Key_Up);
    EXPECT_TRUE(child<QRadioButton>(&dialog, "OptionOnTime")->isChecked());
    EXPECT_TRUE(child<QLineEdit>(&dialog, "TextOnTimeInterval")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(&dialog, "TextOnDataX")->isEnabled());
}

}  // namespace
}  // namespace kurvo
