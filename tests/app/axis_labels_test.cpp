/*
 * Checks the numbers along the chart's axes in two layers. label_step and label_text are called
 * directly over tables of cases. The drawing is then checked through the main window fixture:
 * relayout_view repaints into the fake window, which records its drawing operations in
 * ui.draw_ops, and the tests look up labels and ticks there by text, anchor and position.
 */
#include "app/axis_labels.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/chart_rect.h"
#include "app/plot_view.h"
#include "app/trace_drawing.h"
#include "app/view_fit.h"
#include "app/zoom.h"
#include "tests/support/main_window_fixture.h"

namespace kurvo {
namespace {

using testing::FakeWindow;
using Op = FakeWindow::DrawOp;

TEST(AxisLabels, StepsAreOneTwoOrFiveTimesAPowerOfTenAndFarEnoughApart)
{
    struct Case {
        double per_unit;  // view units per unit
        double spacing;
        double step;
    };
    // The step is the smallest one that spans the spacing: at 409.6 view units per unit, 70 /
    // 409.6 = 0.171 gives 0.2. The scales 70 and 69.9 mark the boundary: an exact fit keeps 1,
    // while 70 / 69.9, just over 1, moves on to 2. A scale of zero or below gives step 0.
    const Case cases[] = {
        {409.6, 70, 0.2},  {51.2, 70, 2},    {100, 70, 1},    {70, 70, 1},     {69.9, 70, 2},
        {3.2, 28, 10},     {1600, 70, 0.05}, {6553.6, 28, 0.005}, {0.05, 70, 2000},
        {0, 70, 0},        {-1, 70, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.per_unit);
        const double step = label_step(c.per_unit, c.spacing);
        // The tolerance scales with the step, so the cases that expect 0 demand exactly 0.
        EXPECT_NEAR(step, c.step, c.step * 1e-9);
        if (step > 0) {
            EXPECT_GE(step * c.per_unit, c.spacing * (1 - 1e-9));
        }
    }
}

TEST(AxisLabels, TextsHaveTheDecimalsOfTheirStep)
{
    struct Case {
        double value, step;
        const char* text;
    };
    // The step fixes the decimals, not the value: 0.2 gives one, 0.005 three, 20 none. A rounding
    // residue such as 1e-17 must read as plain zero, and -1e-17 must not keep its minus sign.
    const Case cases[] = {{-1, 0.2, "-1.0"},  {0.4, 0.2, "0.4"},   {1e-17, 0.2, "0.0"},
                          {-1e-17, 1, "0"},   {100, 20, "100"},    {-0.05, 0.05, "-0.05"},
                          {2000, 1000, "2000"}, {0.125, 0.005, "0.125"}};
    for (const Case& c : cases) EXPECT_EQ(label_text(c.value, c.step), c.text) << c.value;
}

class AxisLabelsOnTheChart : public testing::MainWindowFixture {
protected:
    // Each label text of the last repaint with where it stands.
    std::vector<Op> texts() const
    {
        std::vector<Op> found;
        for (const Op& op : ui.draw_ops) {
            // A Clear starts a repaint, so labels gathered from earlier repaints are dropped
            // there.
            if (op.kind == Op::Clear) found.clear();
            if (op.kind == Op::Text) found.push_back(op);
        }
        return found;
    }
    std::optional<Op> text(const std::string& t, TextAnchor anchor) const
    {
        // The anchor tells the axes apart: "2" occurs both along the bottom and up the side.
        for (const Op& op : texts())
            if (op.text == t && op.anchor == anchor) return op;
        return std::nullopt;
    }
};

TEST_F(AxisLabelsOnTheChart, VoltsAlongTheBottomAndTheCurrentChannelsVoltsWithoutARange)
{
    relayout_view(window);  // step 0: a volt is 51.2 view units, labels every 2 V
    const ChartRect chart = visible_chart(window);
    const std::optional<Op> zero = text("0", TextAnchor::BottomCentre);
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->x1, window.state.view.origin_x);
    EXPECT_EQ(zero->y1, chart.bottom - 2);
    const std::optional<Op> two = text("2", TextAnchor::BottomCentre);
    ASSERT_TRUE(two);
    EXPECT_NEAR(two->x1 - zero->x1, 2 * 51.2, 1e-9);
    ASSERT_TRUE(text("E / V", TextAnchor::BottomRight));
    ASSERT_TRUE(text("i / V", TextAnchor::TopLeft));
    const std::optional<Op> up = text("2", TextAnchor::MiddleRight);
    ASSERT_TRUE(up);
    // Y grows downwards, so 2 V stands 102.4 view units above the origin.
    EXPECT_NEAR(up->y1, window.state.view.origin_y - 2 * 51.2, 1e-9);
    // Whole volts have their grid line: no tick of their own.
    for (const Op& op : ui.draw_ops)
        if (op.kind == Op::Line && op.x1 == op.x2 && op.y1 == chart.bottom - kLabelRoomBottom)
            ADD_FAILURE() << "a tick at " << op.x1;
}

TEST_F(AxisLabelsOnTheChart, WithARangeTheCurrentIsInItsUnitAndLabelsFollowZoomAndScroll)
{
    window.state.CurrentRange = 1e-4;
    for (int i = 0; i < 6; ++i) {
        expand_horizontal_command(window);
        expand_vertical_command(window);
    }
    ui.controls[Control::HScrollBar].value = 100;
    relayout_view(window);
    ASSERT_TRUE(text("i / µA", TextAnchor::TopLeft));
    EXPECT_FALSE(text("i / V", TextAnchor::TopLeft));
    // Step 6: a volt is 409.6 view units; labels 0.2 V and 20 µA apart.
    const std::optional<Op> zero_x = text("0.0", TextAnchor::BottomCentre);
    ASSERT_TRUE(zero_x);
    EXPECT_EQ(zero_x->x1, window.state.view.origin_x);
    const std::optional<Op> x = text("0.2", TextAnchor::BottomCentre);
    ASSERT_TRUE(x);
    EXPECT_NEAR(x->x1 - zero_x->x1, 0.2 * 409.6, 1e-9);
    const std::optional<Op> current = text("20", TextAnchor::MiddleRight);
    ASSERT_TRUE(current);
    // 20 µA at 1e-4 A per volt is 0.2 V, hence 81.92 view units above the origin.
    EXPECT_NEAR(window.state.view.origin_y - current->y1, 0.2 * 409.6, 1e-9);
    // Between whole volts a label has a short tick: above the number on X,
    // after it on Y, where it cannot pass for a minus sign.
    const ChartRect chart = visible_chart(window);
    const double room_top = chart.bottom - kLabelRoomBottom;
    // The two ticks are separate lines among many others, so the whole record is searched and one
    // match for each axis is enough.
    bool tick_at_x = false, tick_at_y = false;
    for (const Op& op : ui.draw_ops) {
        if (op.kind != Op::Line) continue;
        tick_at_x = tick_at_x || (op.x1 == x->x1 && op.y1 == room_top && op.y2 == room_top + 4);
        tick_at_y = tick_at_y || (op.y1 == current->y1 && op.x2 == chart.left + kLabelRoomLeft &&
                                  op.x1 == op.x2 - 4);
    }
    EXPECT_TRUE(tick_at_x);
    EXPECT_TRUE(tick_at_y);
    EXPECT_LT(current->x1, chart.left + kLabelRoomLeft - 4);
}

TEST_F(AxisLabelsOnTheChart, TheTickDrawsTheTraceAndNoText)
{
    fill_store(200);
    relayout_view(window);
    // Taken after the full repaint, which draws labels; the last loop then looks only at what the
    // ten calls added.
    const std::size_t before = ui.draw_ops.size();
    for (int i = 0; i < 10; ++i) draw_new_samples(window);
    for (std::size_t i = before; i < ui.draw_ops.size(); ++i)
        EXPECT_NE(ui.draw_ops[i].kind, Op::Text) << i;
}

}  // namespace
}  // namespace kurvo
