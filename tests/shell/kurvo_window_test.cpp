#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>

#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include "app/plot_view.h"
#include "boards/simulated/simulated_board.h"
#include "shell/kurvo_window.h"
#include "shell/marker_label.h"
#include "shell/pictures.h"
#include "shell/plot_canvas.h"
#include "state/settings.h"
#include "tests/shell/modal_answerer.h"
#include "tests/shell/window_ticks.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

using namespace std::chrono_literals;

class KurvoWindowTest : public ::testing::Test {
protected:
    // Lets the window's own timer run while the board's time moves on, 50 ms
    // of board time per timer interval, until done() or the board time is up.
    // A loaded machine fires fewer ticks; waiting on a condition keeps the
    // test independent of that.
    template <typename Done>
    void run_until(Done done, std::chrono::milliseconds board_time)
    {
        testing::run_window_until(clock, done, board_time);
    }
    void run_for(std::chrono::milliseconds board_time)
    {
        run_until([] { return false; }, board_time);
    }
    int red_pixels() const { return testing::red_pixels(window); }
    bool enabled(Control c) { return window.action(c)->isEnabled(); }
    // Lets a dragged marker go at a point of the window as the platform
    // reports it: enter, move and drop go to the top-level window, and Qt
    // picks the widget that receives them.
    void drop_marker_at(Control marker, QPoint at)
    {
        const std::unique_ptr<QMimeData> payload(shell::MarkerLabel::drag_data(marker));
        QWindow* target = window.windowHandle();
        QDragEnterEvent enter(at, Qt::MoveAction, payload.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, payload.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent drop(at, Qt::MoveAction, payload.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QApplication::processEvents();
    }
    // The middle of a control, in the window's coordinates.
    QPoint middle_of(QWidget* control) const
    {
        return control->mapTo(&window, control->rect().center());
    }

    testing::TempDir dir;
    testing::ManualClock clock;
    SimulatedBoard board{clock, dir.path()};
    Settings settings{"kurvo", dir.path()};
    testing::ModalAnswerer answerer;
    shell::KurvoWindow window{board, settings, clock, dir.path()};
};

TEST_F(KurvoWindowTest, StartsUntitledWithTheTimerRunning)
{
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.windowTitle().toStdString(), "KURVO - (無題)");
    EXPECT_TRUE(enabled(Control::IDM_CONTROLCONTINUE));
    EXPECT_TRUE(enabled(Control::IDM_CONTROLPAUSE));
    EXPECT_FALSE(window.widget(Control::PanelSweepPad)->isVisible());
    run_for(200ms);
    EXPECT_EQ(window.logic().state.sample_count, 0);  // nothing is stored while idle
}

TEST_F(KurvoWindowTest, RunStartedFromTheMenuAndStoppedFromTheToolbar)
{
    window.show();
    QApplication::processEvents();

    window.action(Control::IDM_CONTROLCONTINUE)->trigger();
    ASSERT_EQ(answerer.texts.size(), 1u);
    EXPECT_EQ(answerer.texts[0],
              "ﾁｬﾝﾈﾙ#0に待機電位を出力しました。測定機器のｽｲｯﾁを入れてください!");
    EXPECT_EQ(window.logic().state.sweep_running, kTrue);
    EXPECT_FALSE(enabled(Control::IDM_CONTROLCONTINUE));
    EXPECT_TRUE(enabled(Control::IDM_CONTROLPAUSE));
    EXPECT_FALSE(enabled(Control::IDM_FILE));
    EXPECT_FALSE(enabled(Control::IDM_EDITCOPY));  // its menu is disabled
    EXPECT_FALSE(window.button(Control::ContinueButton)->isEnabled());
    EXPECT_TRUE(window.button(Control::PauseButton)->isEnabled());
    EXPECT_TRUE(window.widget(Control::PanelSweepPad)->isVisible());

    run_until([this] { return window.logic().state.sample_count > 10; }, 20s);
    EXPECT_GT(window.logic().state.sample_count, 10);

    window.button(Control::PauseButton)->click();
    ASSERT_EQ(answerer.texts.size(), 2u);
    EXPECT_EQ(answerer.texts[1], "測定機器のスイッチを切ってください!");
    EXPECT_EQ(window.logic().state.sweep_running, kFalse);
    EXPECT_EQ(window.logic().document.document_modified, kTrue);
    EXPECT_TRUE(enabled(Control::IDM_CONTROLCONTINUE));
    EXPECT_FALSE(enabled(Control::IDM_CONTROLPAUSE));
    EXPECT_TRUE(enabled(Control::IDM_EDITCOPY));
    EXPECT_FALSE(window.widget(Control::PanelSweepPad)->isVisible());

    // The recorded run is not lost silently: closing asks, and Cancel keeps the window.
    answerer.buttons = {"キャンセル"};
    EXPECT_FALSE(window.close());
    EXPECT_EQ(answerer.texts.back(), "変更を (無題) に保存しますか?");
}

TEST_F(KurvoWindowTest, ToolbarStartKeepsTheTraceGrowingOnTheCanvas)
{
    window.show();
    QApplication::processEvents();
    window.button(Control::ContinueButton)->click();
    run_until([this] { return red_pixels() > 20; }, 20s);
    EXPECT_GT(red_pixels(), 20);
    window.action(Control::IDM_CONTROLPAUSE)->trigger();
    EXPECT_EQ(window.logic().state.sweep_running, kFalse);
}

// The markers paint themselves alone, without the plot below them: each must
// show its whole picture, over paper and trace alike.
TEST_F(KurvoWindowTest, EachMarkerShowsItsWholePicture)
{
    window.show();
    QApplication::processEvents();
    window.action(Control::IDM_CONTROLCONTINUE)->trigger();
    run_until([this] { return red_pixels() > 20; }, 20s);
    window.action(Control::IDM_CONTROLPAUSE)->trigger();
    QApplication::processEvents();
    for (Control marker : {Control::ImageBegin, Control::ImageRest, Control::ImageLow,
                           Control::ImageHigh}) {
        SCOPED_TRACE(static_cast<int>(marker));
        QWidget* label = window.widget(marker);
        ASSERT_TRUE(label->isVisible());
        const QRect place(label->mapTo(&window, QPoint(0, 0)), label->size());
        const QImage shown = window.grab(place).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage picture =
            shell::marker_picture(marker).toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown, picture);
    }
}

