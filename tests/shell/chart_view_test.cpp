// The chart on the real window: the view it opens with, the axes' numbers,
// saved runs chosen in the file dialog laid over it, the light markers of a
// run and the chart's picture on the clipboard.

#include <filesystem>
#include <map>
#include <string>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/headless_run.h"
#include "base/trace_palette.h"
#include "boards/simulated/simulated_board.h"
#include "shell/kurvo_window.h"
#include "shell/marker_label.h"
#include "shell/plot_canvas.h"
#include "state/settings.h"
#include "tests/shell/modal_answerer.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

namespace fs = std::filesystem;

// The markers that must change their look together; the run test walks them before, during and
// after the run.
constexpr Control kMarkers[] = {Control::ImageBegin, Control::ImageRest, Control::ImageLow,
                                Control::ImageHigh};

class ChartViewTest : public ::testing::Test {
protected:
    ChartViewTest()
    {
        window.show();
        QApplication::processEvents();
    }

    // What the canvas shows, without the widgets over it.
    QImage chart_picture()
    {
        // Pending events are handled first, so that work queued by the last menu action is done
        // before the picture is taken.
        QApplication::processEvents();
        shell::PlotCanvas* canvas = window.canvas();
        return canvas->picture_of(canvas->rect());
    }

    // Counts exact matches of the colour. Pixels blended with their surroundings do not count, so
    // the tests compare with loose lower bounds such as 50, or with 0 where a colour must be
    // absent.
    static int pixels_of(const QImage& image, QColor colour)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
        return n;
    }

    // A saved run of the simulated board, written as kurvo-simulate writes it.
    std::string saved_run(const std::string& name, double rate)
    {
        // The simulation gets a temporary config folder of its own, apart from the one the window
        // under test uses; just the data file goes into the shared folder. The EXPECT does not
        // stop the helper, so a path comes back even when the run reported an error.
        SimulateOptions options;
        options.rate_v_per_s = rate;
        options.cycles = 1;
        options.output = (dir.path() / name).string();
        testing::TempDir config;
        const SimulateResult result = run_simulation(options, config.path(), 0);
        EXPECT_EQ(result.error, "");
        return options.output;
    }

    // The order matters: the window comes last because it is constructed from the members above,
    // and the answerer is already in place when the window opens and still there when it is
    // destroyed.
    testing::TempDir dir;
    testing::ManualClock clock;
    SimulatedBoard board{clock, dir.path()};
    Settings settings{"kurvo", dir.path()};
    testing::ModalAnswerer answerer;
    shell::KurvoWindow window{board, settings, clock, dir.path()};
};

TEST_F(ChartViewTest, TheFirstStartShowsTheSweepWindowWithNumberedAxes)
{
    const MeasurementState& s = window.logic().state;
    // -1 V to +1 V and the range's ±1.1 V, zoomed in from step 0.
    EXPECT_GE(s.view.zoom_x, 5);
    EXPECT_GE(s.view.zoom_y, 4);
    const QImage picture = chart_picture();
    EXPECT_GT(pixels_of(picture, QColor(0, 96, 96)), 50) << "no axis labels drawn";
}

