/*
 * Runs the overlay commands against a fake window and checks what gets loaded, what gets drawn and
 * what stays untouched. The usual path is that saved_run writes a data file into the test's
 * folder, lay_over queues it as the file dialog's answer and runs the command, and the test then
 * reads window.overlays and ui.messages. Drawing is judged from the recorded draw operations:
 * lines_by_pen groups those since the last clear by colour, so a palette colour stands for an
 * overlay and kTraceColour for the live trace.
 */
#include "app/overlays.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/acquisition.h"
#include "app/commands.h"
#include "app/overlay_view.h"
#include "app/plot_view.h"
#include "app/view_fit.h"
#include "app/write_data_file.h"
#include "base/cp932.h"
#include "base/trace_palette.h"
#include "tests/support/file_bytes.h"
#include "tests/support/main_window_fixture.h"

namespace kurvo {
namespace {

using testing::FakeWindow;
using Op = FakeWindow::DrawOp;

std::string example_bytes()
{
    return testing::file_bytes(std::filesystem::path(KURVO_FIXTURES) /
                               "boundary_sample_written_twice.esv");
}

class Overlays : public testing::MainWindowFixture {
protected:
    // A saved run in the test's folder: the writer's five-sample example,
    // its rate and current range as given.
    FileChoice saved_run(const std::string& name, const std::string& rate = "0.100",
                         const std::string& range_line = "")
    {
        // The rate row is looked up in its CP932 form because the file holds those bytes. If the
        // example had no such row, find would return npos and replace would throw, so a changed
        // example cannot pass unnoticed.
        std::string bytes = example_bytes();
        const std::string rate_row = to_cp932(";掃引速度 : 0.100 V/s");
        bytes.replace(bytes.find(rate_row), rate_row.size(),
                      to_cp932(";掃引速度 : " + rate + " V/s"));
        // The range row goes at the very end of the bytes, and only when a test asks for one;
        // without it the overlay's current factor stays 1.
        if (!range_line.empty()) bytes += to_cp932(range_line) + "\r\n";
        const std::filesystem::path path = dir.path() / name;
        // Binary mode keeps the line ends and CP932 bytes exactly as built. The temporary stream
        // closes at the end of this statement, so the file is complete before its path is handed
        // out.
        std::ofstream(path, std::ios::binary) << bytes;
        return {path.string(), name};
    }

    void lay_over(std::vector<FileChoice> files)
    {
        // One entry answers one opening of the dialog, so it has to be queued before the command
        // runs.
        ui.open_many_choices.push_back(std::move(files));
        run_command(window, Control::IDM_FILEOVERLAY);
    }

    // The pens set from the last clear on, each with the number of lines
    // drawn with it; the trace's pixels count as one more of their colour.
    std::vector<std::pair<Rgb, int>> lines_by_pen() const
    {
        std::vector<std::pair<Rgb, int>> pens;
        for (const Op& op : ui.draw_ops) {
            // Each repaint begins with a clear; dropping the earlier pens leaves only what is on
            // the surface now.
            if (op.kind == Op::Clear) pens.clear();
            if (op.kind == Op::Pen) pens.push_back({op.colour, 0});
            if (op.kind == Op::Line && !pens.empty()) ++pens.back().second;
            // Short steps reach the window as lit pixels instead of lines. Without an entry of
            // their own, a trace made only of such steps would look undrawn.
            if (op.kind == Op::Pixels) pens.push_back({op.colour, 1});
        }
        return pens;
    }

