#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "app/plot_view.h"
#include "app/zoom.h"
#include "tests/support/main_window_fixture.h"

namespace kurvo {
namespace {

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
        window.state.view.origin_x = 0;
        const int requests = ui.repaint_requests;
        c.command(window);
        EXPECT_EQ(ui.repaint_requests, requests + 1);
        EXPECT_EQ(window.state.view.origin_x, 312);
    }
}

TEST_F(Zoom, HomeSetsStepOneAndCentresBothScrollBars)
{
    window.state.view.zoom_x = -5;
    window.state.view.zoom_y = 7;
    ui.controls[Control::HScrollBar].value = 60;
    ui.controls[Control::VScrollBar].value = -35;
    relayout_view(window);
    ASSERT_EQ(window.state.view.origin_x, 312 - 60);

    home_command(window);
    EXPECT_EQ(window.state.view.zoom_x, 1);
    EXPECT_EQ(window.state.view.zoom_y, 1);
    EXPECT_EQ(ui.controls[Control::HScrollBar].value, 0);
    EXPECT_EQ(ui.controls[Control::VScrollBar].value, 0);
    EXPECT_EQ(window.state.view.origin_x, 312);
    EXPECT_EQ(window.state.view.origin_y, 252);
    EXPECT_DOUBLE_EQ(view_scale_x(window.state), std::sqrt(2.0) * window.state.base_scale);
}

}  // namespace
}  // namespace kurvo
