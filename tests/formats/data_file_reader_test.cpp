/*
 * Checks that data files are read back into samples, cycles and comment values, and that damaged,
 * foreign, oversized or inaccessible files are refused with a fitting message. Many tests take the
 * bytes of one fixture file, change or cut a single place and hand the result to parse_data_file,
 * while others go through the disk with read_data_file. Both calls give a result whose file is
 * empty on refusal and whose error then says why, so tests assert on the file before they look
 * inside. The round-trip tests instead fill the window's store, write it with write_data_file and
 * compare what is read with the stored codes.
 */
#include "formats/data_file_reader.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/write_data_file.h"
#include "base/cp932.h"
#include "base/number_text.h"
#include "base/version.h"
#include "tests/support/document_fixture.h"
#include "tests/support/file_bytes.h"

namespace kurvo {
namespace {

using testing::DocumentFixture;

std::filesystem::path fixture(const char* name)
{
    return std::filesystem::path(KURVO_FIXTURES) / name;
}

// Returns the bytes as they are on disk, without converting line ends or code page. Text that is
// searched for or added must therefore pass through to_cp932 unless it is plain ASCII.
std::string fixture_bytes(const char* name)
{
    return testing::file_bytes(fixture(name));
}

// The starting point for the edited files below: two cycles, five distinct samples, and the sample
// at each cycle's start written both before and after the cycle line.
std::string example() { return fixture_bytes("boundary_sample_written_twice.esv"); }

// Changes the first occurrence only. If the text is not found, the test is marked as failed and
// the input comes back unchanged, so an edit that no longer fits the fixture cannot go unnoticed.
// EXPECT is used because ASSERT does not compile in a function that returns a value.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(DataFileReader, ReadsTheWritersExampleWithTheBoundarySampleOnce)
{
    const DataFileReadResult read = read_data_file(fixture("boundary_sample_written_twice.esv"));
    ASSERT_TRUE(read.file) << read.error;
    const DataFile& f = *read.file;

    EXPECT_EQ(f.stem, "CV12");
    EXPECT_EQ(f.columns, 2);
    // The file has -.19,-.0125 twice, as the end of cycle 1 and the start of cycle 2. It must
    // appear once here, at index 3, which is also where cycle 2 begins.
    const std::vector<std::pair<double, double>> expected = {
        {-.2, .0125}, {-.19, .025}, {-.18, .0375}, {-.19, -.0125}, {-.2, -.025}};
    ASSERT_EQ(f.samples.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        // Compared exactly: the reader must produce the same double as the compiler does for the
        // same decimal digits.
        EXPECT_EQ(f.samples[k].x, expected[k].first) << k;
        EXPECT_EQ(f.samples[k].y, expected[k].second) << k;
    }
    ASSERT_EQ(f.cycles.size(), 2u);
    EXPECT_EQ(f.cycles[0].number, 1);
    EXPECT_EQ(f.cycles[0].first, 0u);
    EXPECT_EQ(f.cycles[1].number, 2);
    EXPECT_EQ(f.cycles[1].first, 3u);

    const DataFileComment& c = f.comment;
    EXPECT_EQ(c.operator_name, "山田 花子");
    EXPECT_EQ(c.sample_name, "フェリシアン化カリウム 1mM");
    EXPECT_EQ(c.software, kSoftwareName);
    EXPECT_EQ(c.driver, "Fake Board 1.0");
    EXPECT_EQ(c.start_time, "12/20/26 09:30:05");
    EXPECT_EQ(c.stop_time, "12/20/26 09:45:10");
    EXPECT_DOUBLE_EQ(c.standby_potential_v, -0.2);
    EXPECT_DOUBLE_EQ(c.rest_potential_v, -0.2);
    EXPECT_DOUBLE_EQ(c.begin_potential_v, -0.1);
    EXPECT_DOUBLE_EQ(c.low_potential_v, -0.5);
    EXPECT_DOUBLE_EQ(c.high_potential_v, 1.0);
    EXPECT_DOUBLE_EQ(c.sweep_rate_v_per_s, 0.1);
    EXPECT_EQ(c.sweep_times, 3);
    EXPECT_TRUE(c.ascending_first);
    EXPECT_EQ(c.x_resolution_v, 0.01);
    EXPECT_EQ(c.y_resolution_v, 0.005);
    // A value that the file does not give is an empty optional, not zero. This file has potential
    // and current resolutions but no time resolution; the four-column fixture in the next test is
    // the other way round.
    EXPECT_FALSE(c.time_resolution_s);
    EXPECT_FALSE(c.current_range_a_per_v);  // written before ranges were known
    EXPECT_TRUE(c.other_rows.empty());

    // Parts are half-open ranges of sample indices, here 0 to 3 and 3 to 5. They meet without
    // overlap although the file repeats the sample between them.
    const std::vector<SamplePart> parts = sample_parts(f);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].end, 3u);
    EXPECT_EQ(parts[1].first, 3u);
    EXPECT_EQ(parts[1].end, 5u);
}