    // The colour of the k-th overlay, counted from 0, as an Rgb that compares directly with a
    // recorded pen.
    static Rgb palette(std::size_t k)
    {
        const TraceColour c = trace_colour(k);
        return {c.red, c.green, c.blue};
    }
};

TEST_F(Overlays, SavedRunsAreDrawnInTheirColoursUnderTheTraceWithALegend)
{
    fill_store(40);
    lay_over({saved_run("slow.esv", "0.050"), saved_run("fast.esv", "0.500")});
    ASSERT_EQ(window.overlays.size(), 2u);
    EXPECT_EQ(window.overlays[0].name, "slow.esv");
    EXPECT_DOUBLE_EQ(window.overlays[1].sweep_rate_v_per_s, 0.5);
    EXPECT_EQ(window.overlays[0].x_v.size(), 5u);  // the boundary sample once
    EXPECT_TRUE(ui.messages.empty());

    // The frame with the overlays, then the whole trace.
    const auto pens = lines_by_pen();
    // pens.size() means "not found" for both first positions, which is what the two ASSERT_LT
    // checks below rely on.
    std::size_t first_overlay = pens.size(), first_trace = pens.size(), last_overlay = 0;
    for (std::size_t i = 0; i < pens.size(); ++i) {
        const bool overlay = pens[i].first == palette(0) || pens[i].first == palette(1);
        // A pen that was set but drew nothing does not count as an overlay.
        if (overlay && pens[i].second > 0) {
            first_overlay = std::min(first_overlay, i);
            last_overlay = i;
        }
        // The legend's own line of the live trace comes before the trace.
        if (pens[i].first == kTraceColour && pens[i].second > 0) first_trace = i;
    }
    ASSERT_LT(first_overlay, pens.size()) << "no overlay drawn";
    ASSERT_LT(first_trace, pens.size()) << "no trace drawn";
    // Later drawing covers earlier drawing, so the trace stays on top only if the last overlay
    // comes before it.
    EXPECT_LT(last_overlay, first_trace);

    const std::vector<std::string> texts = ui.texts();
    for (const char* entry : {"測定中のデータ", "slow.esv  0.050 V/s", "fast.esv  0.500 V/s"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), entry), texts.end()) << entry;
}

TEST_F(Overlays, AFileThatCannotBeReadGivesOneMessageNamingItAndTheOthersAreLaidOver)
{
    // Three different failures: a file with the wrong content, an empty file, and gone.esv, which
    // is never created.
    std::ofstream(dir.path() / "notes.txt") << "not a data file\r\n";
    std::ofstream(dir.path() / "empty.esv");
    lay_over({saved_run("good.esv"), {(dir.path() / "notes.txt").string(), "notes.txt"},
              {(dir.path() / "gone.esv").string(), "gone.esv"},
              {(dir.path() / "empty.esv").string(), "empty.esv"}});
    ASSERT_EQ(window.overlays.size(), 1u);
    ASSERT_EQ(ui.messages.size(), 3u);
    const char* names[] = {"notes.txt", "gone.esv", "empty.esv"};
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(names[k]);
        // Position 0 means the message starts with this sentence; the reason that follows may
        // differ from file to file.
        EXPECT_EQ(ui.messages[k].text.find("ファイル " + std::string(names[k]) +
                                           " は重ね描きできません。\n"),
                  0u);
        EXPECT_EQ(ui.messages[k].buttons, Buttons::Ok);
    }
    // Messages come in the order of the chosen files, so index 1 is the missing gone.esv.
    EXPECT_NE(ui.messages[1].text.find("見つかりません"), std::string::npos);
}

TEST_F(Overlays, EightAtMostAndOneMessageNamingTheRest)
{
    // The limit counts across commands: six files fit, then two of the next four, so run7 is the
    // last one laid over and run8 and run9 share a single message.
    std::vector<FileChoice> files;
    for (int k = 0; k < 6; ++k) files.push_back(saved_run("run" + std::to_string(k) + ".esv"));
    lay_over(files);
    files.clear();
    for (int k = 6; k < 10; ++k) files.push_back(saved_run("run" + std::to_string(k) + ".esv"));
    lay_over(files);
    EXPECT_EQ(window.overlays.size(), kMostOverlays);
    EXPECT_EQ(window.overlays.back().name, "run7.esv");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "重ね描きできるのは 8 ファイルまでです。次のファイルは重ね描きしません:\n"
              "run8.esv\nrun9.esv");

    run_command(window, Control::IDM_FILEOVERLAYCLEAR);
    EXPECT_TRUE(window.overlays.empty());
    // The clear command has to repaint: lines_by_pen looks only at the last frame, and without a
    // new one it would still find the first overlay's lines.
    for (const auto& [pen, lines] : lines_by_pen())
        EXPECT_FALSE(pen == palette(0) && lines > 0) << "an overlay is still drawn";
    const std::vector<std::string> texts = ui.texts();
    // The legend goes with the overlays, including its entry for the live trace.
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "測定中のデータ"), texts.end());
}

