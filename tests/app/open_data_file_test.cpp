// Open reads the data file into the window: its samples, cycles and header
// come back as a finished, unmodified measurement, and saving it unchanged
// writes the very bytes that were opened, whatever the board now holds.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/document.h"
#include "app/run_control.h"
#include "app/write_data_file.h"
#include "base/number_text.h"
#include "tests/support/document_fixture.h"

namespace kurvo {
namespace {

using testing::DocumentFixture;

// A second program that opens what the fixture's window wrote: another
// board scale and another sweep program, so that whatever it takes from the
// board instead of the file shows.
struct Opener {
    // The driver's fields are set first and window.state then copies them, so the window's idea of
    // zero, step size and rest agrees with the fake board. volts_per_code() has to be read after
    // zero, extent and maximum are in place.
    Opener()
    {
        create_sample_store(window.state);
        window.document.app_title = "KURVO";
        set_document_title(window, "");
        driver.zero = 100;
        driver.extent = 32767;
        driver.maximum = 8000;
        driver.rest = 300;
        driver.begin = driver.end = 200;
        driver.low = -900;
        driver.high = 1500;
        driver.rate = 777;
        driver.times = 9;
        driver.dir = -1;
        window.state.zero_code = driver.zero;
        window.state.volts_per_output_code = driver.volts_per_code();
        window.state.rest_code = driver.rest;
        window.state.WithExtChannel = 0;
        window.state.TriggerEvent = kFalse;
    }

    void open(const std::filesystem::path& path)
    {
        // The queued choice answers the file dialog, so file_open runs its normal path, including
        // the question about unsaved changes.
        ui.open_choices.push_back(FileChoice{path.string(), path.filename().string()});
        file_open(window);
    }

    // Declaration order matters: settings is built from dir, and window from driver, settings,
    // clock and ui, so window has to come last. Destruction runs in reverse, which takes window
    // down while the things it was given still exist.
    testing::TempDir dir;
    Settings settings{"kurvo", dir.path()};
    testing::FakeDriver driver;
    testing::FakeWindow ui;
    testing::ManualClock clock;
    MainWindow window{driver, settings, clock, ui.ports()};
};

bool touches_the_sweep(const testing::FakeDriver& d)
{
    // rfind with position 0 matches only at the start of the string, so a call counts by its
    // leading name whatever text follows it.
    return std::any_of(d.calls.begin(), d.calls.end(), [](const std::string& call) {
        return call.rfind("SetAnalogueSweep", 0) == 0 || call.rfind("StartAnalogue", 0) == 0;
    });
}

class OpenDataFile : public DocumentFixture {
protected:
    OpenDataFile()
    {
        use_scale(2048, 4096, 10000);
        window.document.default_file_stem = "CV7";
        MeasurementState& s = window.state;
        s.operator_name = "山田 花子";
        s.sample_name = "フェリシアン化カリウム 1mM";
        s.run_start_time = DateTime{2026, 12, 20, 9, 30, 5};
        s.run_stop_time = DateTime{2026, 12, 20, 9, 45, 10};
        s.standby_potential_v = -0.2f;
        s.xDelta = 0.01f;
        s.yDelta = 0.005f;
    }

    // A run of three cycles, a few samples before the first.
    void record_three_cycles()
    {
        // This one sample at index 0 belongs to no cycle. The cycles of 40 samples then start at
        // 1, 41 and 81, and the total is 1 + 3 * 40 = 121, which later tests rely on.
        add_sample(1900, 2040, 2100, 2200);
        for (int cycle = 0; cycle < 3; ++cycle) {
            add_boundary();
            // The cycle number shifts x by 1 and y by -50, so cycles that got swapped or merged
            // would give different values.
            for (int i = 0; i < 40; ++i)
                add_sample(static_cast<int16_t>(1800 + i * 7 + cycle),
                           static_cast<int16_t>(2048 + (i % 9) * 13 - 50 * cycle),
                           static_cast<int16_t>(2000 + i), static_cast<int16_t>(2300 - i));
        }
    }

