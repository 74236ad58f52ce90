#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "boards/simulated/simulated_board.h"
#include "dialogs/formkurv.h"
#include "dialogs/sweep.h"
#include "shell/kurvo_window.h"
#include "shell/recording_dialog.h"
#include "shell/sweep_dialog.h"
#include "state/settings.h"
#include "tests/shell/modal_answerer.h"
#include "tests/support/fake_driver.h"
#include "tests/support/fake_window.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

template <typename T>
T* child(QWidget* dialog, const char* name)
{
    T* found = dialog->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

void retype(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

// Plays the operator in the first modal dialog of type Dialog that opens.
template <typename Dialog>
void when_open(std::function<void(Dialog*)> operate)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, operate] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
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
    shell::KurvoWindow window{board, settings, clock, dir.path()};
};

TEST_F(SettingsDialogsFromTheMenu, SweepDialogWritesTheBoardAndTheMarkersFollow)
{
    window.show();
    bool saw_dialog = false;
    when_open<shell::SweepDialog>([&](shell::SweepDialog* dialog) {
        saw_dialog = true;
        EXPECT_EQ(dialog->windowTitle().toStdString(), "掃引制御の設定");
        EXPECT_EQ(child<QLineEdit>(dialog, "TextRate")->text().toStdString(), "0.200 V/s");
        EXPECT_EQ(child<QLineEdit>(dialog, "TextLow")->text().toStdString(), "-1.001 V");
        retype(child<QLineEdit>(dialog, "TextLow"), "-0.5");
        retype(child<QLineEdit>(dialog, "TextRate"), "1");
        QTest::mouseClick(child<QRadioButton>(dialog, "OptionDown"), Qt::LeftButton);
        QTest::mouseClick(child<QCheckBox>(dialog, "CheckEndless"), Qt::LeftButton);
        EXPECT_FALSE(child<QLineEdit>(dialog, "TextTimes")->isEnabled());
        // Enter in a text box is the default button, Ok.
        QTest::keyClick(child<QLineEdit>(dialog, "TextRate"), Qt::Key_Return);
    });
    window.action(Control::IDM_SETUPSWEEP)->trigger();

    ASSERT_TRUE(saw_dialog);
    EXPECT_EQ(board.GetAnalogueSweepRate(0), 26843);
    EXPECT_EQ(board.GetAnalogueSweepLow(0), 1843);
    EXPECT_EQ(board.GetAnalogueSweepTimes(0), -1);
    EXPECT_EQ(board.GetAnalogueSweepDir(0), -1);
    EXPECT_EQ(window.logic().state.low_code, 1843);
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
    EXPECT_EQ(s.record_tick_count, 10);
    EXPECT_EQ(s.WithExtChannel, 1);
}

// The dialogs alone on a scripted window, for what key delivery decides.
class SettingsDialogKeys : public ::testing::Test {
protected:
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
    logic.state.volts_per_output_code = driver.volts_per_code();
    Sweep form;
    form.open(logic);
    shell::SweepDialog dialog(form, logic, nullptr);
    show(dialog);

    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(ui.help_contexts, std::vector<int>{1002});

    auto* rate = child<QLineEdit>(&dialog, "TextRate");
    retype(rate, "2.442");
    QTest::keyClick(rate, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(rate->text().toStdString(), "2.442");
    EXPECT_TRUE(driver.calls.empty());

    QTest::mouseClick(child<QPushButton>(&dialog, "CommandCopy"), Qt::LeftButton);
    EXPECT_NE(ui.clipboard_text.find("掃引速度:0.100 V/s\r\n"), std::string::npos);

    QTest::mouseClick(child<QPushButton>(&dialog, "IDCANCEL"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(form.is_open);
    EXPECT_TRUE(driver.calls.empty());
}

TEST_F(SettingsDialogKeys, RecordingClosesOnEscWithoutWriting)
{
    logic.state.WithExtChannel = 7;
    FormKurvoDlg form;
    form.open(logic);
    shell::RecordingDialog dialog(form, logic, nullptr);
    show(dialog);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(ui.help_contexts, std::vector<int>{1000});
    auto* ext = child<QCheckBox>(&dialog, "CheckExtChannel");
    EXPECT_EQ(ext->checkState(), Qt::PartiallyChecked);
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
        logic.state.WithExtChannel = 7;
        FormKurvoDlg form;
        form.open(logic);
        shell::RecordingDialog dialog(form, logic, nullptr);
        show(dialog);
        if (click) QTest::mouseClick(child<QCheckBox>(&dialog, "CheckExtChannel"), Qt::LeftButton);
        QTest::keyClick(child<QLineEdit>(&dialog, "TextOnDataY"), Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(logic.state.WithExtChannel, click ? 1 : 7);
    }
}

// The objects that take the focus, from the one that has it, pressing Tab
// until the focus is back where it started.
std::vector<std::string> tab_chain()
{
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
        driver.dir = direction;
        Sweep form;
        form.open(logic);
        shell::SweepDialog dialog(form, logic, nullptr);
        show(dialog);
        const std::string option = direction == 0 ? "OptionUp" : "OptionDown";
        EXPECT_EQ(tab_chain(), (std::vector<std::string>{
                                   "IDOK", "IDCANCEL", "TextLow", option, "TextHigh", "TextBegin",
                                   "ComboControl", "TextRate", "TextTimes", "CheckEndless",
                                   "SweepHelp", "TextReady", "ButtonGetReady", "CommandCopy"}));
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

TEST_F(SettingsDialogKeys, ArrowKeysSwitchTheRecordingMethod)
{
    FormKurvoDlg form;
    form.open(logic);
    shell::RecordingDialog dialog(form, logic, nullptr);
    show(dialog);
    auto* on_data = child<QRadioButton>(&dialog, "OptionOnData");
    on_data->setFocus();
    QTest::keyClick(on_data, Qt::Key_Up);
    EXPECT_TRUE(child<QRadioButton>(&dialog, "OptionOnTime")->isChecked());
    EXPECT_TRUE(child<QLineEdit>(&dialog, "TextOnTimeInterval")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(&dialog, "TextOnDataX")->isEnabled());
}

}  // namespace
}  // namespace kurvo
