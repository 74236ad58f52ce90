/*
 * Drops the potential markers on each other and on the plot, and checks which driver call, stored
 * code or message follows. Most tests use the fixture's driver, whose list of calls shows what was
 * set. Its standby code differs from the stored one, so opening the sweep settings, which reads
 * the driver again, leaves a trace in rest_code. Their cases start with reset, since a drop
 * changes codes and calls. One test uses a simulated board to find the limits of a 12-bit and a
 * 14-bit converter.
 */
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/run_control.h"
#include "app/window_lifecycle.h"
#include "app/zoom.h"
#include "boards/simulated/simulated_board.h"
#include "tests/support/main_window_fixture.h"

namespace kurvo {
namespace {

using Strings = std::vector<std::string>;

const Control kMarkers[] = {Control::ImageBegin, Control::ImageLow, Control::ImageHigh,
                            Control::ImageRest};

// The driver's standby potential differs from the mirrored one, so a fresh
// read and a re-read after the sweep dialog both show.
constexpr int16_t kDriverRest = 2100;

class MarkerDrop : public testing::MainWindowFixture {
protected:
    MarkerDrop()
    {
        driver.rest = kDriverRest;
        // The layout gives the origin and scale that turn the x of a drop into a code, so it has
        // to be done before a test drops anything.
        relayout_view(window);
    }

    // Mirrors the driver's potentials except the standby one.
    void reset()
    {
        MeasurementState& s = window.state;
        s.rest_code = 2048;
        s.begin_code = driver.begin = 1966;
        s.low_code = driver.low = 1843;
        s.high_code = driver.high = 2253;
        driver.rest = kDriverRest;
        // Empties what the last case recorded, so that a test can compare the whole list of calls.
        driver.calls.clear();
        ui.messages.clear();
    }

    // Holds after reset, which stores 2048: the code becomes 2100 when the sweep dialog reads the
    // driver. A test that changes driver.rest has to look for another sign.
    bool sweep_settings_opened() const { return window.state.rest_code == kDriverRest; }
};

TEST_F(MarkerDrop, EveryPairOfTheDropOnMarkerTable)
{
    // Three outcomes move the begin potential to the marker it was dropped on. ZeroRange and
    // Strange change nothing and show a message, and Nothing is silent.
    enum Outcome { Nothing, BeginToHigh, BeginToLow, BeginToRest, ZeroRange, Strange };
    struct Case {
        Control target;
        Control dragged;
        Outcome outcome;
    };
    // All 16 pairs of the four markers. Only a dragged Begin marker sets anything; Low on High, or
    // High on Low, would leave a sweep range of zero.
    const Case cases[] = {
        {Control::ImageHigh, Control::ImageBegin, BeginToHigh},
        {Control::ImageHigh, Control::ImageLow, ZeroRange},
        {Control::ImageHigh, Control::ImageHigh, Nothing},
        {Control::ImageHigh, Control::ImageRest, Nothing},
        {Control::ImageLow, Control::ImageBegin, BeginToLow},
        {Control::ImageLow, Control::ImageHigh, ZeroRange},
        {Control::ImageLow, Control::ImageLow, Nothing},
        {Control::ImageLow, Control::ImageRest, Nothing},
        {Control::ImageRest, Control::ImageBegin, BeginToRest},
        {Control::ImageRest, Control::ImageLow, Strange},
        {Control::ImageRest, Control::ImageHigh, Strange},
        {Control::ImageRest, Control::ImageRest, Nothing},
        {Control::ImageBegin, Control::ImageBegin, Nothing},
        {Control::ImageBegin, Control::ImageLow, Nothing},
        {Control::ImageBegin, Control::ImageHigh, Nothing},
        {Control::ImageBegin, Control::ImageRest, Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "target " << static_cast<int>(c.target)
                                          << ", dragged " << static_cast<int>(c.dragged));
        reset();
        drop_marker_on_marker(window, c.target, c.dragged);
        const MeasurementState& s = window.state;
        // BeginToRest expects 2100, the driver's standby code, and not the 2048 stored in the
        // window: the drop has to ask the driver.
        const int16_t begin = c.outcome == BeginToHigh  ? 2253
                              : c.outcome == BeginToLow ? 1843
                              : c.outcome == BeginToRest ? kDriverRest
                                                         : 1966;
        EXPECT_EQ(s.begin_code, begin);
        EXPECT_EQ(s.low_code, 1843);
        EXPECT_EQ(s.high_code, 2253);
        const bool sets_begin =
            c.outcome == BeginToHigh || c.outcome == BeginToLow || c.outcome == BeginToRest;
        // Comparing the whole list also catches a second call or one that sets another potential.
        EXPECT_EQ(driver.calls, sets_begin ? Strings{"SetAnalogueSweepBegin(0," +
                                                     std::to_string(begin) + ")"}
                                           : Strings{});
        EXPECT_EQ(sweep_settings_opened(), sets_begin);
        if (c.outcome == ZeroRange || c.outcome == Strange) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, c.outcome == ZeroRange ? "掃引範囲を０には出来ません"
                                                                  : "不思議なことをやるもんだ");
            EXPECT_EQ(ui.messages[0].title, "KURVO");
            EXPECT_EQ(ui.messages[0].buttons, Buttons::Ok);
            EXPECT_EQ(ui.messages[0].icon, Icon::None);
        } else {
            EXPECT_TRUE(ui.messages.empty());
        }
    }
}

