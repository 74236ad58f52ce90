#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "app/plot_view.h"
#include "app/sample_store.h"
#include "state/main_window.h"
#include "state/settings.h"
#include "tests/support/fake_driver.h"
#include "tests/support/fake_window.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo::testing {

// A main window as startup leaves it, built by hand on a FakeDriver: empty
// store, the driver's scale and sweep potentials, titled "KURVO", a
// 640 x 480 client area. The window's paint handler runs at once when a
// repaint is requested, as the shell does.
class MainWindowFixture : public ::testing::Test {
protected:
    MainWindowFixture()
    {
        MeasurementState& s = window.state;
        create_sample_store(s);
        window.document.app_title = "KURVO";
        s.zero_code = driver.zero;
        s.volts_per_output_code = driver.volts_per_code();
        s.base_scale = 1.0 / kScaleDivisor;
        s.begin_code = driver.begin;
        s.low_code = driver.low;
        s.high_code = driver.high;
        s.rest_code = driver.rest;
        ui.on_repaint = [this] { repaint_view(window); };
        window.journal_folder = dir.path();
    }

    // Stores samples directly, as a run would have recorded them.
    void fill_store(int count)
    {
        MeasurementState& s = window.state;
        for (int i = 0; i < count; ++i) {
            const auto at = static_cast<std::size_t>(s.sample_count);
            s.x_samples[at] = static_cast<int16_t>(1024 + i % 2048);
            s.y_samples[at] = static_cast<int16_t>(2048 + (i % 64) - 32);
            ++s.sample_count;
        }
    }

    std::vector<FakeWindow::DrawOp> lines_from(std::size_t first_op) const
    {
        std::vector<FakeWindow::DrawOp> lines;
        for (std::size_t i = first_op; i < ui.draw_ops.size(); ++i)
            if (ui.draw_ops[i].kind == FakeWindow::DrawOp::Line) lines.push_back(ui.draw_ops[i]);
        return lines;
    }

    const FakeWindow::ControlState& control(Control c) const { return ui.state(c); }

    TempDir dir;
    Settings settings{"kurvo", dir.path()};
    FakeDriver driver;
    FakeWindow ui;
    ManualClock clock;
    MainWindow window{driver, settings, clock, ui.ports()};
};

}  // namespace kurvo::testing
