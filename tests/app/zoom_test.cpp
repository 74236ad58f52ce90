/*
 * Runs the zoom and home commands on a main window with a fake user interface, then checks view
 * state, scroll bars and repaint requests. A zoom command moves one axis by one step, a factor of
 * sqrt 2 in scale, and lays the view out again, which recomputes the origin. Tests that preset
 * scroll bars call relayout_view first, so that the state they measure or zoom from matches the
 * controls.
 */
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "app/plot_view.h"
#include "app/view_fit.h"
#include "app/zoom.h"
#include "tests/support/main_window_fixture.h"

namespace kurvo {
namespace {

// The horizontal flag picks which of zoom_x and zoom_y has to move, and direction is the sign of
// that move.
struct ZoomCommand {
    const char* name;
    void (*command)(MainWindow&);
    bool horizontal;
    int direction;
};

const ZoomCommand kZoomCommands[] = {
    {"expand horizontally", expand_horizontal_command, true, +1},
    {"shrink horizontally", shrink_horizontal_command, true, -1},
    {"expand vertically", expand_vertical_command, false, +1},
    {"shrink vertically", shrink_vertical_command, false, -1},
};

class Zoom : public testing::MainWindowFixture {};

TEST_F(Zoom, EachCommandStepsOneAxisAndStopsAtItsLimit)
{
    for (const ZoomCommand& c : kZoomCommands) {
        SCOPED_TRACE(c.name);
        // Both axes go back to 0 for each row: the loop shares one window, and the row before left
        // its axis at 8 or -8.
        window.state.view.zoom_x = 0;
        window.state.view.zoom_y = 0;
        int16_t& moved = c.horizontal ? window.state.view.zoom_x : window.state.view.zoom_y;
        const int16_t& other = c.horizontal ? window.state.view.zoom_y : window.state.view.zoom_x;
        for (int press = 1; press <= 10; ++press) {
            c.command(window);
            EXPECT_EQ(moved, c.direction * std::min(press, 8)) << press;
        }
        EXPECT_EQ(other, 0);
    }
}

TEST_F(Zoom, ExpandStopsAtSixteenTimesAndShrinkNeedsSixteenPressesToReachTheOtherEnd)
{
    for (int i = 0; i < 10; ++i) expand_horizontal_command(window);
    EXPECT_EQ(window.state.view.zoom_x, 8);
    // Eight steps of sqrt 2 make 2^4 = 16.
    EXPECT_DOUBLE_EQ(view_scale_x(window.state), 16 * window.state.base_scale);
    for (int i = 0; i < 15; ++i) shrink_horizontal_command(window);
    EXPECT_EQ(window.state.view.zoom_x, -7);
    shrink_horizontal_command(window);
    EXPECT_EQ(window.state.view.zoom_x, -8);
    EXPECT_DOUBLE_EQ(view_scale_x(window.state), window.state.base_scale / 16);
    shrink_horizontal_command(window);
    EXPECT_EQ(window.state.view.zoom_x, -8);
}

TEST_F(Zoom, TwoExpandsDoubleTheScale)
{
    const double start = view_scale_y(window.state);
    expand_vertical_command(window);
    EXPECT_DOUBLE_EQ(view_scale_y(window.state), start * std::sqrt(2.0));
    expand_vertical_command(window);
    EXPECT_DOUBLE_EQ(view_scale_y(window.state), start * 2);
}

TEST_F(Zoom, EveryCommandLaysThePlotOutAgain)
{
    for (const ZoomCommand& c : kZoomCommands) {
        SCOPED_TRACE(c.name);
        // The layout has to replace this 0, so the 312 below cannot be left over from the command
        // before.
        window.state.view.origin_x = 0;
        const int requests = ui.repaint_requests;
        c.command(window);
        EXPECT_EQ(ui.repaint_requests, requests + 1);
        EXPECT_EQ(window.state.view.origin_x, 312);
    }
}

TEST_F(Zoom, AStepKeepsWhatStandsInTheMiddleOfThePlotThere)
{
    // 0.5 V right of the origin at the plot's centre: 204.8 codes at 1/8.
    ui.controls[Control::HScrollBar].value = 26;
    ui.controls[Control::VScrollBar].value = -40;
    relayout_view(window);
    // View units from the origin, divided by view units per code, give codes; volts per code turn
    // these into volts.
    const auto middle_volts = [&] {
        const double centre = (window.state.view.plot_left + window.state.view.plot_right) / 2.0;
        return (centre - window.state.view.origin_x) / view_scale_x(window.state) *
               window.state.volts_per_output_code;
    };
    const double before = middle_volts();
    for (int i = 0; i < 4; ++i) expand_horizontal_command(window);
    // Each step starts from the rounded value of the last: 37, 52, 74, 105. One exact factor of 4
    // would give 104.
    EXPECT_EQ(ui.controls[Control::HScrollBar].value, 105);  // 26 x sqrt 2, rounded, 4 times
    // At step 4 the scale is 1/8 x 4 = 1/2, so three view units are 6 codes, or 0.0146 V.
    EXPECT_NEAR(middle_volts(), before, 0.015);  // three view units at step 4
    shrink_horizontal_command(window);
    EXPECT_EQ(ui.controls[Control::HScrollBar].value, 74);  // 105 / sqrt 2, rounded
    EXPECT_EQ(ui.controls[Control::VScrollBar].value, -40);  // the other axis stays
    // The range grows with the scale, so that ±10 V stay within reach.
    EXPECT_EQ(ui.controls[Control::HScrollBar].maximum, 1449);  // 4096 / 8 x 2^(3/2)
}

TEST_F(Zoom, HomeShowsTheSweepWindowWhateverTheZoomAndScroll)
{
    window.state.view.zoom_x = -5;
    window.state.view.zoom_y = 7;
    ui.controls[Control::HScrollBar].value = 60;
    ui.controls[Control::VScrollBar].value = -35;
    relayout_view(window);

    home_command(window);
    const ViewPlace expected = fit_view(sweep_window(window.state), fit_geometry(window));
    EXPECT_EQ(window.state.view.zoom_x, expected.zoom_x);
    EXPECT_EQ(window.state.view.zoom_y, expected.zoom_y);
    EXPECT_EQ(ui.controls[Control::HScrollBar].value, expected.scroll_x);
    EXPECT_EQ(ui.controls[Control::VScrollBar].value, expected.scroll_y);
    // The fake's sweep, -0.5 V to +0.5 V with its margins (426 codes), at
    // step 6 in the 543 view units beside the labels and the HIGH marker;
    // the current range's span with its overload (937 codes) at step 3 in
    // the 379 above the labels.
    EXPECT_EQ(window.state.view.zoom_x, 6);
    // One step more would not fit: 426 codes at step 7 need about 602 view units, and 937 codes at
    // step 4 need about 468.
    EXPECT_EQ(window.state.view.zoom_y, 3);
}

}  // namespace
}  // namespace kurvo