TEST_F(MarkerDrop, DropOnThePlotSetsTheDraggedPotentialFromTheDropX)
{
    struct Setter {
        Control marker;
        const char* call;
        // A pointer to member lets one loop check a different field of the state for each marker.
        int16_t MeasurementState::*field;
    };
    const Setter setters[] = {
        {Control::ImageBegin, "SetAnalogueSweepBegin", &MeasurementState::begin_code},
        {Control::ImageLow, "SetAnalogueSweepLow", &MeasurementState::low_code},
        {Control::ImageHigh, "SetAnalogueSweepHigh", &MeasurementState::high_code},
        {Control::ImageRest, "SetAnalogueSweepRest", &MeasurementState::rest_code},
    };
    for (const Setter& m : setters) {
        SCOPED_TRACE(m.call);
        reset();
        // The new reading is looked for in begin_code here, since the standby code is itself one
        // of the potentials set. On the Begin marker the drop overwrites the 1000, so that row
        // skips the check.
        driver.rest = window.state.rest_code;
        driver.begin = 1000;  // the sweep dialog's re-read shows in begin_code
        // Origin 312, 8 codes per pixel: x 400.4 rounds to 400, 88 px right of 0 V.
        drop_marker_on_plot(window, m.marker, 400.4);
        // 88 px * 8 codes = 704, and 2048 + 704 = 2752.
        EXPECT_EQ(driver.calls, Strings{std::string(m.call) + "(0,2752)"});
        EXPECT_EQ(window.state.*m.field, 2752);
        if (m.marker != Control::ImageBegin) {
            EXPECT_EQ(window.state.begin_code, 1000);
        }
        EXPECT_TRUE(ui.messages.empty());
    }
}

TEST_F(MarkerDrop, CodesOutsideThe16BitRangeAreRefusedWithAMessage)
{
    // Two zoom steps double the scale, so eight steps out turn 8 codes per pixel into 8 * 16 =
    // 128.
    window.state.view.zoom_x = -8;  // 128 codes per pixel
    relayout_view(window);
    struct Case {
        double x;
        bool accepted;
        int16_t code;
    };
    // The 16-bit limits fall between neighbouring pixels: 551 gives 32640 and is taken, 552 gives
    // one more than 32767. At the low end 40 gives exactly -32768, the lowest code that fits.
    const Case cases[] = {
        {551.0, true, 32640},   // 239 px * 128 + 2048
        {552.0, false, 0},      // 32768
        {600.0, false, 0},
        {40.0, true, -32768},   // -272 px
        {39.0, false, 0},       // -32896
        {0.0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        reset();
        // Counted before the drop, to show that a refusal does not ask for a repaint either.
        const int requests = ui.repaint_requests;
        drop_marker_on_plot(window, Control::ImageHigh, c.x);
        if (c.accepted) {
            EXPECT_EQ(window.state.high_code, c.code);
            EXPECT_TRUE(ui.messages.empty());
            continue;
        }
        EXPECT_TRUE(driver.calls.empty());
        EXPECT_EQ(window.state.high_code, 2253);
        EXPECT_EQ(window.state.rest_code, 2048);  // the sweep settings were not opened
        EXPECT_EQ(ui.repaint_requests, requests);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "その位置には設定できません。");
        EXPECT_EQ(ui.messages[0].title, "KURVO");
        EXPECT_EQ(ui.messages[0].buttons, Buttons::Ok);
        EXPECT_EQ(ui.messages[0].icon, Icon::None);
    }
}

// The main window on a simulated board whose converter has the given
// resolution: it outputs the codes 0 .. 2^bits - 1 only.
struct WindowOnABoard {
    explicit WindowOnABoard(int resolution) : bits(resolution)
    {
        ui.client = {960, 720};
        startup(window);
    }

