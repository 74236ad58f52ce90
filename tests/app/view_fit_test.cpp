/*
 * Checks how the chart is zoomed and scrolled to show a given window of volts: on the home and fit
 * commands, at the first layout after a start, and when a stored view is read back. The tests set
 * sweep codes, samples or overlays, run the command, and let expect_fitted measure where the volts
 * end up on the chart. Where a test needs the expected zoom step itself, it calls fit_view with
 * the same sweep window and geometry.
 */
#include "app/view_fit.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "app/plot_view.h"
#include "app/window_lifecycle.h"
#include "app/zoom.h"
#include "state/settings_keys.h"
#include "tests/support/main_window_fixture.h"

namespace kurvo {
namespace {

class ViewFit : public testing::MainWindowFixture {
protected:
    // Where volts stand now.
    double x_of(double volts) const { return view_x_of_volts(window, volts); }
    double y_of(double volts) const { return view_y_of_volts(window, volts); }
    // The converter spreads 4096 codes over 10 V, which is 409.6 codes per volt, with 2048 at 0 V.
    // For example -0.5 V is -204.8, rounded to -205, and becomes code 1843; 4.9976 V becomes 4095,
    // the top code.
    static int16_t code_of(double volts) { return static_cast<int16_t>(std::lround(volts * 409.6) + 2048); }

