#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/plot_view.h"
#include "boards/simulated/simulated_board.h"
#include "shell/kurvo_window.h"
#include "shell/marker_label.h"
#include "shell/plot_canvas.h"
#include "state/settings.h"
#include "state/settings_keys.h"
#include "tests/shell/modal_answerer.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

constexpr Control kMarkers[] = {Control::ImageBegin, Control::ImageRest, Control::ImageLow,
                                Control::ImageHigh};

struct Scenario {
    const char* name;
    QSize window;  // empty: the size the program opens with
    // Before any expands and clicks: zoom step 1 on both axes, centred,
    // and HIGH dragged to +1.5 V; otherwise step 0, centred.
    bool step_1_and_high;
    int horizontal_expands;
    int clicks_left_of_the_thumb;  // in the horizontal bar's trough
    // The HIGH marker then lies over the vertical bar's trough.
    bool high_over_vertical_trough;
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

class MarkersOnChartTest : public ::testing::TestWithParam<Scenario> {
protected:
    MarkersOnChartTest()
    {
        // A drop opens the sweep dialog; the operator closes it unchanged.
        QObject::connect(&close_dialogs_, &QTimer::timeout, [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog && !qobject_cast<QMessageBox*>(dialog)) dialog->reject();
        });
        close_dialogs_.start(5);
    }

    QWidget* canvas() { return window.canvas(); }
    QScrollBar* bar(Control c) { return qobject_cast<QScrollBar*>(window.widget(c)); }

    // A real click, delivered to whatever widget the window finds at the point.
    void click(QWidget* on, QPoint at)
    {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, on->mapTo(&window, at));
        QApplication::processEvents();
    }
    void click(Control button)
    {
        QWidget* w = window.widget(button);
        click(w, w->rect().center());
    }

    // Drops a marker at a point of the canvas on the widget that Qt's own
    // drag and drop would pick there: the one under the point, or the
    // nearest parent of it that takes drops.
    void drop(Control marker, QPoint in_canvas)
    {
        const QPoint in_window = canvas()->mapTo(&window, in_canvas);
        QWidget* target = window.childAt(in_window);
        while (target && !target->acceptDrops()) target = target->parentWidget();
        ASSERT_NE(target, nullptr);
        const QPoint at = target->mapFrom(&window, in_window);
        std::unique_ptr<QMimeData> data(shell::MarkerLabel::drag_data(marker));
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
        QDropEvent dropped(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &dropped);
        QApplication::processEvents();
    }

    // A scroll bar's trough on one side of its thumb, in canvas coordinates.
    QRect trough(QScrollBar* scroll, QStyle::SubControl side)
    {
        QStyleOptionSlider option;
        option.initFrom(scroll);
        option.orientation = scroll->orientation();
        option.minimum = scroll->minimum();
        option.maximum = scroll->maximum();
        option.sliderPosition = scroll->sliderPosition();
        option.sliderValue = scroll->value();
        option.singleStep = scroll->singleStep();
        option.pageStep = scroll->pageStep();
        option.subControls = QStyle::SC_All;
        const QRect local =
            scroll->style()->subControlRect(QStyle::CC_ScrollBar, &option, side, scroll);
        return local.translated(scroll->pos());
    }

    // The chart as the operator sees it: below the toolbar, left of the
    // vertical bar, above the horizontal bar.
    QRect chart()
    {
        const int top = window.widget(Control::ToolBar)->geometry().bottom() + 1;
        return QRect(QPoint(0, top), QPoint(bar(Control::VScrollBar)->x() - 1,
                                            bar(Control::HScrollBar)->y() - 1));
    }

    // Where the logic placed a marker, in canvas coordinates.
    QRect placed(Control marker)
    {
        QWidget* w = window.widget(marker);
        return QRect(w->mapTo(canvas(), QPoint(0, 0)), w->size());
    }

    void zoom_and_scroll(const Scenario& scenario)
    {
        if (scenario.step_1_and_high) {
            const MeasurementState& s = window.logic().state;
            const double x = s.view.origin_x + 1.5 / s.volts_per_output_code * view_scale_x(s);
            drop(Control::ImageHigh, QPoint(static_cast<int>(x), chart().top() + 3));
            ASSERT_NEAR((s.high_code - s.zero_code) * s.volts_per_output_code, 1.5, 0.02);
        }
        for (int i = 0; i < scenario.horizontal_expands; ++i) click(Control::HorzExpandButton);
        QScrollBar* hscroll = bar(Control::HScrollBar);
        for (int i = 0; i < scenario.clicks_left_of_the_thumb; ++i) {
            const int before = hscroll->value();
            click(canvas(), trough(hscroll, QStyle::SC_ScrollBarSubPage).center());
            ASSERT_LT(hscroll->value(), before);
        }
    }

    // The window starts where the scenario begins, as a view kept from the
    // last run.
    static bool store_view(const Settings& settings, bool step_1)
    {
        write_view_keys({step_1 ? 1 : 0, step_1 ? 1 : 0, 0, 0}, settings);
        return true;
    }

    testing::TempDir dir;
    testing::ManualClock clock;
    SimulatedBoard board{clock, dir.path()};
    Settings settings{"kurvo", dir.path()};
    bool view_stored_ = store_view(settings, GetParam().step_1_and_high);
    testing::ModalAnswerer answerer;
    QTimer close_dialogs_;
    shell::KurvoWindow window{board, settings, clock, dir.path()};
};