TEST(DataFileReader, ReadsLineFeedsFourColumnsAndTheExponentForm)
{
    const DataFileReadResult read =
        read_data_file(fixture("lf_line_ends_four_columns_exponent_values.esv"));
    ASSERT_TRUE(read.file) << read.error;
    const DataFile& f = *read.file;

    EXPECT_EQ(f.columns, 4);
    ASSERT_EQ(f.samples.size(), 3u);
    EXPECT_DOUBLE_EQ(f.samples[0].y, 2.441406e-4);
    EXPECT_DOUBLE_EQ(f.samples[1].y, -1.5e-7);
    // The third and fourth values of a data line go to extra1 and extra2.
    EXPECT_DOUBLE_EQ(f.samples[1].extra1, 1.25);
    EXPECT_DOUBLE_EQ(f.samples[2].y, -123.4567);
    EXPECT_DOUBLE_EQ(f.samples[0].extra2, -1);
    ASSERT_EQ(f.cycles.size(), 1u);
    EXPECT_EQ(f.cycles[0].first, 0u);

    const DataFileComment& c = f.comment;
    EXPECT_EQ(c.operator_name, "佐藤");
    EXPECT_FALSE(c.sweep_times);  // endless
    EXPECT_FALSE(c.ascending_first);
    EXPECT_EQ(c.time_resolution_s, 0.5);
    EXPECT_FALSE(c.x_resolution_v);
    EXPECT_DOUBLE_EQ(c.standby_potential_v, 0.1);
}