    // The window shown fills its room as far as a zoom step of √2 allows:
    // its margins inside, one step more would not fit, its middle in the
    // room's middle.
    void expect_fitted(const VoltWindow& w)
    {
        // Room for the labels is taken off at the left and bottom and room for the markers at the
        // right, so the middle to aim for is not the middle of the chart.
        const ChartRect chart = visible_chart(window);
        const double room_left = chart.left + kLabelRoomLeft;
        const double room_right = chart.right - kMarkerRoomRight;
        const double room_top = chart.top;
        const double room_bottom = chart.bottom - kLabelRoomBottom;
        const double mx = (w.x_high - w.x_low) * kFitMargin;
        const double my = (w.y_high - w.y_low) * kFitMargin;
        const ViewRecord& v = window.state.view;
        const double x_span = x_of(w.x_high + mx) - x_of(w.x_low - mx);
        // Screen positions grow downwards, so the lower voltage has the larger y and is the one
        // subtracted from.
        const double y_span = y_of(w.y_low - my) - y_of(w.y_high + my);
        // At step -8 the view cannot shrink further and the window may stick out; at step 8 it
        // cannot grow and may leave room unused. Each check is therefore skipped at the end where
        // it cannot be kept. The extra 1 allows for rounding of positions.
        if (v.zoom_x > -8) {
            EXPECT_LE(x_span, room_right - room_left + 1);
        }
        if (v.zoom_x < 8) {
            EXPECT_GT(x_span * std::sqrt(2.0), room_right - room_left);
        }
        if (v.zoom_y > -8) {
            EXPECT_LE(y_span, room_bottom - room_top + 1);
        }
        if (v.zoom_y < 8) {
            EXPECT_GT(y_span * std::sqrt(2.0), room_bottom - room_top);
        }
        EXPECT_NEAR(x_of((w.x_low + w.x_high) / 2), (room_left + room_right) / 2, 1.0);
        EXPECT_NEAR(y_of((w.y_low + w.y_high) / 2), (room_top + room_bottom) / 2, 1.0);
    }
};

// Six sweeps in four window sizes make 24 cases, among them a sweep stored with LOW above HIGH. On
// Y the home view always takes the full overload range.
TEST_F(ViewFit, HomeFitsEverySweepWindowInEveryWindowSize)
{
    struct Sweep {
        const char* name;
        double low, high;
    };
    const Sweep sweeps[] = {
        {"factory -1 to +1 V", -1.0, 1.0},   {"the fake's -0.5 to +0.5 V", -0.5, 0.5},
        {"off centre -0.2 to +0.8 V", -0.2, 0.8}, {"narrow 0.2 to 0.3 V", 0.2, 0.3},
        {"whole converter", -5.0, 4.9976},  {"LOW above HIGH", 0.5, -0.5},
    };
    const Size sizes[] = {{640, 480}, {960, 720}, {1920, 1080}, {300, 260}};
    for (const Sweep& sweep : sweeps) {
        for (const Size& size : sizes) {
            SCOPED_TRACE(std::string(sweep.name) + " in " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            ui.client = size;
            window.state.low_code = code_of(sweep.low);
            window.state.high_code = code_of(sweep.high);
            home_command(window);
            // The expected window is worked out from the stored codes, not from the volts in the
            // table, because rounding shifts it slightly: 0.2 V becomes code 2130, which is 0.2002
            // V. The min and max below put a reversed sweep in order.
            const auto volts = [](int16_t code) { return (code - 2048) * 10.0 / 4096; };
            expect_fitted({std::min(volts(window.state.low_code), volts(window.state.high_code)),
                           std::max(volts(window.state.low_code), volts(window.state.high_code)),
                           -kRangeOverload, kRangeOverload});
        }
    }
}

// Equal codes would leave a width of zero to fit, so 0.05 V is added on either side. The middle is
// the rounded code's voltage: 0.25 V is stored as code 2150, or 0.249 V.
TEST_F(ViewFit, ASweepWithoutWidthGetsATenthOfAVoltAroundIt)
{
    window.state.low_code = window.state.high_code = code_of(0.25);
    home_command(window);
    const double at = (code_of(0.25) - 2048) * 10.0 / 4096;
    expect_fitted({at - 0.05, at + 0.05, -kRangeOverload, kRangeOverload});
}

TEST_F(ViewFit, TheFirstLayoutAfterAStartWithoutAStoredViewShowsTheSweepWindow)
{
    // The window is laid out before it has its size: too small to fit yet.
    ui.client = {40, 40};
    // An empty optional means that no view was stored. The request to fit must outlast a layout
    // that is too small, and be dropped after the first one that can be fitted.
    restore_view(window, std::nullopt);
    relayout_view(window);
    EXPECT_EQ(window.state.view.zoom_x, 0);
    EXPECT_TRUE(window.state.fit_on_first_layout);

    ui.client = {960, 720};
    relayout_view(window);
    EXPECT_FALSE(window.state.fit_on_first_layout);
    const ViewPlace fitted = fit_view(sweep_window(window.state), fit_geometry(window));
    EXPECT_EQ(window.state.view.zoom_x, fitted.zoom_x);
    EXPECT_EQ(window.state.view.zoom_y, fitted.zoom_y);

    // Later layouts (a resize) keep the view.
    expand_vertical_command(window);
    // The zoom was raised one step by hand just before. Finding it still one above the fitted step
    // after the resize shows that the window was not fitted again.
    ui.client = {1200, 900};
    relayout_view(window);
    EXPECT_EQ(window.state.view.zoom_y, fitted.zoom_y + 1);
}

TEST_F(ViewFit, FitToDataTakesTheTraceAndTheOverlays)
{
    // Nothing to fit: the sweep window.
    fit_command(window);
    const ViewPlace sweep = fit_view(sweep_window(window.state), fit_geometry(window));
    EXPECT_EQ(window.state.view.zoom_x, sweep.zoom_x);

    // A trace of 0.1 V to 0.4 V and 0.05 V to 0.25 V on Y.
    MeasurementState& s = window.state;
    for (const auto& [x, y] : {std::pair{0.1, 0.05}, std::pair{0.4, 0.25}, std::pair{0.2, 0.1}}) {
        s.x_samples[static_cast<std::size_t>(s.sample_count)] = code_of(x);
        s.y_samples[static_cast<std::size_t>(s.sample_count)] = code_of(y);
        ++s.sample_count;
    }
    // Moves the view away from the fit, so that the next command has something to put right.
    for (int i = 0; i < 3; ++i) shrink_horizontal_command(window);
    fit_command(window);
    // Gives the voltage a sample has after being rounded to a code; 0.4 V becomes 164 codes above
    // zero, or 0.4004 V. Overlays are kept in volts and are compared without this step.
    const auto volts = [](double v) { return std::round(v * 409.6) * 10.0 / 4096; };
    expect_fitted({volts(0.1), volts(0.4), volts(0.05), volts(0.25)});

    // An overlay reaching further widens it.
    Overlay overlay;
    overlay.x_v = {-0.6f, 0.0f};
    overlay.y_v = {-0.3f, 0.0f};
    window.overlays.push_back(overlay);
    fit_command(window);
    // The result spans both: the lower ends come from the overlay and the upper ends from the
    // trace.
    expect_fitted({-0.6, volts(0.4), -0.3, volts(0.25)});
}

TEST_F(ViewFit, TheViewIsStoredAtTheEndAndComesBackHeldToItsRanges)
{
    struct Case {
        const char* name;
        StoredView stored;
        int zoom_x, zoom_y, scroll_x, scroll_y;
    };
    // A zoom step is a factor of √2, so eight steps make 16. The bars reach 512 units at step 0,
    // hence 8192 at step 8; at step -8 it would be 32, which is raised to 100.
    const Case cases[] = {
        {"as stored", {5, -2, 300, -40}, 5, -2, 300, -40},
        // Step 8 reaches 8192 view units; step -8 only the least, 100.
        {"beyond the ends", {12, -30, 99999, -99999}, 8, -8, 8192, -100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_view_keys(c.stored, settings);
        restore_view(window, read_view_keys(settings));
        EXPECT_FALSE(window.state.fit_on_first_layout);
        EXPECT_EQ(window.state.view.zoom_x, c.zoom_x);
        EXPECT_EQ(window.state.view.zoom_y, c.zoom_y);
        EXPECT_EQ(ui.controls[Control::HScrollBar].value, c.scroll_x);
        EXPECT_EQ(ui.controls[Control::VScrollBar].value, c.scroll_y);
        const StoredView back = view_to_store(window);
        EXPECT_EQ(back.zoom_x, c.zoom_x);
        EXPECT_EQ(back.scroll_y, c.scroll_y);
    }
}

TEST_F(ViewFit, AHandEditedViewThatIsNotFourNumbersIsNoStoredView)
{
    write_view_keys({1, 2, 3, 4}, settings);
    ASSERT_TRUE(read_view_keys(settings));
    // One unreadable number is enough to refuse the whole view, although the other three keys stay
    // good.
    for (const char* bad : {"", "wide", "  ", "x1"}) {
        settings.write_ini_text("ScrollY", bad);
        EXPECT_FALSE(read_view_keys(settings)) << bad;
    }
}

}  // namespace
}  // namespace kurvo