TEST_F(Overlays, CancellingTheDialogLaysNothingOver)
{
    const int repaints = ui.repaint_requests;
    run_command(window, Control::IDM_FILEOVERLAY);  // no choice scripted: cancelled
    EXPECT_TRUE(window.overlays.empty());
    EXPECT_EQ(ui.repaint_requests, repaints);
}

TEST_F(Overlays, AreNeverPartOfTheMeasurementNorOfWhatIsSavedOrCopied)
{
    fill_store(12);
    window.document.default_file_stem = "CV3";
    // The file and the clipboard text taken before any overlay exists are the reference for the
    // same two outputs afterwards.
    const std::string before = (dir.path() / "before.esv").string();
    ASSERT_TRUE(write_data_file(window, before));
    run_command(window, Control::IDM_EDITCOPY);
    const std::string copied = ui.clipboard_text;

    lay_over({saved_run("yesterday.esv")});
    ASSERT_EQ(window.overlays.size(), 1u);
    EXPECT_EQ(window.state.sample_count, 12);
    const std::string after = (dir.path() / "after.esv").string();
    ASSERT_TRUE(write_data_file(window, after));
    // Comparing whole files covers the header rows as well as the samples.
    EXPECT_EQ(testing::file_bytes(after), testing::file_bytes(before));
    run_command(window, Control::IDM_EDITCOPY);
    EXPECT_EQ(ui.clipboard_text, copied);
    // Nor does starting afresh take them away: they are not the document.
    run_command(window, Control::IDM_FILENEW);
    EXPECT_EQ(window.overlays.size(), 1u);
}

TEST_F(Overlays, AnOverlaysCurrentStandsWhereTheSameCurrentStandsOnTheLiveRange)
{
    lay_over({saved_run("ten_times.esv", "0.100", ";電流レンジ : .001 A/V"),
              saved_run("no_range.esv")});
    ASSERT_EQ(window.overlays.size(), 2u);
    EXPECT_EQ(window.overlays[0].current_range_a_per_v, 1e-3);
    // The live range unknown: both in their volts.
    EXPECT_DOUBLE_EQ(overlay_y_factor(window.overlays[0], window.state), 1.0);
    window.state.CurrentRange = 1e-4;
    // The factor is the overlay's range over the live one, 1e-3 / 1e-4 = 10: 1 V in the saved run
    // is 1 mA, which stands at 10 V on the live range. The file without a range row keeps 1.
    EXPECT_DOUBLE_EQ(overlay_y_factor(window.overlays[0], window.state), 10.0);
    EXPECT_DOUBLE_EQ(overlay_y_factor(window.overlays[1], window.state), 1.0);
}

TEST_F(Overlays, ALongRunCostsNoMoreLinesThanItsWayAcrossTheChart)
{
    // 8192 samples on a small circle: a few dozen view units around.
    Overlay overlay;
    overlay.name = "dense.esv";
    for (int i = 0; i < 8192; ++i) {
        overlay.x_v.push_back(static_cast<float>(0.05 * std::cos(i * 0.01)));
        overlay.y_v.push_back(static_cast<float>(0.05 * std::sin(i * 0.01)));
    }
    // Added directly, without dialog or file, so nothing has repainted yet and the relayout below
    // must do it.
    window.overlays.push_back(overlay);
    relayout_view(window);
    const auto pens = lines_by_pen();
    int overlay_lines = 0;
    // The same colour can also occur in the legend with a line or so; the largest count is the
    // curve itself.
    for (const auto& [pen, lines] : pens)
        if (pen == palette(0)) overlay_lines = std::max(overlay_lines, lines);
    // The lower bound shows that the circle is really drawn, the upper one that samples falling
    // close together are merged.
    EXPECT_GT(overlay_lines, 20);
    EXPECT_LT(overlay_lines, 400);
}

}  // namespace
}  // namespace kurvo