TEST(DataFileReader, TheCurrentRangeLineGivesAmperesPerVolt)
{
    struct Case {
        const char* line;
        double range;
    };
    // The forms cover an exponent and a number without a leading zero, such as .002.
    const Case cases[] = {{";電流レンジ : 1E-04 A/V", 1e-4}, {";電流レンジ : .002 A/V", 2e-3},
                          {";電流レンジ : 5E-10 A/V", 5e-10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The comment rows close the file, so a further row can simply be appended. It needs its
        // line end, because a file that stops within a line counts as cut off.
        const DataFileReadResult read = parse_data_file(example() + to_cp932(c.line) + "\r\n");
        ASSERT_TRUE(read.file) << read.error;
        EXPECT_EQ(read.file->comment.current_range_a_per_v, c.range);
    }
}

// A row the reader does not know is kept whole, in its place among the
// others of its kind, so that a save of the file writes it again.
TEST(DataFileReader, KeepsCommentRowsItDoesNotKnow)
{
    const std::string rows = to_cp932(";装置 = 旧型 2 号機\r\n;メモ\r\n");
    const DataFileReadResult read = parse_data_file(example() + rows);
    ASSERT_TRUE(read.file) << read.error;
    // The rows are kept with their leading semicolon but without the line end, and already
    // converted from code page 932.
    EXPECT_EQ(read.file->comment.other_rows,
              (std::vector<std::string>{";装置 = 旧型 2 号機", ";メモ"}));
}

class DataFileRoundTrip : public DocumentFixture {};

// Every sample written by the writer reads back as the volts of the same
// code, at an ordinary scale and at one that needs the exponent form.
TEST_F(DataFileRoundTrip, GivesTheSameCodesVolts)
{
    const struct {
        const char* name;
        int16_t zero, extent, maximum;
        int16_t with_ext_channel;
        int16_t trigger_event;
    } scales[] = {
        {"TenVoltsFourColumnsOnChange", 0, 32767, 10000, 1, kTrue},
        {"OffsetZeroTwoColumnsAtIntervals", 2048, 4096, 10000, 0, kFalse},
        {"TinyVoltsInTheExponentForm", 0, 4096, 1, 0, kFalse},
    };
    for (const auto& scale : scales) {
        SCOPED_TRACE(scale.name);
        MeasurementState& s = window.state;
        // All scales share the fixture's one window, so the samples and cycles of the previous
        // round must go before the scale changes.
        clear_measurement(window);
        use_scale(scale.zero, scale.extent, scale.maximum);
        s.WithExtChannel = scale.with_ext_channel;
        s.TriggerEvent = scale.trigger_event;
        s.TimeInterval = 0.25f;
        // Fills the store to its last place, 8192 samples. A boundary at every 1000th sample, from
        // 0 to 8000, gives nine cycles.
        for (int i = 0; i < s.sample_capacity; ++i) {
            if (i % 1000 == 0) add_boundary();
            // The codes stay within 16 bits up to the last index, so the casts lose nothing: for i
            // = 8191, x is -32768 + 65528 = 32760 and y is 32767 - 57337 = -24570. Neighbouring
            // samples always differ, so none can be taken for a repeated boundary sample.
            add_sample(static_cast<int16_t>(-32768 + 8 * i), static_cast<int16_t>(32767 - 7 * i),
                       static_cast<int16_t>(i), static_cast<int16_t>(-i));
        }
        const std::string path = path_in_dir("round.esv");
        ASSERT_TRUE(write_data_file(window, path));

        const DataFileReadResult read = read_data_file(path);
        ASSERT_TRUE(read.file) << read.error;
        const DataFile& f = *read.file;
        EXPECT_EQ(f.columns, scale.with_ext_channel == 1 ? 4 : 2);
        ASSERT_EQ(f.samples.size(), 8192u);
        // The text the driver's volts have as a number, used to compare at the precision of the
        // file and not bit by bit.
        const auto written = [&](int16_t code) {
            return plain_number(driver.ConvertAnalogueFloat(0, code));
        };
        // Turns volts back into a code: the number of code steps, rounded, plus the scale's zero.
        // With a zero of 2048, a reading 100 steps above it gives 100 + 2048 = 2148.
        const auto code_of = [&](double volts) {
            return std::lround(volts / driver.volts_per_code()) + scale.zero;
        };
        // Mismatches are counted and checked once, so a systematic error gives one failure instead
        // of thousands.
        int mismatches = 0;
        for (std::size_t i = 0; i < f.samples.size(); ++i) {
            const DataSample& d = f.samples[i];
            const std::size_t store = i;
            // The volts are narrowed to float first because the writer's values came from floats.
            // Both tests are needed: the text shows that the digits survived, the code that they
            // still single out the stored value.
            if (plain_number(static_cast<float>(d.x)) != written(s.x_samples[store]) ||
                plain_number(static_cast<float>(d.y)) != written(s.y_samples[store]) ||
                code_of(d.x) != s.x_samples[store] || code_of(d.y) != s.y_samples[store])
                ++mismatches;
            // A two-column file has no extra values, so these are compared only when the file
            // holds four columns.
            if (f.columns == 4 && (code_of(d.extra1) != s.extra1_samples[store] ||
                                   code_of(d.extra2) != s.extra2_samples[store]))
                ++mismatches;
        }
        EXPECT_EQ(mismatches, 0);
        ASSERT_EQ(f.cycles.size(), 9u);
        for (std::size_t k = 0; k < f.cycles.size(); ++k) {
            EXPECT_EQ(f.cycles[k].number, static_cast<int>(k) + 1);
            EXPECT_EQ(f.cycles[k].first, 1000 * k);
        }
        // A time resolution is written only for samples taken at intervals, that is with
        // TriggerEvent off.
        EXPECT_EQ(f.comment.time_resolution_s.has_value(), scale.trigger_event == kFalse);

        // The same file with bare line feeds reads the same.
        std::string lf = file_bytes(path);
        // Removes each carriage return, so that every line ends in a bare line feed.
        std::erase(lf, '\r');
        const DataFileReadResult lf_read = parse_data_file(lf);
        ASSERT_TRUE(lf_read.file) << lf_read.error;
        EXPECT_EQ(lf_read.file->samples.size(), f.samples.size());
        EXPECT_EQ(lf_read.file->samples.back().y, f.samples.back().y);
        EXPECT_EQ(lf_read.file->cycles.size(), f.cycles.size());
    }
}

// A store without samples is still written as a complete file, and reading it is a success with no
// samples and no parts, not an error.
TEST_F(DataFileRoundTrip, AnEmptyStoreReadsAsAFileWithoutSamples)
{
    const std::string path = path_in_dir("empty.esv");
    ASSERT_TRUE(write_data_file(window, path));
    const DataFileReadResult read = read_data_file(path);
    ASSERT_TRUE(read.file) << read.error;
    EXPECT_TRUE(read.file->samples.empty());
    EXPECT_TRUE(sample_parts(*read.file).empty());
}

TEST(DataFileReader, SamplesBeforeTheFirstCycleLineFormPartZero)
{
    std::string bytes = fixture_bytes("boundary_sample_written_twice.esv");
    // Drop the first boundary: the first block now belongs to no cycle.
    bytes = replaced(bytes,
                     "-.2,.0125\r\n^A:Potential\r\n^A/:V\r\n^B:Current\r\n^B/:V\r\n" +
                         to_cp932(";  1 サイクル目") + "\r\n",
                     "");
    const DataFileReadResult read = parse_data_file(bytes);
    ASSERT_TRUE(read.file) << read.error;
    const std::vector<SamplePart> parts = sample_parts(*read.file);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].number, 0);
    // The boundary of cycle 2 is untouched, so its shared sample still counts once and belongs to
    // cycle 2. Part zero therefore holds only samples 0 to 2.
    EXPECT_EQ(parts[0].end, 3u);
    EXPECT_EQ(parts[1].number, 2);
}