TEST_F(KurvoWindowTest, AMarkerLetGoOverAnotherControlChangesNothing)
{
    // A drop that sets a potential opens the sweep dialog; the operator
    // closes it unchanged.
    QTimer close_dialogs;
    QObject::connect(&close_dialogs, &QTimer::timeout, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && !qobject_cast<QMessageBox*>(dialog)) dialog->reject();
    });
    close_dialogs.start(5);
    window.show();
    QApplication::processEvents();
    window.action(Control::IDM_CONTROLCONTINUE)->trigger();  // shows the sweep pad
    ASSERT_TRUE(window.widget(Control::PanelSweepPad)->isVisible());
    const MeasurementState& s = window.logic().state;
    const int16_t high = s.high_code;

    const Control others[] = {Control::HomeButton,       Control::XText,
                              Control::YText,            Control::StatusText,
                              Control::ToolBar,          Control::Panel3DStatusBar,
                              Control::HScrollBar,       Control::VScrollBar,
                              Control::PanelSweepPad,    Control::Panel3DTimes};
    for (Control other : others) {
        SCOPED_TRACE(static_cast<int>(other));
        const QPoint at = middle_of(window.widget(other));
        QWidget* under = window.childAt(at);
        ASSERT_TRUE(under == window.widget(other) || window.widget(other)->isAncestorOf(under));
        const std::size_t messages = answerer.texts.size();
        drop_marker_at(Control::ImageHigh, at);
        EXPECT_EQ(s.high_code, high);
        EXPECT_EQ(board.GetAnalogueSweepHigh(0), high);
        EXPECT_EQ(answerer.texts.size(), messages);
    }

    // The plot itself and the markers still take their drops (while idle: a
    // layout made during a run hides the markers).
    window.action(Control::IDM_CONTROLPAUSE)->trigger();
    const QPoint open_plot = window.canvas()->rect().center() + QPoint(37, 0);
    // Nothing there takes drops of its own: the drop goes on to the plot.
    QWidget* over_plot = window.canvas()->childAt(open_plot);
    ASSERT_TRUE(over_plot == nullptr || !over_plot->acceptDrops());
    const int expected = static_cast<int>(std::lround(
        std::round(open_plot.x() - s.view.origin_x) / view_scale_x(s) + s.zero_code));
    drop_marker_at(Control::ImageHigh, window.canvas()->mapTo(&window, open_plot));
    EXPECT_EQ(s.high_code, expected);
    EXPECT_EQ(board.GetAnalogueSweepHigh(0), expected);

    drop_marker_at(Control::ImageBegin, middle_of(window.widget(Control::ImageLow)));
    EXPECT_EQ(s.begin_code, s.low_code);
    EXPECT_EQ(board.GetAnalogueSweepBegin(0), s.low_code);
}

TEST_F(KurvoWindowTest, TicksGoOnWhileTheEndOfSweepMessageIsOpen)
{
    window.show();
    QApplication::processEvents();
    MeasurementState& s = window.logic().state;
    s.TriggerEvent = kFalse;  // time-based: the tick counter moves on every tick
    s.record_tick_count = 30000;
    window.action(Control::IDM_CONTROLCONTINUE)->trigger();
    ASSERT_EQ(s.sweep_running, kTrue);
    run_until([&] { return s.release_pending == 0; }, 5s);
    ASSERT_EQ(s.release_pending, 0);

    // The operator is slow to confirm the switch-off message: it stays open
    // until the timer has ticked three times behind it, or for five seconds.
    int counter_at_open = -1;
    int ticks_behind_message = 0;
    QElapsedTimer open_for;
    answerer.keep_open = [&] {
        if (counter_at_open < 0) {
            counter_at_open = s.time_tick_counter;
            open_for.start();
        }
        ticks_behind_message = s.time_tick_counter - counter_at_open;
        return ticks_behind_message < 3 && open_for.elapsed() < 5000;
    };
    board.StopAnalogueSweep(0);  // the driver has finished its cycles
    run_until([&] { return s.sweep_running == kFalse && answerer.texts.size() >= 2; }, 10s);
    answerer.keep_open = nullptr;
    run_for(200ms);

    EXPECT_GE(ticks_behind_message, 3);
    EXPECT_EQ(std::count(answerer.texts.begin(), answerer.texts.end(),
                         "測定機器のスイッチを切ってください!"),
              1);
    EXPECT_EQ(s.sweep_running, kFalse);
    EXPECT_TRUE(enabled(Control::IDM_CONTROLCONTINUE));
}

}  // namespace
}  // namespace kurvo