TEST_F(ChartViewTest, SavedRunsChosenInTheDialogAreLaidOverTheChart)
{
    const std::string slow = saved_run("slow.esv", 0.1);
    const std::string fast = saved_run("fast.esv", 0.4);
    // The menu action blocks inside the file dialog, so a timer has to play the operator from
    // within that dialog's event loop.
    QTimer operator_;
    bool chosen = false;
    QObject::connect(&operator_, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // The timer keeps ticking after the dialog has been answered. The flag, set before any key
        // is typed, keeps a later tick from typing the names a second time.
        if (chosen || !dialog || !dialog->isVisible()) return;
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        // Without the name field nothing is marked as done, so the next tick tries again.
        if (!name) return;
        chosen = true;
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
        QApplication::setActiveWindow(dialog);
        name->setFocus();
        // The dialog takes several files as quoted names separated by a blank. The slow run is
        // named first, which is why the fast one is expected at index 1.
        QTest::keyClicks(name, QString::fromStdString("\"" + slow + "\" \"" + fast + "\""));
        dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open)->click();
        // A dialog still open after the click has refused the names. Rejecting it lets the menu
        // action return, so the test fails instead of hanging.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog did not take both files";
            dialog->reject();
        }
    });
    operator_.start(5);
    window.action(Control::IDM_FILEOVERLAY)->trigger();
    ASSERT_TRUE(chosen);
    // Must be an ASSERT, because the next line reads the second element.
    ASSERT_EQ(window.logic().overlays.size(), 2u);
    EXPECT_EQ(window.logic().overlays[1].name, "fast.esv");
    EXPECT_TRUE(answerer.texts.empty());

    const QImage picture = chart_picture();
    // Each overlay is looked for in the palette colour of its own index, so two runs drawn in one
    // colour would fail.
    for (std::size_t k = 0; k < 2; ++k) {
        const TraceColour c = trace_colour(k);
        EXPECT_GT(pixels_of(picture, QColor(c.red, c.green, c.blue)), 50) << k;
    }

    // The first trace colour had more than 50 pixels before; none may be left, which also shows
    // that nothing else on the chart uses it.
    window.action(Control::IDM_FILEOVERLAYCLEAR)->trigger();
    const TraceColour first = trace_colour(0);
    EXPECT_EQ(pixels_of(chart_picture(), QColor(first.red, first.green, first.blue)), 0);
}

TEST_F(ChartViewTest, MarkersAreLightWhileARunIsInProgressAndKeepTheirPlaces)
{
    // Places are noted before the run, since becoming light must not move or resize a marker.
    std::map<Control, QRect> before;
    for (Control marker : kMarkers) before[marker] = window.widget(marker)->geometry();
    window.action(Control::IDM_CONTROLCONTINUE)->trigger();
    ASSERT_EQ(window.logic().state.sweep_running, kTrue);
    for (Control marker : kMarkers) {
        auto* label = qobject_cast<shell::MarkerLabel*>(window.widget(marker));
        EXPECT_TRUE(label->light());
        EXPECT_TRUE(label->isVisible());
        // With this attribute set Qt would not paint what lies behind the label first, and the
        // plot could not show through it.
        EXPECT_FALSE(label->testAttribute(Qt::WA_OpaquePaintEvent));
        EXPECT_EQ(label->geometry(), before[marker]);
        // Faint: nothing of its black background is black on the plot.
        const QImage seen = label->grab().toImage();
        EXPECT_EQ(pixels_of(seen, Qt::black), 0);
    }
    window.action(Control::IDM_CONTROLPAUSE)->trigger();
    for (Control marker : kMarkers) {
        auto* label = qobject_cast<shell::MarkerLabel*>(window.widget(marker));
        EXPECT_FALSE(label->light());
        // Paused, the marker has its solid black background again, where the running one had no
        // black pixel.
        EXPECT_GT(pixels_of(label->grab().toImage(), Qt::black), 100);
    }
}

TEST_F(ChartViewTest, TheChartsPictureGoesToTheClipboard)
{
    window.action(Control::IDM_EDITCOPYPICTURE)->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    const QWidget* toolbar = window.widget(Control::ToolBar);
    const QWidget* vscroll = window.widget(Control::VScrollBar);
    // The picture ends where the vertical scroll bar begins, so the bar is not part of it.
    EXPECT_EQ(copied.width(), vscroll->x());
    // Strictly less: more than the toolbar's height is left out of the canvas.
    EXPECT_LT(copied.height(), window.canvas()->height() - toolbar->height());
    // Right measurements alone would also fit a blank image, so the drawn colours are counted too.
    EXPECT_GT(pixels_of(copied, QColor(0, 96, 96)), 50);  // its labels
    EXPECT_GT(pixels_of(copied, QColor(0, 128, 128)), 200);  // its grid
}

}  // namespace
}  // namespace kurvo