// A hand-edited file whose cycle does not begin with the sample that ended
// the block before it: both samples are kept.
TEST(DataFileReader, ADifferentFirstSampleOfACycleIsASampleOfItsOwn)
{
    // The search text includes the cycle line, so only the copy after it is changed. The one that
    // ends cycle 1 stays as it was.
    const std::string bytes = replaced(example(), to_cp932(";  2 サイクル目") + "\r\n-.19,-.0125",
                                       to_cp932(";  2 サイクル目") + "\r\n-.3,.5");
    const DataFileReadResult read = parse_data_file(bytes);
    ASSERT_TRUE(read.file) << read.error;
    const DataFile& f = *read.file;
    // One more than in the unedited file: -.19 at index 3 now ends cycle 1, and cycle 2 starts
    // with -.3 at index 4.
    ASSERT_EQ(f.samples.size(), 6u);
    EXPECT_EQ(f.samples[3].x, -.19);
    EXPECT_EQ(f.samples[4].x, -.3);
    ASSERT_EQ(f.cycles.size(), 2u);
    EXPECT_EQ(f.cycles[1].first, 4u);
}

struct MalformedCase {
    const char* name;
    // A std::string and not a C string, because the UTF-16 case contains zero bytes.
    std::string bytes;
    std::string message;  // a part of the error
};

// Failures name the case instead of dumping the struct's bytes.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class MalformedFile : public ::testing::TestWithParam<MalformedCase> {};

// Runs on bytes in memory, so what is refused here is the content and not the access to a file.
TEST_P(MalformedFile, IsRefusedWithAClearMessage)
{
    const DataFileReadResult read = parse_data_file(GetParam().bytes);
    EXPECT_FALSE(read.file);
    EXPECT_NE(read.error.find(GetParam().message), std::string::npos) << read.error;
}