    std::filesystem::path written(const std::string& name)
    {
        const std::filesystem::path path = dir.path() / name;
        // EXPECT rather than ASSERT, because the ASSERT macros need a function that returns void.
        // A failed write is recorded and the test carries on with the path.
        EXPECT_TRUE(write_data_file(window, path.string()));
        return path;
    }
};

TEST_F(OpenDataFile, SavingAnOpenedFileUnchangedWritesItsBytesBack)
{
    MeasurementState& s = window.state;
    // The lambdas capture by reference and run only when the loop calls make(), after it has
    // copied the state and the driver.
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"two columns recorded on change", [&] { record_three_cycles(); }},
        {"four columns at fixed intervals, endless, falling first",
         [&] {
             record_three_cycles();
             // Brings the third and fourth values given to add_sample into the file, next to
             // potential and current.
             s.WithExtChannel = 1;
             s.TriggerEvent = kFalse;
             s.TimeInterval = 0.35f;
             driver.times = 0;
             driver.dir = 1;
         }},
        {"potentials just below zero and tiny values",
         [&] {
             // One code is 5 V / 32767 here, about 0.15 mV, so a rest of -1 is about -0.00015 V.
             // Losing the sign or the small digits while reading would change the bytes written
             // back.
             use_scale(0, 32767, 5000);
             driver.rest = -1;
             driver.begin = 0;
             driver.low = -3;
             add_sample(-1, 1);
             add_sample(0, -2);
             add_boundary();
             add_sample(3, 32767);
         }},
        {"recorded at each potential step",
         [&] {
             record_three_cycles();
             s.StepRecording = kTrue;
             s.board_times_readings = true;
             s.StepDelta = 0.002f;
         }},
        {"a current range the opening board does not have",
         [&] {
             record_three_cycles();
             // The range is in amperes per volt, so this is 200 µA per volt.
             s.CurrentRange = 2e-4;
         }},
        {"no run times, no annotation, no samples",
         [&] {
             s.run_start_time.reset();
             s.run_stop_time.reset();
             s.operator_name.clear();
             s.sample_name.clear();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both copies are put back at the end of the pass, so a case starts from what the
        // constructor set up and not from its predecessor's changes. A failing ASSERT skips that,
        // but it also leaves the whole test.
        const MeasurementState before = s;
        const testing::FakeDriver board = driver;
        c.make();
        const std::filesystem::path source = written("source.esv");
        const std::string bytes = file_bytes(source);

        Opener opener;
        opener.open(source);
        // The streamed text is evaluated only when the assertion fails, so front() is never called
        // on an empty list.
        ASSERT_TRUE(opener.ui.messages.empty()) << opener.ui.messages.front().text;
        EXPECT_EQ(opener.window.document.document_modified, kFalse);

        // 上書き保存 over the file itself, then Save As under a new name.
        file_save(opener.window);
        // Comparing inside EXPECT_TRUE keeps a failure from printing the raw code page 932 bytes;
        // the copy's check prints them converted instead.
        EXPECT_TRUE(file_bytes(source) == bytes);
        // The opener's own directory holds no copy.csv beforehand, so matching bytes there can
        // only come from its own write.
        const std::filesystem::path copy = opener.dir.path() / "copy.csv";
        opener.ui.save_choices.push_back(FileChoice{copy.string(), "copy.csv"});
        file_save_as_command(opener.window);
        EXPECT_TRUE(file_bytes(copy) == bytes) << from_cp932(file_bytes(copy));
        EXPECT_FALSE(touches_the_sweep(opener.driver));
        s = before;
        driver = board;
    }
}

TEST_F(OpenDataFile, AnOpenedFileIsAFinishedUnmodifiedMeasurementOnTheChart)
{
    record_three_cycles();
    const std::filesystem::path source = written("CV7.esv");

    Opener opener;
    set_modified(opener.window);  // a run the operator then chooses to give up
    opener.ui.answers = {Answer::No};
    // Taken just before the open, since setting up the window may already have asked for repaints.
    const int repaints = opener.ui.repaint_requests;
    opener.open(source);

    const MeasurementState& s = opener.window.state;
    ASSERT_EQ(opener.ui.messages.size(), 1u);  // the save question only
    EXPECT_EQ(s.sample_count, 121);
    EXPECT_EQ(s.cycle_count, 3);
    EXPECT_EQ(s.cycle_starts[0], 1);
    EXPECT_EQ(s.cycle_starts[2], 81);
    EXPECT_EQ(s.sweep_running, kFalse);
    EXPECT_EQ(opener.window.document.document_modified, kFalse);
    EXPECT_EQ(opener.ui.caption, "KURVO - CV7.esv");
    EXPECT_EQ(opener.window.document.document_path, source.string());
    EXPECT_EQ(s.operator_name, "山田 花子");
    EXPECT_EQ(s.sample_name, "フェリシアン化カリウム 1mM");
    EXPECT_NE(opener.ui.state(Control::Panel3DStatusBar).caption.find("山田 花子"),
              std::string::npos);
    // 121 samples out of 8192 fill about 1.5 % of the store, which leaves 98.5 %.
    EXPECT_EQ(opener.ui.state(Control::StatusText).caption, "98.5%");
    EXPECT_GT(opener.ui.repaint_requests, repaints);
    // The chart shows each sample at the file's volts, on this board's scale.
    const double vpc = opener.window.state.volts_per_output_code;
    // The lone sample before the cycles, the first of cycle one, one inside cycle two and the very
    // last.
    for (int i : {0, 1, 60, 120}) {
        const auto at = static_cast<std::size_t>(i);
        const double file_x = driver.ConvertAnalogueFloat(0, window.state.x_samples[at]);
        const double file_y = driver.ConvertAnalogueFloat(1, window.state.y_samples[at]);
        // The store holds whole codes, so a voltage from the file's scale can fall between two of
        // this board's steps. One step, vpc, is therefore the tolerance.
        EXPECT_NEAR((s.x_samples[at] - s.zero_code) * vpc, file_x, vpc) << i;
        EXPECT_NEAR((s.y_samples[at] - s.zero_code) * vpc, file_y, vpc) << i;
    }
    // The board's sweep and the program's settings stay as they were.
    EXPECT_FALSE(touches_the_sweep(opener.driver));
    EXPECT_EQ(s.rest_code, 300);
    EXPECT_EQ(s.TriggerEvent, kFalse);
    EXPECT_EQ(s.WithExtChannel, 0);
    // Closing asks nothing: it is saved as it is.
    EXPECT_EQ(query_save_changes(opener.window), 0);
}

TEST_F(OpenDataFile, AFileThatCannotBeOpenedIsNamedWithItsReasonAndChangesNothing)
{
    record_three_cycles();
    const std::filesystem::path good = written("good.esv");
    // A capacity of 8192 leaves ample room, so the first three cases fail because of the file
    // alone. The last uses a good file of 121 samples and a store cut to 100.
    const struct {
        const char* name;
        std::filesystem::path path;
        const char* reason;
        int16_t capacity;
    } cases[] = {
        {"missing", dir.path() / "missing.esv", "ファイルが見つかりません。", 8192},
        {"cut off", std::filesystem::path(KURVO_FIXTURES) / "cut_in_a_data_line.esv",
         "途中で切れています", 8192},
        {"in UTF-8", std::filesystem::path(KURVO_FIXTURES) / "utf8_instead_of_code_page_932.esv",
         "UTF-8", 8192},
        {"more samples than the store holds", good,
         "サンプルが 121 個あり、一度に保持できる 100 サンプルを超えています。", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Opener opener;
        MeasurementState& s = opener.window.state;
        s.sample_capacity = c.capacity;
        // Recognisable values 0 to 4: x_samples[4] still being 4 afterwards shows that the failed
        // open did not write over them.
        for (int16_t i = 0; i < 5; ++i) s.x_samples[static_cast<std::size_t>(i)] = i;
        s.sample_count = 5;
        set_document_title(opener.window, "run.esv");
        opener.window.document.document_path = "/data/run.esv";
        set_modified(opener.window);
        opener.ui.answers = {Answer::No};

        opener.open(c.path);

        // First the save question, answered No, then the error; hence index 1 below.
        ASSERT_EQ(opener.ui.messages.size(), 2u);
        const std::string& text = opener.ui.messages[1].text;
        EXPECT_EQ(text.rfind("ファイル " + c.path.string() + " を開けませんでした。\n", 0), 0u)
            << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_EQ(opener.ui.messages[1].icon, Icon::Exclamation);
        EXPECT_EQ(s.sample_count, 5);
        EXPECT_EQ(s.x_samples[4], 4);
        EXPECT_EQ(opener.ui.caption, "KURVO - run.esv");
        EXPECT_EQ(opener.window.document.document_path, "/data/run.esv");
        // Answering No gives up the run only if the open succeeds. After a failure the run is
        // still there and still counts as unsaved.
        EXPECT_EQ(opener.window.document.document_modified, kTrue);
    }
}

// Samples recorded with finer steps than this board's keep their values
// when a run is added to them; the header then describes the new run.
TEST_F(OpenDataFile, ARunAddedToAnOpenedFileKeepsTheFilesValuesAndDescribesItself)
{
    use_scale(0, 32767, 5000);
    // Neighbouring y values differ by one fine step, so on a coarser scale some of them share a
    // code. The lines can match later only if the file's own values are kept instead of being
    // worked out again from codes.
    for (int i = 0; i < 50; ++i) add_sample(static_cast<int16_t>(i * 37), static_cast<int16_t>(-i));
    const std::filesystem::path source = written("fine.esv");
    const std::vector<std::string> opened_lines = file_lines(source);

    Opener opener;
    opener.open(source);
    opener.driver.inputs[0] = 500;
    opener.driver.inputs[1] = 600;
    start_run(opener.window);
    MeasurementState& s = opener.window.state;
    // The sample is placed by hand at index 50, right behind the opened ones at 0 to 49, in place
    // of what a run would record.
    s.x_samples[50] = 500;
    s.y_samples[50] = 600;
    s.sample_count = 51;
    opener.driver.active = 0;
    stop_run(opener.window);
    ASSERT_EQ(opener.window.document.document_modified, kTrue);
    const std::filesystem::path saved = opener.dir.path() / "more.esv";
    opener.ui.save_choices.push_back(FileChoice{saved.string(), "more.esv"});
    file_save_as_command(opener.window);

    const std::vector<std::string> lines = file_lines(saved);
    ASSERT_GT(lines.size(), 52u);
    for (std::size_t i = 1; i <= 50; ++i) EXPECT_EQ(lines[i], opened_lines[i]) << i;
    // The new sample, on this board's steps.
    EXPECT_EQ(lines[51], plain_number(opener.driver.ConvertAnalogueFloat(0, 500)) + "," +
                             plain_number(opener.driver.ConvertAnalogueFloat(1, 600)));
    EXPECT_EQ(lines[0], ";CV曲線 ｻﾝﾌﾟﾙ#:CV");
    // Nine sweeps comes from the Opener's driver, so the header has taken the new run's program
    // over the file's.
    EXPECT_NE(std::find(lines.begin(), lines.end(), ";掃引回数 : 9 回"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), ";掃引方向 : 下降"), lines.end());
}

TEST_F(OpenDataFile, CopyAfterOpenGivesTheFilesValues)
{
    use_scale(0, 32767, 5000);
    // Code 1 is 5 V / 32767 = 1.525925E-04 V, -2 is twice that below zero, and 32767 is the full 5
    // V. In the copied text a leading space stands where a minus sign would.
    add_sample(1, -2);
    add_sample(32767, 0);
    const std::filesystem::path source = written("two.esv");

    Opener opener;
    opener.open(source);
    copy_samples_to_clipboard(opener.window);
    EXPECT_EQ(opener.ui.clipboard_text, " 1.525925E-04,-3.051851E-04\r\n 5, 0\r\n");
}

// The chart's current axis and the copy go by the range the opened file
// was measured with, not the range the board has now; a file without one
// stays in volts.
TEST_F(OpenDataFile, AnOpenedFileShowsItsCurrentsInItsOwnRange)
{
    use_scale(0, 32767, 5000);
    add_sample(1000, 3277);  // y: 0.5 V
    window.state.CurrentRange = 1e-4;  // 100 µA per volt
    const std::filesystem::path with_range = written("with_range.esv");
    // A range of 0.0 means none is known, and the file is written without one.
    window.state.CurrentRange = 0.0;
    const std::filesystem::path without_range = written("without_range.esv");

    Opener opener;
    // A hundred times the file's range, so currents scaled by the board's range would be clearly
    // off from the expected 50 µA.
    opener.window.state.CurrentRange = 1e-2;  // the board now on 10 mA per volt
    opener.open(with_range);
    copy_samples_to_clipboard(opener.window);
    const std::string with = opener.ui.clipboard_text;
    EXPECT_EQ(with.substr(0, with.find("\r\n")), "E / V,i / µA");
    // 3277 * 5 / 32767 is 0.50005 V, times 100 µA per volt gives 50.005, so only the leading
    // digits are compared.
    EXPECT_NE(with.find(", 50.00"), std::string::npos) << with;

    // Opened in the same window, so neither the previous file's range nor the board's may carry
    // over. The copy then has no heading line with units.
    opener.open(without_range);
    copy_samples_to_clipboard(opener.window);
    EXPECT_EQ(opener.ui.clipboard_text.rfind("E / V", 0), std::string::npos)
        << opener.ui.clipboard_text;
}

}  // namespace
}  // namespace kurvo