    // The board's folder, its INI naming the resolution before the board reads it.
    const std::filesystem::path& board_folder() const
    {
        std::ofstream(dir.path() / "analog.ini") << "[Board]\nResolution=" << bits << "\n";
        return dir.path();
    }

    // Where on the plot a code lies.
    double x_of(int code) const
    {
        const MeasurementState& s = window.state;
        // Turns around what a drop does: at 8 codes per pixel a code 800 above zero_code lies 100
        // px right of the origin.
        return s.view.origin_x + (code - s.zero_code) * view_scale_x(s);
    }

    // bits and dir must stay above board. Members are built in the order declared, and
    // board_folder(), called to build board, writes bits to a file in dir.
    int bits;
    testing::TempDir dir;
    testing::ManualClock clock;
    SimulatedBoard board{clock, board_folder()};
    Settings settings{"kurvo", dir.path()};
    testing::FakeWindow ui;
    MainWindow window{board, settings, clock, ui.ports()};
};

TEST(MarkerDropOnTheBoard, CodesTheBoardCannotOutputAreRefusedWithAMessage)
{
    for (int bits : {12, 14}) {
        SCOPED_TRACE(bits);
        WindowOnABoard w(bits);
        const int extent = w.board.GetAnalogueExtent(0);
        // 4096 or 16384 shows that the board has read its resolution from the INI file, on which
        // the cases below depend.
        ASSERT_EQ(extent, 1 << bits);
        ASSERT_DOUBLE_EQ(view_scale_x(w.window.state), 1.0 / 8);  // every 8th code is reachable
        // The highest code is extent - 1, but the last pixel inside lies at extent - 8, which is
        // 4088 for 12 bits. One pixel further is 4096, already outside; 0 and -8 are the same step
        // at the low end.
        const struct {
            int code;
            bool accepted;
        } cases[] = {{extent - 8, true}, {extent, false}, {0, true}, {-8, false}, {extent / 2, true}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.code);
            // The window is not restarted between cases, so this is what the last accepted drop
            // left, and a refusal must keep it.
            const int16_t before = w.board.GetAnalogueSweepHigh(0);
            w.ui.messages.clear();
            drop_marker_on_plot(w.window, Control::ImageHigh, w.x_of(c.code));
            if (c.accepted) {
                EXPECT_EQ(w.board.GetAnalogueSweepHigh(0), c.code);
                EXPECT_EQ(w.window.state.high_code, c.code);
                EXPECT_TRUE(w.ui.messages.empty());
                continue;
            }
            EXPECT_EQ(w.board.GetAnalogueSweepHigh(0), before);
            EXPECT_EQ(w.window.state.high_code, before);
            ASSERT_EQ(w.ui.messages.size(), 1u);
            EXPECT_EQ(w.ui.messages[0].text, "その位置には設定できません。");
        }
    }
}

TEST_F(MarkerDrop, TheCodeIsRoundedAfterScalingAtAnOddZoomStep)
{
    window.state.view.zoom_x = 1;  // 8 / sqrt(2) = 5.657 codes per pixel
    relayout_view(window);
    reset();
    drop_marker_on_plot(window, Control::ImageLow, 312.6);  // 1 px right of 0 V
    // 312.6 rounds to pixel 313, and 1 px is 5.657 codes, rounded to 6: 2048 + 6 = 2054. Cutting
    // off would give 2053, and scaling the unrounded 0.6 px would give 2051.
    EXPECT_EQ(driver.calls, Strings{"SetAnalogueSweepLow(0,2054)"});
}

TEST_F(MarkerDrop, DuringARunADropStillSetsTheDriverAndOpensTheSweepSettings)
{
    // reset does not touch this flag, so the run is still on when the marker is dropped.
    window.state.sweep_running = kTrue;
    reset();
    drop_marker_on_plot(window, Control::ImageBegin, 312.0);
    // The drop lies on the origin, so the code is 2048, that of 0 V.
    EXPECT_EQ(driver.calls, Strings{"SetAnalogueSweepBegin(0,2048)"});
    EXPECT_TRUE(sweep_settings_opened());
}

TEST_F(MarkerDrop, DoubleClickOpensTheSweepSettingsExceptOnTheStandbyMarker)
{
    for (Control m : kMarkers) {
        SCOPED_TRACE(static_cast<int>(m));
        reset();
        double_click_marker(window, m);
        EXPECT_EQ(sweep_settings_opened(), m != Control::ImageRest);
        // The dialog's reading of the driver is not entered in calls; setting a potential would
        // be.
        EXPECT_TRUE(driver.calls.empty());
        EXPECT_TRUE(ui.messages.empty());
    }
}

}  // namespace
}  // namespace kurvo