INSTANTIATE_TEST_SUITE_P(
    DataFile, MalformedFile,
    ::testing::Values(
        MalformedCase{"Empty", "", "空"},
        MalformedCase{"CutInADataLine", fixture_bytes("cut_in_a_data_line.esv"),
                      "途中で切れています"},
        MalformedCase{"CutAfterALine", example().substr(0, example().find("^A:Potential")),
                      "途中で切れています"},
        MalformedCase{"CutInTheCommentBlock",
                      example().substr(0, example().rfind(to_cp932(";掃引"))),
                      "「;掃引方向 : 」がありません"},
        MalformedCase{"CutBeforeTheResolutions",
                      example().substr(0, example().find(to_cp932(";ｘ軸"))), "分解能"},
        MalformedCase{"Utf8", fixture_bytes("utf8_instead_of_code_page_932.esv"), "UTF-8"},
        MalformedCase{"Utf8WithByteOrderMark", "\xEF\xBB\xBF" + example(), "UTF-8"},
        MalformedCase{"Utf16", std::string("\xFF\xFE;\0C\0V\0", 8) + "\r\n", "UTF-16"},
        MalformedCase{"NotADataFile", "x,y\r\n1,2\r\n", "データファイルではありません"},
        MalformedCase{"TitleOnly", to_cp932(";CV曲線 ｻﾝﾌﾟﾙ#:CV1") + "\r\n",
                      "データも注釈行もありません"},
        MalformedCase{"CycleLineWithoutSamples", fixture_bytes("cycle_line_without_samples.esv"),
                      "サイクル 2 にサンプルがありません"},
        MalformedCase{"ThreeValues", replaced(example(), "-.19,.025\r\n", "-.19,.025,1\r\n"),
                      "9 行目: 2 個か 4 個"},
        MalformedCase{"NotANumber", replaced(example(), "-.19,.025\r\n", "-.19,abc\r\n"), "9 行目"},
        MalformedCase{"NotFinite", replaced(example(), "-.19,.025\r\n", "-.19,inf\r\n"), "9 行目"},
        MalformedCase{"FourValuesUnderTwoColumnLabels",
                      replaced(example(), "-.19,.025\r\n", "-.19,.025,1,2\r\n"), "数値の数"},
        MalformedCase{"DataAfterTheComments", example() + "1,2\r\n", "注釈行のあとにデータ行"},
        MalformedCase{"BrokenLabelBlock", replaced(example(), "^B/:V\r\n", "^X/:V\r\n"),
                      "列見出し"},
        MalformedCase{"UnreadableRate", replaced(example(), to_cp932("0.100 V/s"), "fast"),
                      "「;掃引速度 : 」の値"},
        MalformedCase{"CurrentRangeWithoutItsUnit",
                      example() + to_cp932(";電流レンジ : 1E-04") + "\r\n", "「;電流レンジ : 」の値"},
        MalformedCase{"CurrentRangeNotPositive",
                      example() + to_cp932(";電流レンジ : -1E-04 A/V") + "\r\n",
                      "「;電流レンジ : 」の値"},
        MalformedCase{"ShiftJisLeadByteWithoutTrail",
                      replaced(example(), to_cp932("山田"), "\x81\x20"), "読めない文字"}),
    [](const auto& test) { return std::string(test.param.name); });

// A file holds at most what the store it goes to holds; without a store, as
// much as the largest one.
TEST(DataFileReader, HoldsAsManySamplesAsTheStoreAndNoMore)
{
    std::string bytes = to_cp932(";CV曲線 ｻﾝﾌﾟﾙ#:X") + "\r\n";
    for (int i = 0; i < 8193; ++i) bytes += "0," + std::to_string(i) + "\r\n";
    // The last label block and the comment rows of the example complete the file, so the number of
    // samples is the only thing that can be refused.
    bytes += example().substr(example().rfind("^A:Potential"));

    const DataFileReadResult refused = parse_data_file(bytes, 8192);
    EXPECT_FALSE(refused.file);
    EXPECT_NE(refused.error.find("8194 行目: サンプルが 8192 個を超えています。"), std::string::npos)
        << refused.error;
    // The first limit equals the number of samples, which shows that a store may be filled
    // exactly.
    for (const std::size_t store : {std::size_t{8193}, std::size_t{kLargestSampleCapacity}}) {
        const DataFileReadResult read = parse_data_file(bytes, store);
        ASSERT_TRUE(read.file) << store << ": " << read.error;
        EXPECT_EQ(read.file->samples.size(), 8193u);
    }
    EXPECT_TRUE(parse_data_file(bytes).file);
    // The bytes follow the store too, with room for four columns.
    EXPECT_GE(max_data_file_bytes(kLargestSampleCapacity), 57u * kLargestSampleCapacity);
}

