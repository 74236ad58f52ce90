/*
 * Saves a measurement through write_data_file and compares the resulting text with what a run
 * should give: a title line, blocks of samples each closed by column labels, then a comment block.
 * DataFileWriter fills the window, the fake driver and the scale, and write_and_read saves and
 * returns the lines. Two parameterized suites reuse it, Sections for the blocks and CommentRows
 * for single rows of the comment block. The slow-save tests drive a fake clock and hook the
 * message loop to look at the state in mid-save. A save changes the sample number, so tests that
 * save repeatedly set it again first.
 */
#include "app/write_data_file.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "state/derived_settings.h"
#include "tests/support/document_fixture.h"

namespace kurvo {
namespace {

using testing::DocumentFixture;
using Lines = std::vector<std::string>;

// Labels close a block instead of heading it, so in the expected files they follow the samples. An
// empty store still gets one set.
const Lines kTwoColumnLabels = {"^A:Potential", "^A/:V", "^B:Current", "^B/:V"};
const Lines kFourColumnLabels = {"^A:Potential", "^A/:V", "^B:Current",  "^B/:V",
                                 "^C:Amplitude", "^C/:V", "^D:Phase", "^D/:V"};

// Appends the parts in the order given, copying their lines, so a case can list its blocks as they
// stand in the file.
Lines joined(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Starts each test with a known scale, file stem and sample number. Samples and boundaries are
// added by the tests, and the order of those calls matters, because a boundary takes the position
// reached so far.
class DataFileWriter : public DocumentFixture {
protected:
    DataFileWriter()
    {
        // 2.5 mV per code from code 0: the codes below give round volts.
        use_scale(0, 4000, 10000);
        // The title line shows this stem after its colon; clearing it leaves the line ending
        // there.
        window.document.default_file_stem = "CV12";
        window.state.SampleNumber = 12;
    }

    // The run of the five-sample example: two cycles, the second starting
    // at sample 3.
    void record_example_run()
    {
        // The boundaries fall at samples 0 and 3, and a boundary sample closes one block and opens
        // the next. The blocks therefore hold sample 0, samples 0 to 3 and samples 3 to 4. With
        // four labels each and a title line for both cycles that is 5 + 9 + 7 = 21 lines, the
        // count CommentRows relies on.
        MeasurementState& s = window.state;
        add_boundary();
        add_sample(-80, 5);
        add_sample(-76, 10);
        add_sample(-72, 15);
        add_boundary();
        add_sample(-76, -5);
        add_sample(-80, -10);
        s.operator_name = "山田 花子";
        s.sample_name = "フェリシアン化カリウム 1mM";
        s.run_start_time = DateTime{2026, 12, 20, 9, 30, 5};
        s.run_stop_time = DateTime{2026, 12, 20, 9, 45, 10};
        s.standby_potential_v = -0.2f;
        // Selects recording on change, so the comment block ends with the two resolutions below
        // instead of a time or step resolution.
        s.TriggerEvent = kTrue;
        s.xDelta = 0.01f;
        s.yDelta = 0.005f;
        driver.rest = -80;
        driver.begin = -40;
        // Held as a code, not in volts: -200 at 2.5 mV per code is -0.5 V.
        driver.low = -200;
        driver.high = 400;
        driver.time_tick = 1000;
        driver.rate = 2621;  // 0.1 V/s at 1000 ticks per second
        driver.times = 3;
        driver.dir = 0;
    }

    // The save is checked with EXPECT because ASSERT returns without a value and would not compile
    // in a function that returns lines. After a failed save the reading still goes on, so callers
    // check the number of lines before they index.
    Lines write_and_read(const std::string& name = "out.esv")
    {
        const std::string path = path_in_dir(name);
        EXPECT_TRUE(write_data_file(window, path));
        return file_lines(path);
    }
};

// Covers the whole file at once, encoding and line ends included, which the line-based tests
// cannot see.
TEST_F(DataFileWriter, ExampleRunMatchesTheReferenceFileByteForByte)
{
    record_example_run();
    const std::string path = path_in_dir("CV12.esv");

    ASSERT_TRUE(write_data_file(window, path));

    EXPECT_EQ(file_bytes(path),
              file_bytes(std::filesystem::path(KURVO_FIXTURES) / "boundary_sample_written_twice.esv"));
    // A successful save moves the number on from 12.
    EXPECT_EQ(window.state.SampleNumber, 13);
    // The caption after the save is the run's annotations, with the last two fields empty, and no
    // longer the progress text.
    EXPECT_EQ(ui.state(Control::Panel3DStatusBar).caption,
              " 山田 花子, フェリシアン化カリウム 1mM, , ");
    EXPECT_FALSE(window.saving);
}

// One arrangement of samples and cycle starts with the data section it must produce. cycle_count
// is kept apart from cycle_starts so that a case can leave stale starts behind the valid ones.
struct DataSectionCase {
    const char* name;
    std::vector<std::pair<int16_t, int16_t>> samples;  // x, y codes
    std::vector<int16_t> cycle_starts;
    int16_t cycle_count;
    int16_t with_ext_channel;
    Lines expected;  // everything between the title line and the comment block
};

// Test names carry the case; print only that, not the bytes.
void PrintTo(const DataSectionCase& c, std::ostream* os) { *os << c.name; }

class Sections : public DataFileWriter,
                         public ::testing::WithParamInterface<DataSectionCase> {};

// Builds the store from the case, saves it and cuts the data section out from between the title
// and the comment block.
TEST_P(Sections, WritesBlocksLabelsAndCycleLines)
{
    const DataSectionCase& c = GetParam();
    MeasurementState& s = window.state;
    s.WithExtChannel = c.with_ext_channel;
    // The extra readings are filled in for two-column cases too, so a writer that let them through
    // would be noticed. For x = -80 they are -76 and -4, shown as -.19 and -.01 in the four-column
    // case.
    for (const auto& [x, y] : c.samples) add_sample(x, y, static_cast<int16_t>(x + 4), -4);
    // Written straight into the array, without add_boundary, because some cases need starts beyond
    // cycle_count or a start in an empty store.
    for (std::size_t k = 0; k < c.cycle_starts.size(); ++k) s.cycle_starts[k] = c.cycle_starts[k];
    s.cycle_count = c.cycle_count;

    const Lines lines = write_and_read();

    // Recording on change: a comment block of 15 lines.
    ASSERT_EQ(lines.size(), 1 + c.expected.size() + 15);
    EXPECT_EQ(lines.front(), ";CV曲線 ｻﾝﾌﾟﾙ#:CV12");
    EXPECT_EQ(Lines(lines.begin() + 1, lines.end() - 15), c.expected);
    EXPECT_EQ(lines[lines.size() - 15], ";測定者 = ");
}

// The samples up to and including the first valid start form a block without a cycle line; each
// cycle then begins again with its start sample. With starts 0, 1, 2 and a count of 1, the first
// block is sample 0 alone and cycle 1 runs through all three samples, since the starts 1 and 2 are
// stale. A start at 2 gives samples 0 to 2, then sample 2 again under cycle 1. In an empty store
// the start at 0 yields no cycle line, just one set of labels.
INSTANTIATE_TEST_SUITE_P(
    DataFile, Sections,
    ::testing::Values(
        DataSectionCase{"NoBoundary", {{-80, 5}, {0, 0}, {400, -4}}, {}, 0, 0,
                        joined({{"-.2,.0125", "0,0", "1,-.01"}, kTwoColumnLabels})},
        DataSectionCase{"LeftoverBoundariesBeyondCycleCount",
                        {{-80, 5}, {-76, 10}, {-72, 15}},
                        {0, 1, 2},
                        1,
                        0,
                        joined({{"-.2,.0125"}, kTwoColumnLabels, {";  1 サイクル目"},
                                {"-.2,.0125", "-.19,.025", "-.18,.0375"}, kTwoColumnLabels})},
        DataSectionCase{"BoundaryInTheMiddleOnly",
                        {{-80, 5}, {-76, 10}, {-72, 15}},
                        {2},
                        1,
                        0,
                        joined({{"-.2,.0125", "-.19,.025", "-.18,.0375"}, kTwoColumnLabels,
                                {";  1 サイクル目", "-.18,.0375"}, kTwoColumnLabels})},
        DataSectionCase{"FourColumns",
                        {{-80, 5}, {-76, 10}},
                        {1},
                        1,
                        1,
                        joined({{"-.2,.0125,-.19,-.01", "-.19,.025,-.18,-.01"}, kFourColumnLabels,
                                {";  1 サイクル目", "-.19,.025,-.18,-.01"}, kFourColumnLabels})},
        DataSectionCase{"ExtraChannelSettingOtherThanOneWritesTwoColumns",
                        {{-80, 5}}, {}, 0, -1, joined({{"-.2,.0125"}, kTwoColumnLabels})},
        DataSectionCase{"EmptyStore", {}, {0}, 1, 0, kTwoColumnLabels},
        DataSectionCase{"EmptyStoreFourColumns", {}, {}, 0, 1, kFourColumnLabels}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(DataFileWriter, TinyValuesUseTheExponentForm)
{
    // One code is about 0.000244 mV, or 2.441406E-07 V, and -1000 codes are a thousand times that
    // with the sign turned. Both have seven significant digits, unlike the short form of the other
    // tests, such as -.2.
    use_scale(0, 4096, 1);  // 1/4096 mV per code
    add_sample(1, -1000);

    const Lines lines = write_and_read();

    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "2.441406E-07,-2.441406E-04");
}

// Each code's text is worked out once per file and shared between columns
// whose channels give the same value; a channel of another scale gets its
// own, and so do a code's first and later appearances.
TEST_F(DataFileWriter, EachColumnShowsItsOwnChannelsValueOfACode)
{
    MeasurementState& s = window.state;
    s.WithExtChannel = 1;
    // The first and third columns share channel 0 at 2.5 mV per code, while the second and fourth
    // have channels of their own. Code -80 therefore reads -.2, -.4, -.2 and .08 across one line,
    // and a text remembered by code alone would be wrong in two columns.
    s.nInputChannel0 = 0;
    s.nInputChannel1 = 5;
    s.nInputChannel2 = 0;
    s.nInputChannel3 = 6;
    driver.volts_per_code_of_channel = {{5, 0.005}, {6, -0.001}};
    add_sample(-80, -80, -80, -80);
    add_sample(400, -80, 400, 400);
    // The ends of the 16-bit range: -32768 at 2.5 mV is -81.92 V, and 32767 at -1 mV is -32.767 V.
    // Negative codes must work wherever a code serves as an index.
    add_sample(-80, 400, -32768, 32767);
    // Repeats the first line after other codes have passed, to show that a remembered text is
    // still right when it is used again.
    add_sample(-80, -80, -80, -80);

    const Lines lines = write_and_read();

    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(Lines(lines.begin() + 1, lines.begin() + 5),
              (Lines{"-.2,-.4,-.2,.08", "1,-.4,1,-.4", "-.2,2,-81.92,-32.767",
                     "-.2,-.4,-.2,.08"}));
}

TEST_F(DataFileWriter, TitleLineWithoutAnySaveAsCommandEndsAfterTheColon)
{
    window.document.default_file_stem.clear();
    const Lines lines = write_and_read();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), ";CV曲線 ｻﾝﾌﾟﾙ#:");
}

TEST_F(DataFileWriter, FullStoreWritesEverySampleOnceAndNoSpareEntry)
{
    MeasurementState& s = window.state;
    // The modulus keeps the codes small and the values easy to work out: 8191 % 400 is 191, and
    // 191 times 2.5 mV is .4775 V.
    for (int i = 0; i < s.sample_capacity; ++i) add_sample(static_cast<int16_t>(i % 400), 0);
    // Code -4000 is -10 V, which no recorded sample reaches, so a line starting with -10 can only
    // come from this slot.
    s.x_samples[8192] = -4000;  // spare slot: overwritten by a full store, never written
    add_boundary();             // recorded after the store was full: equals sample_count

    const Lines lines = write_and_read();

    // Title, samples, one set of labels and the comment block. A start equal to sample_count has
    // no sample to open a cycle with, so it adds neither a cycle line nor a second set of labels.
    ASSERT_EQ(lines.size(), 1u + 8192 + 4 + 15);
    EXPECT_EQ(lines[1], "0,0");
    EXPECT_EQ(lines[8192], ".4775,0");  // sample 8191: code 191
    EXPECT_EQ(lines[8193], "^A:Potential");
    for (const std::string& line : lines) EXPECT_NE(line, "-10,0");
    EXPECT_EQ(ui.event_pumps, 0);  // done within a display frame
}

TEST_F(DataFileWriter, ProgressOfASlowSaveAndLaterSamplesAreNotWritten)
{
    // Forty samples make one full piece of 32 and a rest of 8, hence two looks at the clock:
    // before the first sample, at 0%, and after 32 of 40, at 80%.
    for (int i = 0; i < 40; ++i) add_sample(0, 0);
    std::vector<std::string> captions;
    std::vector<int> refreshes;
    // A slow save: a frame passes between two pieces of 32 lines.
    clock.advance_on_each_read(std::chrono::milliseconds(20));
    ui.on_process_events = [&] {
        EXPECT_TRUE(window.saving);
        captions.push_back(ui.state(Control::Panel3DStatusBar).caption);
        refreshes.push_back(ui.state(Control::Panel3DStatusBar).refreshes);
        add_sample(400, 400);  // the acquisition timer records meanwhile
    };

    const Lines lines = write_and_read();

    EXPECT_EQ(captions, (std::vector<std::string>{"ﾌｧｲﾙ書き込み中0%", "ﾌｧｲﾙ書き込み中80%"}));
    EXPECT_EQ(refreshes, (std::vector<int>{1, 2}));
    EXPECT_EQ(lines.size(), 1u + 40 + 4 + 15);
    for (const std::string& line : lines) EXPECT_NE(line, "1,1");
    EXPECT_EQ(window.state.sample_count, 42);
    // The flag was up during both runs of the loop and must be down again once the save returns.
    EXPECT_FALSE(window.saving);
}

// The message loop runs, and a new progress text is drawn, at most once per
// display frame, the first a frame after the start; the same text is never
// drawn twice.
TEST_F(DataFileWriter, TheLoopRunsAndProgressIsDrawnOncePerDisplayFrame)
{
    // 8192 samples in pieces of 32 make the 256 pieces. Codes up to 99 suffice, as only the timing
    // is looked at.
    for (int16_t i = 0; i < 8192; ++i) add_sample(static_cast<int16_t>(i % 100), 0);
    std::vector<std::string> drawn;
    int last_refreshes = 0;
    int pumps = 0;
    // 256 pieces over 100 ms: a piece every 0.39 ms, a frame every 43 pieces.
    clock.advance_on_each_read(std::chrono::microseconds(390));
    ui.on_process_events = [&] {
        const auto& bar = ui.state(Control::Panel3DStatusBar);
        // A changed refresh count tells a new drawing from a run of the loop that drew nothing,
        // which the caption alone could not.
        if (bar.refreshes != last_refreshes) drawn.push_back(bar.caption);
        last_refreshes = bar.refreshes;
        ++pumps;
    };

    ASSERT_TRUE(write_data_file(window, path_in_dir("fast.esv")));

    // 43 readings of 0.39 ms make 16.77 ms, just over a frame at 60 Hz. A sixth run would need 258
    // readings, more than there are pieces.
    EXPECT_EQ(pumps, 5);  // at 16.8, 33.5, 50.3, 67.1 and 83.9 ms
    ASSERT_EQ(drawn.size(), 5u);
    // At the 43rd reading 42 pieces are done: 42 times 32 is 1344, and 1344 of 8192 is 16.4%, cut
    // to whole percent.
    EXPECT_EQ(drawn.front(), "ﾌｧｲﾙ書き込み中16%");  // sample 1344 of 8192
    for (std::size_t k = 1; k < drawn.size(); ++k) EXPECT_NE(drawn[k], drawn[k - 1]);
}

TEST_F(DataFileWriter, ContentDoesNotDependOnTheExtension)
{
    record_example_run();
    const std::string esv = path_in_dir("a.esv");
    for (const char* name : {"a.esv", "a.csv", "a.txt"}) {
        // The previous save raised the number, so it is put back to let the three saves start from
        // the same state.
        window.state.SampleNumber = 12;
        ASSERT_TRUE(write_data_file(window, path_in_dir(name)));
    }
    EXPECT_EQ(file_bytes(path_in_dir("a.csv")), file_bytes(esv));
    EXPECT_EQ(file_bytes(path_in_dir("a.txt")), file_bytes(esv));
}

// The number is a signed 16-bit value, so 32767 has to stay where it is; one more would wrap to a
// negative number.
TEST_F(DataFileWriter, SampleNumberGrowsByOneAndStopsAtTheTop)
{
    const struct {
        int16_t before;
        int16_t after;
    } cases[] = {{0, 1}, {12, 13}, {32766, 32767}, {32767, 32767}};
    for (const auto& c : cases) {
        window.state.SampleNumber = c.before;
        ASSERT_TRUE(write_data_file(window, path_in_dir("n.esv")));
        EXPECT_EQ(window.state.SampleNumber, c.after) << "from " << c.before;
    }
}

// One change to the example run and the single comment row it should affect.
struct CommentCase {
    const char* name;
    std::function<void(testing::FakeDriver&, MeasurementState&)> setup;
    std::size_t row;  // 0-based within the comment block
    std::string expected;
};

// Test names carry the case; print only that, not the bytes.
void PrintTo(const CommentCase& c, std::ostream* os) { *os << c.name; }

class CommentRows : public DataFileWriter,
                         public ::testing::WithParamInterface<CommentCase> {};

// The change is applied after the example run is recorded, so it overrides the example's values
// and the other rows stay as they were.
TEST_P(CommentRows, RowReadsAsExpected)
{
    const CommentCase& c = GetParam();
    record_example_run();
    c.setup(driver, window.state);

    const Lines lines = write_and_read();

    // Title and the example's 21 lines of blocks and labels, then rows 1 to
    // 13 and either both resolutions, the time resolution or the step.
    const std::size_t block_size =
        !records_by_step(window.state) && window.state.TriggerEvent != 0 ? 15 : 14;
    ASSERT_EQ(lines.size(), 22 + block_size);
    ASSERT_LT(c.row, block_size);
    EXPECT_EQ(lines[22 + c.row], c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    DataFile, CommentRows,
    ::testing::Values(
        CommentCase{"EndlessByMinusOne", [](auto& d, auto&) { d.times = -1; }, 11,
                    ";掃引回数 : エンドレス"},
        CommentCase{"EndlessByZero", [](auto& d, auto&) { d.times = 0; }, 11,
                    ";掃引回数 : エンドレス"},
        CommentCase{"OneSweep", [](auto& d, auto&) { d.times = 1; }, 11, ";掃引回数 : 1 回"},
        CommentCase{"Descending", [](auto& d, auto&) { d.dir = 1; }, 12, ";掃引方向 : 下降"},
        CommentCase{"DescendingByAnyNonZero", [](auto& d, auto&) { d.dir = -1; }, 12,
                    ";掃引方向 : 下降"},
        CommentCase{"ChangeBasedX", [](auto&, auto&) {}, 13, ";ｘ軸分解能 .01 "},
        CommentCase{"ChangeBasedY", [](auto&, auto&) {}, 14, ";ｙ軸分解能 .005 "},
        CommentCase{"TimeBased",
                    [](auto&, auto& s) {
                        s.TriggerEvent = kFalse;
                        s.TimeInterval = 0.5f;
                    },
                    13, ";時間分解能 .5 "},
        CommentCase{"TimeBasedWholeSeconds",
                    [](auto&, auto& s) {
                        s.TriggerEvent = kFalse;
                        s.TimeInterval = 2.0f;
                    },
                    13, ";時間分解能 2 "},
        CommentCase{"StepBased",
                    [](auto&, auto& s) {
                        // Step recording takes both the request and a board that times its
                        // readings. TriggerEvent is still set here, yet the step row replaces both
                        // resolutions.
                        s.StepRecording = kTrue;
                        s.board_times_readings = true;
                        s.StepDelta = 0.001f;
                    },
                    13, ";電位分解能 .001 "},
        CommentCase{"StepAskedOfABoardThatCannotTimeItsReadings",
                    [](auto&, auto& s) {
                        // The request alone is not enough: the run counts as recorded on change,
                        // and row 13 is the x resolution again.
                        s.StepRecording = kTrue;
                        s.StepDelta = 0.001f;
                    },
                    13, ";ｘ軸分解能 .01 "},
        CommentCase{"TimesNeverSet",
                    [](auto&, auto& s) {
                        s.run_start_time.reset();
                        s.run_stop_time.reset();
                    },
                    4, ";測定日時 =  ～ "},
        CommentCase{"StopNotYetSet", [](auto&, auto& s) { s.run_stop_time.reset(); }, 4,
                    ";測定日時 = 12/20/26 09:30:05 ～ "},
        CommentCase{"PositiveStandbyPotential",
                    [](auto&, auto& s) { s.standby_potential_v = 0.25f; }, 5, ";自然電位 :  .25 "},
        CommentCase{"ZeroTickLengthGivesRateZero", [](auto& d, auto&) { d.time_tick = 0; }, 10,
                    ";掃引速度 : 0.000 V/s"},
        CommentCase{"FullRateCode", [](auto& d, auto&) { d.rate = 65535; }, 10,
                    ";掃引速度 : 2.500 V/s"},
        CommentCase{"SmallNegativePotentialKeepsItsZero", [](auto& d, auto&) { d.low = -2; }, 8,
                    ";LOW 電位 : -0.005 V"},
        CommentCase{"EmptyAnnotations",
                    [](auto&, auto& s) {
                        s.operator_name.clear();
                        s.sample_name.clear();
                    },
                    1, ";試料 = "}),
    [](const auto& test) { return std::string(test.param.name); });

// With a current range known, from the driver before the operator's, one
// line after the resolutions gives it in amperes per volt; the data lines
// stay in volts. Without one the block is as it always was.
TEST_F(DataFileWriter, AKnownCurrentRangeFollowsTheResolutionsAndTheDataStayInVolts)
{
    struct Case {
        const char* name;
        double from_driver;
        double from_operator;
        const char* last_line;
    };
    const Case cases[] = {
        {"none", 0, 0, ";ｙ軸分解能 .005 "},
        {"the operator's", 0, 2.5e-3, ";電流レンジ : .0025 A/V"},
        {"the driver's first", 1e-4, 2.5e-3, ";電流レンジ : 1E-04 A/V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // record_example_run appends, so without emptying the store the second case would hold ten
        // samples and four boundaries.
        window.state.sample_count = 0;
        window.state.cycle_count = 0;
        record_example_run();
        window.state.driver_current_range = c.from_driver;
        window.state.CurrentRange = c.from_operator;
        const Lines lines = write_and_read();
        EXPECT_EQ(lines.back(), c.last_line);
        EXPECT_EQ(lines[1], "-.2,.0125");
        // 1 title, 21 lines of blocks and 15 comment rows make 37; a range from either source adds
        // one.
        EXPECT_EQ(lines.size(), c.from_driver + c.from_operator > 0 ? 38u : 37u);
    }
}

TEST(DataFileDriverDescription, JoinsNameAndVersionAndKeepsToTheBuffer)
{
    testing::FakeDriver driver;
    EXPECT_EQ(driver_description(driver), "Fake Board 1.0");

    // A name of 300 characters is cut to 255, and the separating space follows even though the
    // version is empty.
    driver.name = std::string(300, 'n');
    driver.version.clear();
    EXPECT_EQ(driver_description(driver), std::string(255, 'n') + " ");
}

}  // namespace
}  // namespace kurvo
