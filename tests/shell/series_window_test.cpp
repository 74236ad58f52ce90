// 制御 → 連続測定 through the real window: the item by its access keys, the
// dialog's fields typed, OK, the switch-on message answered while the
// window's own timer runs, and the files saved run after run.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "boards/simulated/simulated_board.h"
#include "shell/kurvo_window.h"
#include "shell/series_dialog.h"
#include "state/settings.h"
#include "tests/shell/modal_answerer.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

using namespace std::chrono_literals;

// One cycle from 0 V to 0.5 V and back, set on the board before the window
// starts, as the sweep dialog would have left it.
struct ShortSweep {
    // Begin, end and low share the code for 0 V and only high differs, so channel 0 sweeps to one
    // side only. The volts go through the board's own conversion because the setters take codes.
    explicit ShortSweep(SimulatedBoard& board)
    {
        const auto code = [&](double v) {
            return board.ConvertAnalogueBinary(0, static_cast<float>(v));
        };
        board.SetAnalogueSweepBegin(0, code(0));
        board.SetAnalogueSweepEnd(0, code(0));
        board.SetAnalogueSweepLow(0, code(0));
        board.SetAnalogueSweepHigh(0, code(0.5));
        board.SetAnalogueSweepTimes(0, 1);
    }
};

class SeriesWindowTest : public ::testing::Test {
protected:
    // The folder must exist before it is typed into the dialog. The window must be active for the
    // access keys and the keyboard focus to work.
    void SetUp() override
    {
        std::filesystem::create_directories(folder);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The window's own timer runs while the board's time moves on, 50 ms of
    // board time per timer interval, until done() or the board time is up.
    template <typename Done>
    bool run_until(Done done, std::chrono::milliseconds board_time)
    {
        // Each step advances the board by 50 ms, then handles events for at least 55 ms of real
        // time so that the window's timer can fire. A limit of 2 s therefore means at most 40
        // steps and a little over 2.2 s of waiting.
        for (auto t = 0ms; t < board_time && !done(); t += 50ms) {
            clock.advance(50ms);
            QElapsedTimer wall;
            wall.start();
            while (wall.elapsed() < 55) QApplication::processEvents(QEventLoop::AllEvents, 5);
            // Noted after every step, since a status text may be gone again by the time the test
            // looks for it.
            statuses.push_back(status_bar());
        }
        // Asked once more, so that a condition met during the last step still counts.
        return done();
    }
    std::string status_bar() const
    {
        return qobject_cast<QLabel*>(window.widget(Control::Panel3DStatusBar))
            ->text()
            .toStdString();
    }
    bool status_seen(const std::string& part) const
    {
        for (const std::string& s : statuses)
            if (s.find(part) != std::string::npos) return true;
        return false;
    }

    testing::TempDir dir;
    std::filesystem::path folder = dir.path() / "series";
    testing::ManualClock clock;
    SimulatedBoard board{clock, dir.path()};
    // Members are constructed in the order of declaration: this must stay after the board it sets
    // and before the window that starts from those settings.
    ShortSweep sweep{board};
    Settings settings{"kurvo", dir.path()};
    testing::ModalAnswerer answerer;
    shell::KurvoWindow window{board, settings, clock, dir.path()};
    std::vector<std::string> statuses;
};

TEST_F(SeriesWindowTest, ASeriesOfThreeRatesRunsFromTheMenuAndSavesThreeFiles)
{
    bool saw_dialog = false;
    auto* poll = new QTimer(&window);
    // Polling starts before the keys are sent, so the dialog gets filled in even if the key press
    // that opens it does not return until it closes.
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        auto* dialog =
            qobject_cast<shell::SeriesDialogWidgets*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        // Stopped first, because the wait below handles events and would otherwise let this
        // handler run again inside itself.
        poll->stop();
        saw_dialog = true;
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog, 10000));
        EXPECT_EQ(dialog->windowTitle().toStdString(), "連続測定");
        auto* rates = dialog->findChild<QLineEdit*>("TextRates");
        auto* where = dialog->findChild<QLineEdit*>("TextFolder");
        auto* stem = dialog->findChild<QLineEdit*>("TextStem");
        // A failure here leaves only this handler. The dialog stays open until the answerer closes
        // it after five seconds.
        ASSERT_TRUE(rates && where && stem);
        EXPECT_EQ(rates->text().toStdString(), "0.01 0.02 0.05 0.1 0.2 0.5");
        EXPECT_EQ(stem->text().toStdString(), "CV");
        const QString here = QString::fromStdString(folder.string());
        // Selecting everything first makes the typed text replace the default, such as the six
        // rates, instead of adding to it.
        for (const auto& [box, text] : {std::pair{rates, QString("0.5 1 2")},
                                        std::pair{where, here}, std::pair{stem, QString("fc")}}) {
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, text);
        }
        // Enter in a text box is the default button, OK.
        QTest::keyClick(stem, Qt::Key_Return);
    });
    poll->start(5);

    QTest::keyClick(&window, Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(run_until([] { return QApplication::activePopupWidget() != nullptr; }, 2s));
    // The open menu is a window of its own, so the second key goes to the popup and not to the
    // main window.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_S);
    ASSERT_TRUE(run_until([&] { return saw_dialog && window.logic().series.active; }, 2s));

    // Both conditions are needed: the last file alone could appear while the series is still
    // finishing, and an inactive series alone does not show that the third run was saved.
    const auto all_saved = [&] {
        return !window.logic().series.active &&
               std::filesystem::exists(folder / "fc_2.000Vs.esv");
    };
    ASSERT_TRUE(run_until(all_saved, 20s));
    for (const char* name : {"fc_0.500Vs.esv", "fc_1.000Vs.esv", "fc_2.000Vs.esv"})
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    // Three runs bring up just two messages, one to switch on before the first and one to switch
    // off after the last. Nothing is scripted, so each is answered with its first button.
    EXPECT_EQ(answerer.texts,
              (std::vector<std::string>{
                  "ﾁｬﾝﾈﾙ#0に待機電位を出力しました。測定機器のｽｲｯﾁを入れてください!",
                  "測定機器のスイッチを切ってください!"}));
    // Looked up in the noted texts, because the current status no longer mentions the series once
    // it has ended.
    EXPECT_TRUE(status_seen("[連続測定 2/3 1.000 V/s]"));
    EXPECT_TRUE(status_seen("[連続測定 3/3 2.000 V/s]"));
    EXPECT_EQ(status_bar().find("連続測定"), std::string::npos);
    EXPECT_EQ(window.windowTitle().toStdString(), "KURVO - fc_2.000Vs.esv");
    EXPECT_TRUE(window.action(Control::IDM_CONTROLSERIES)->isEnabled());
}

}  // namespace
}  // namespace kurvo