// Wherever a written file is cut off, even between two lines or between CR
// and LF, the rest is missed and said so.
TEST(DataFileReader, EveryCutOfAWrittenFileIsRefused)
{
    const std::string whole = example();
    // The uncut file must be accepted first; otherwise the refusals below would prove nothing
    // about the cuts.
    ASSERT_TRUE(parse_data_file(whole).file);
    int accepted = 0;
    // Runs from the empty file to the file without its last byte. That last cut leaves a carriage
    // return without its line feed.
    for (std::size_t length = 0; length < whole.size(); ++length)
        if (parse_data_file(std::string_view(whole).substr(0, length)).file) ++accepted;
    EXPECT_EQ(accepted, 0);
}

TEST(DataFileReader, RefusesWhatIsNotASmallRegularFile)
{
    testing::TempDir dir;
    const std::filesystem::path huge = dir.path() / "huge.esv";
    {
        // The inner block closes the stream, so the title is written out before the file is
        // resized.
        std::ofstream out(huge, std::ios::binary);
        // A valid title keeps the content from being the reason for the refusal.
        out << to_cp932(";CV曲線 ｻﾝﾌﾟﾙ#:CV1") << "\r\n";
    }
    // Sparse: nothing to write.
    std::filesystem::resize_file(huge, max_data_file_bytes(kLargestSampleCapacity) + 1);

    const struct {
        std::filesystem::path path;
        const char* message;
    } cases[] = {
        {huge, "大きすぎます"},
        {dir.path(), "通常のファイルではありません"},
        {dir.path() / "missing.esv", "見つかりません"},
    };
    for (const auto& c : cases) {
        const DataFileReadResult read = read_data_file(c.path);
        EXPECT_FALSE(read.file) << c.path;
        EXPECT_NE(read.error.find(c.message), std::string::npos) << read.error;
    }
}

// Root reads any file, so the reading runs as an unprivileged user.
TEST(DataFileReader, FilesThatMayNotBeReadAreSaidSo)
{
    testing::TempDir dir;
    const std::filesystem::path locked = dir.path() / "locked.esv";
    const std::filesystem::path closed = dir.path() / "closed";
    // The copies are made before the permissions are taken away. The two cases differ: the first
    // file can be found but not opened, while the second lies in a directory that other users
    // cannot enter.
    std::filesystem::copy_file(fixture("boundary_sample_written_twice.esv"), locked);
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    std::filesystem::create_directory(closed);
    std::filesystem::copy_file(fixture("boundary_sample_written_twice.esv"), closed / "a.esv");
    std::filesystem::permissions(closed, std::filesystem::perms::owner_all);
    // The child has its own memory, and test failures recorded there would not reach this process.
    // It therefore sends its messages through a pipe and its verdict as an exit status.
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(channel[0]);
        // The group is changed before the user, because after giving up root the process may no
        // longer change its group. The child leaves only through _exit, which skips destructors
        // and exit handlers; otherwise it would remove the temporary folder the parent still uses.
        if (::geteuid() == 0 &&
            (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0))
            ::_exit(2);
        bool refused = true;
        std::string errors;
        // The order matters, as the parent compares the joined messages as one text.
        for (const auto& path : {locked, closed / "a.esv"}) {
            const DataFileReadResult read = read_data_file(path);
            refused = refused && !read.file;
            errors += read.error + "\n";
        }
        const bool written = ::write(channel[1], errors.data(), errors.size()) >= 0;
        ::_exit(refused && written ? 0 : 1);
    }
    ::close(channel[1]);
    // The parent has closed its own writing end above. Without that, read would never report the
    // end of the data and the loop below would not finish.
    std::string errors;
    char buffer[256];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        errors.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    // The child is awaited only after the pipe is drained, so it cannot block on a full pipe while
    // the parent waits for it.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status is meaningful only after a normal exit. Status 2 means the user could not be
    // changed, 1 that a file was accepted or the write failed.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Each obstacle has its own message: the locked file cannot be opened, the one in the closed
    // directory cannot be read.
    EXPECT_EQ(errors, "ファイルを開けません。\nファイルを読めません。\n");
}

}  // namespace
}  // namespace kurvo