TEST_P(MarkersOnChartTest, MarkersShowOnlyOnTheChartAndTakeNoClicksBesideIt)
{
    const Scenario& scenario = GetParam();
    window.show();
    if (!scenario.window.isEmpty()) window.resize(scenario.window);
    QApplication::processEvents();
    zoom_and_scroll(scenario);
    QApplication::processEvents();

    const QRect visible_chart = chart();
    bool some_marker_reaches_out = false;
    for (Control marker : kMarkers) {
        ASSERT_TRUE(window.widget(marker)->isVisible());
        const QRect place = placed(marker);
        if (!visible_chart.contains(place)) some_marker_reaches_out = true;
        // Qt delivers clicks, drags and drops to the widget it finds here.
        for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x = place.left(); x <= place.right(); ++x) {
                if (visible_chart.contains(x, y) || !canvas()->rect().contains(x, y)) continue;
                ASSERT_NE(window.childAt(canvas()->mapTo(&window, QPoint(x, y))),
                          window.widget(marker))
                    << "at " << x << ", " << y;
            }
    }
    ASSERT_TRUE(some_marker_reaches_out) << "the scenario does not put a marker off the chart";

    // What the markers add to the picture lies on the chart only.
    const QImage with_markers = canvas()->grab().toImage();
    for (Control marker : kMarkers) window.widget(marker)->hide();
    const QImage without_markers = canvas()->grab().toImage();
    for (Control marker : kMarkers) window.widget(marker)->show();
    ASSERT_EQ(with_markers.size(), without_markers.size());
    int marker_pixels = 0;
    for (int y = 0; y < with_markers.height(); ++y)
        for (int x = 0; x < with_markers.width(); ++x) {
            if (with_markers.pixel(x, y) == without_markers.pixel(x, y)) continue;
            ++marker_pixels;
            ASSERT_TRUE(visible_chart.contains(x, y)) << "marker pixel at " << x << ", " << y;
        }
    EXPECT_GT(marker_pixels, 0);

    // A click on the vertical bar's trough where the HIGH marker would be
    // goes to the bar.
    QScrollBar* vscroll = bar(Control::VScrollBar);
    QRect target;
    for (QStyle::SubControl side : {QStyle::SC_ScrollBarSubPage, QStyle::SC_ScrollBarAddPage}) {
        const QRect under = trough(vscroll, side) & placed(Control::ImageHigh);
        if (!under.isEmpty()) target = under;
    }
    ASSERT_EQ(!target.isEmpty(), scenario.high_over_vertical_trough);
    if (target.isEmpty()) return;
    const int before = vscroll->value();
    click(canvas(), target.center());
    EXPECT_NE(vscroll->value(), before);
}

INSTANTIATE_TEST_SUITE_P(
    WindowSizes, MarkersOnChartTest,
    ::testing::Values(
        // Begin over the toolbar, standby over the horizontal bar and the status
        // bar, HIGH over the vertical bar's arrows.
        Scenario{"SmallWindowAtStartup", QSize(160, 120), false, 0, 0, false},
        // LOW and HIGH lie beyond the window's edges.
        Scenario{"Window300x200ZoomedAndScrolled", QSize(300, 200), true, 4, 1, false},
        Scenario{"Window300x200ExpandedOnce", QSize(300, 200), true, 1, 0, true},
        Scenario{"NormalWindowZoomedAndScrolled", QSize(), true, 4, 1, true}),
    [](const ::testing::TestParamInfo<Scenario>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kurvo
