/*
 * Runs the peaks command in-process on measurement files written for the purpose and checks its
 * exit status, its table or CSV output, its error text and the SVG plot. Samples go into the
 * fixture's window, write_data_file saves them, and run() passes the path to the command and
 * captures both streams. Because the window keeps its samples between writes, a test that saves a
 * second, different measurement must empty it first. Curves with known answers, from the simulated
 * couple, a resistor and a crafted two-wave sweep, give the numbers the output is compared with.
 */
#include "analysis/peaks_command.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/write_data_file.h"
#include "base/trace_palette.h"
#include "tests/analysis/crafted_voltammogram.h"
#include "tests/analysis/simulated_voltammogram.h"
#include "tests/support/document_fixture.h"

namespace kurvo {
namespace {

// Empty fields in the middle are kept, but std::getline yields nothing after a final separator:
// "a,,b," gives "a", "", "b". So a text ending in a newline has no extra empty line, and a CSV row
// with an empty last field comes out one field short.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

// Runs of blanks count as one separator, so the padding of an aligned table disappears. A note
// containing spaces is spread over several words, as "50 mV" is.
std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

// The search resumes one character after each hit, so overlapping occurrences count too. The
// argument must not be empty, since an empty string is found at every position.
std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Holds the settings that the written files carry and the helpers that fill the window. Both write
// helpers append to whatever measurement the window already holds.
class PeaksCommand : public testing::DocumentFixture {
protected:
    PeaksCommand()
    {
        use_scale(0, 32767, 10000);  // ±10 V in 305 µV steps
        window.document.default_file_stem = "CV5";
        window.state.sample_name = "フェロセン 1 mM";
        driver.time_tick = 1000;
        driver.rate = 21474;  // 0.1 V/s
        // In steps of 305 µV, -983 is -0.300 V and 1638 is 0.500 V, the same limits that
        // write_reversible simulates. Change them together, or the file's settings will disagree
        // with its samples.
        driver.low = -983;
        driver.high = 1638;
    }

    // The tests expect status 0 for success, 1 when a file cannot be read or a plot cannot be
    // written, and 2 for a command line that is refused.
    struct Result {
        int status;
        std::string out;
        std::string err;
    };

    // The arguments are those after the program name: an empty list stands for a call without any
    // file.
    Result run(const std::vector<std::string>& args)
    {
        std::ostringstream out, err;
        const int status = run_peaks_command(args, out, err);
        return {status, out.str(), err.str()};
    }

    // Two cycles of a reversible couple, -0.3 V to 0.5 V, as the board
    // would have recorded them: the current channel shows 0.5 V per unit.
    std::string write_reversible(const std::string& name)
    {
        testing::CoupleSweep c;
        c.low_v = -0.3;
        c.high_v = 0.5;
        c.cycles = 2;
        c.scale = 0.5;
        const std::vector<CurvePoint> points = testing::simulate(c);
        // The simulation has one starting point plus the points of two equal cycles, so the 1 is
        // taken off before halving: 6401 points give 3200 per cycle.
        const std::size_t per_cycle = (points.size() - 1) / 2;
        const double step = driver.volts_per_code();
        for (std::size_t k = 0; k < points.size(); ++k) {
            // Boundaries fall at the first point and at the start of the second cycle. The last
            // point is also a multiple of per_cycle (6400 = 2 × 3200), and without the second
            // condition it would open a third cycle of a single sample.
            if (k % per_cycle == 0 && k < points.size() - 1) add_boundary();
            // Rounds to the nearest converter code as a board would: 0.5 V / 305 µV gives 1638.
            // Potential and current share the same scale, so the current is off by up to half a
            // step as well.
            add_sample(static_cast<int16_t>(std::lround(points[k].e / step)),
                       static_cast<int16_t>(std::lround(points[k].i / step)));
        }
        const std::string path = path_in_dir(name);
        EXPECT_TRUE(write_data_file(window, path));
        return path;
    }

    // A single rising ramp of 201 samples from code -1000 to 1000, with a current a tenth of the
    // potential: a straight line without a peak. No boundary is added, and the command's rows show
    // this run as cycle 0.
    std::string write_resistor(const std::string& name)
    {
        for (int k = -100; k <= 100; ++k)
            add_sample(static_cast<int16_t>(10 * k), static_cast<int16_t>(k));
        const std::string path = path_in_dir(name);
        EXPECT_TRUE(write_data_file(window, path));
        return path;
    }
};

TEST_F(PeaksCommand, TableShowsEachCycleAligned)
{
    const std::string path = write_reversible("cv5.esv");

    const Result r = run({path});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = split(r.out, '\n');
    // The title, the column header and one row for each of the two cycles.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], path + "  試料: フェロセン 1 mM  掃引速度: 0.100 V/s");
    EXPECT_EQ(words(lines[1]), (std::vector<std::string>{"cycle", "Epa/V", "ipa/V", "Epc/V",
                                                         "ipc/V", "dEp/mV", "E1/2/V", "ipc/ipa"}));
    for (std::size_t row = 2; row < 4; ++row) {
        SCOPED_TRACE(lines[row]);
        // These sizes are in bytes. The comparison holds because header and figures are ASCII and
        // these rows have no note, which would make them longer.
        EXPECT_EQ(lines[row].size(), lines[1].size());  // right-aligned under the header
        const std::vector<std::string> cells = words(lines[row]);
        ASSERT_EQ(cells.size(), 8u);
        EXPECT_EQ(cells[0], std::to_string(row - 1));
        // 57.3 mV for this turning potential and the simulation's half
        // step each way; the fit's lean of about 1 mV and one converter step.
        EXPECT_NEAR(std::stod(cells[5]), 57.3 + 0.5, 1.5 + 0.31);
        EXPECT_NEAR(std::stod(cells[6]), 0.0, 0.001);
    }
    // The ratio is checked for the first cycle alone, which starts from the undisturbed solution;
    // the second begins with what the first left behind.
    EXPECT_NEAR(std::stod(words(lines[2])[7]), 1.0, 0.02);
}

TEST_F(PeaksCommand, CsvHoldsTheSameValuesAndTheGainTurnsThemIntoAmperes)
{
    const std::string path = write_reversible("cv5.esv");

    // The options stand before the file in one call and after it in the other, so this also checks
    // that their order does not matter.
    const Result volts = run({"--csv", path});
    const Result amperes = run({path, "--csv", "--gain=2e-6"});

    ASSERT_EQ(volts.status, 0);
    ASSERT_EQ(amperes.status, 0);
    const std::vector<std::string> v = split(volts.out, '\n');
    const std::vector<std::string> a = split(amperes.out, '\n');
    ASSERT_EQ(v.size(), 3u);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(v[0], "file,cycle,Epa_V,ipa_V,Epc_V,ipc_V,dEp_V,E_half_V,reverse_over_forward,note");
    EXPECT_EQ(a[0], "file,cycle,Epa_V,ipa_A,Epc_V,ipc_A,dEp_V,E_half_V,reverse_over_forward,note");
    for (std::size_t row = 1; row < 3; ++row) {
        const std::vector<std::string> fv = split(v[row], ',');
        const std::vector<std::string> fa = split(a[row], ',');
        ASSERT_EQ(fv.size(), 9u);  // the empty note is not a field of its own
        ASSERT_EQ(fa.size(), 9u);
        EXPECT_EQ(fv[0], path);
        EXPECT_EQ(fv[1], std::to_string(row));
        EXPECT_GT(std::stod(fv[3]), 0);
        EXPECT_LT(std::stod(fv[5]), 0);
        EXPECT_NEAR(std::stod(fa[3]), 2e-6 * std::stod(fv[3]), 1e-15);
        EXPECT_NEAR(std::stod(fa[5]), 2e-6 * std::stod(fv[5]), 1e-15);
        // Potentials, separation, half-wave potential and the current ratio do not depend on the
        // gain. The tolerance is relative, so a value of exactly 0 must be matched exactly.
        for (std::size_t unchanged : {2, 4, 6, 7, 8})
            EXPECT_NEAR(std::stod(fa[unchanged]), std::stod(fv[unchanged]),
                        1e-9 * std::abs(std::stod(fv[unchanged])));
    }
    // The table rounds what the CSV holds in full.
    const Result table = run({path});
    const std::vector<std::string> first = words(split(table.out, '\n')[2]);
    // The table gives the separation in mV and the CSV in V. The tolerance of 0.05 mV is what
    // rounding to one decimal can change.
    EXPECT_NEAR(std::stod(first[5]) / 1000, std::stod(split(v[1], ',')[6]), 0.00005);
}

// A file saved with a known current range reports amperes by itself;
// --gain, in amperes per volt or with a unit, still decides.
TEST_F(PeaksCommand, AFileWithItsCurrentRangeGivesAmperesWithoutTheGain)
{
    const std::string plain = write_reversible("plain.esv");
    // Drops the samples and cycles of the first file. Otherwise write_reversible would append to
    // them and the second file would hold four cycles, no longer comparable with the first.
    window.state.sample_count = 0;
    window.state.cycle_count = 0;
    // The range is set after the plain file is saved, so that file carries none. The value is in
    // amperes per volt: a peak of 0.1 V is reported as 1e-5 A.
    window.state.CurrentRange = 1e-4;
    const std::string ranged = write_reversible("ranged.esv");

    const auto ipa = [](const Result& r) {
        return std::stod(split(split(r.out, '\n')[1], ',')[3]);
    };
    const Result volts = run({"--csv", plain});
    const Result by_file = run({"--csv", ranged});
    ASSERT_EQ(by_file.status, 0) << by_file.err;
    EXPECT_EQ(by_file.err, "");
    EXPECT_EQ(split(by_file.out, '\n')[0].find("file,cycle,Epa_V,ipa_A"), 0u);
    EXPECT_NEAR(ipa(by_file), 1e-4 * ipa(volts), 1e-12);
    const Result table = run({ranged});
    EXPECT_EQ(words(split(table.out, '\n')[1])[2], "ipa/A");

    // Four spellings of 2e-6 A per volt: a bare number, a unit, a unit with "/V" and a space, and
    // a different prefix (0.002 mA = 2 µA). The file's own 1e-4 would give a value 50 times as
    // large.
    for (const char* gain : {"2e-6", "2uA", "2 µA/V", "0.002mA"}) {
        SCOPED_TRACE(gain);
        const Result overridden = run({"--csv", "--gain", gain, ranged});
        ASSERT_EQ(overridden.status, 0) << overridden.err;
        EXPECT_NEAR(ipa(overridden), 2e-6 * ipa(volts), 1e-13);
    }
}

// One header serves all rows of the CSV, so volts and amperes cannot be mixed under it. Falling
// back to volts is not a failure: the status stays 0 and the reason goes to the error stream,
// leaving the CSV parseable. A gain applies to both files and removes the need for the message.
TEST_F(PeaksCommand, FilesOfWhichOnlySomeGiveTheirRangeStayInVoltsAndSaySo)
{
    const std::string plain = write_reversible("plain.esv");
    window.state.sample_count = 0;
    window.state.cycle_count = 0;
    window.state.CurrentRange = 1e-4;
    const std::string ranged = write_reversible("ranged.esv");

    const Result mixed = run({"--csv", plain, ranged});
    EXPECT_EQ(mixed.status, 0);
    EXPECT_EQ(split(mixed.out, '\n')[0].find("file,cycle,Epa_V,ipa_V"), 0u);
    EXPECT_EQ(mixed.err,
              "kurvo-peaks: 電流レンジの記録がないファイルがあるため、電流はファイルの V のまま"
              "示します（--gain で換算できます）。\n");
    const Result gained = run({"--csv", "--gain=1e-4", plain, ranged});
    EXPECT_EQ(gained.err, "");
    EXPECT_EQ(split(gained.out, '\n')[0].find("file,cycle,Epa_V,ipa_A"), 0u);
}

TEST_F(PeaksCommand, ACycleWithoutAClearPeakSaysSo)
{
    const std::string path = write_resistor("resistor.esv");

    const Result table = run({path});
    const Result csv = run({"--csv", path});

    EXPECT_EQ(table.status, 0);
    const std::vector<std::string> lines = split(table.out, '\n');
    ASSERT_EQ(lines.size(), 3u);
    // The cycle number, seven dashes for the values and the note, which has no spaces and so is a
    // single word. In the CSV the values are left empty instead, so the columns keep their places.
    EXPECT_EQ(words(lines[2]), (std::vector<std::string>{"0", "-", "-", "-", "-", "-", "-", "-",
                                                         "明確なピークなし"}));
    EXPECT_EQ(split(csv.out, '\n').at(1), path + ",0,,,,,,,,明確なピークなし");
}

// A crafted run of the cell's couple with an earlier wave of a fifth of its
// height before it, samples `spacing_mv` apart.
std::string write_crafted(const std::string& path, double spacing_mv)
{
    testing::CraftedSweep sweep;
    sweep.low_v = -0.5;
    RedoxCouple main = testing::preset_couple("reversible");
    RedoxCouple earlier = main;
    // Shifts the second couple 0.35 V lower, so a rising sweep meets it first. With the main peak
    // near 0.249 V, this one lies near -0.10 V, well above the lower limit of -0.5 V.
    earlier.formal_potential_v -= 0.35;
    earlier.bulk_r_mm *= 0.2;
    const testing::CraftedCurve curve = testing::couple_curve(sweep, {main, earlier});
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before its path is returned.
    std::ofstream(path, std::ios::binary)
        << testing::data_file_bytes(sweep, testing::sampled(curve, spacing_mv / 1000));
    return path;
}

// What a row cannot show it says: samples too far apart to place the peaks
// (no numbers then), and further waves besides those it reports.
TEST_F(PeaksCommand, RowsSayWhatTheyCannotShow)
{
    const std::string sparse = write_crafted(path_in_dir("sparse.esv"), 50);
    const std::string waves = write_crafted(path_in_dir("waves.esv"), 10);

    const Result table = run({sparse, waves});
    const Result csv = run({"--csv", sparse, waves});

    ASSERT_EQ(table.status, 0) << table.err;
    const std::vector<std::string> lines = split(table.out, '\n');
    // Two tables of three lines and one line between them, which puts the row of the second file
    // at index 6.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(words(lines[2]), (std::vector<std::string>{"1", "-", "-", "-", "-", "-", "-", "-",
                                                         "測定点の間隔", "50", "mV"}));
    const std::vector<std::string> cells = words(lines[6]);
    ASSERT_EQ(cells.size(), 9u);
    EXPECT_NEAR(std::stod(cells[1]), 0.249, 0.002);  // the main couple's peak, not the earlier
    // The two remarks are joined by "、", which neither words() nor a split at "," takes for a
    // separator, so they stay one cell here and one field in the CSV.
    EXPECT_EQ(cells[8], "ほかにも酸化ピークあり、ほかにも還元ピークあり");

    const std::vector<std::string> rows = split(csv.out, '\n');
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], sparse + ",1,,,,,,,,測定点の間隔 50 mV");
    EXPECT_EQ(split(rows[2], ',').back(), "ほかにも酸化ピークあり、ほかにも還元ピークあり");
}

// A refused command line gives status 2 and leaves standard output empty, so nothing half-done
// reaches a pipe. A gain must be a finite number above zero, in a unit of current if it has one;
// 1e999 is beyond the range of a double. Naming the measurement itself as the plot is refused too,
// as writing it would replace the data.
TEST_F(PeaksCommand, BadCommandLinesAreRefused)
{
    const std::string path = write_resistor("r.esv");
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "測定ファイルが指定されていません"},
        {{"--bogus", path}, "不明なオプション「--bogus」"},
        {{path, "--gain"}, "--gain には"},
        {{"--gain", "0", path}, "「0」は 1 V あたりの電流"},
        {{"--gain=-1e-6", path}, "「-1e-6」は 1 V あたりの電流"},
        {{"--gain", "100uV", path}, "「100uV」"},
        {{"--gain", "abc", path}, "「abc」"},
        {{"--gain", "nan", path}, "「nan」"},
        {{"--gain", "1e999", path}, "「1e999」"},
        {{path, "--plot"}, "--plot には"},
        {{"--plot=", path}, "--plot には"},
        {{"--csv=yes", path}, "値を取りません"},
        {{"--plot", path, path}, "同じです"},
    };
    for (const auto& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    const Result help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("使い方: kurvo-peaks"), std::string::npos);
    // After "--" a name that looks like an option is a file.
    const Result dashed = run({"--", "--csv"});
    // Status 1 rather than 2 shows that the command line was accepted and the search for the file
    // failed. This relies on no file called "--csv" in the working directory.
    EXPECT_EQ(dashed.status, 1);
    EXPECT_NE(dashed.err.find("--csv: ファイルが見つかりません"), std::string::npos) << dashed.err;
}

TEST_F(PeaksCommand, UnreadableFilesAreNamedAndTheOthersStillReported)
{
    const std::string good = write_resistor("good.esv");
    // The good file has to be saved before this call: from here on the window holds no samples,
    // and saving it gives a file that can be read but has no data.
    clear_measurement(window);
    const std::string empty = path_in_dir("empty.esv");
    ASSERT_TRUE(write_data_file(window, empty));
    const std::string cut = std::string(KURVO_FIXTURES) + "/cut_in_a_data_line.esv";
    const std::string missing = path_in_dir("missing.esv");

    // The good file stands between failing ones, which shows that an error neither ends the run
    // nor suppresses later reports. The status is still 1, so a script notices.
    const Result r = run({missing, good, cut, empty});

    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("kurvo-peaks: " + missing + ": ファイルが見つかりません。"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("kurvo-peaks: " + cut + ": ファイルが途中で切れています"),
              std::string::npos);
    EXPECT_NE(r.err.find("kurvo-peaks: " + empty + ": データがありません"), std::string::npos);
    EXPECT_EQ(r.out.rfind(good, 0), 0u);  // the good file's table
    // One header means one table: the failed files leave no empty tables behind.
    EXPECT_EQ(count(r.out, "cycle"), 1u);
}

TEST_F(PeaksCommand, PlotShowsEveryCycleWithItsPeaksAndBaselines)
{
    // The characters that XML reserves are in the file name on purpose: the plot shows the name,
    // which must be escaped for the SVG to stay well-formed.
    const std::string path = write_reversible("a&b<c>.esv");
    const std::string svg_path = path_in_dir("out.svg");

    const Result r = run({path, "--plot", svg_path, "--gain", "1e-6"});

    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = file_bytes(svg_path);
    EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    // One voltammogram per cycle, and the baseline of its reverse peak,
    // which bends with the forward wave's decaying current.
    EXPECT_EQ(count(svg, "<polyline"), 2u * 2);
    // Per cycle two peaks, each with a dashed baseline; one more in the key.
    EXPECT_EQ(count(svg, "stroke-dasharray"), 2u * 2 + 1);
    EXPECT_NE(svg.find(">電位 E / V<"), std::string::npos);
    EXPECT_NE(svg.find(">電流 i / A<"), std::string::npos);
    EXPECT_NE(svg.find(">サイクル 1<"), std::string::npos);
    EXPECT_NE(svg.find(">サイクル 2<"), std::string::npos);
    EXPECT_NE(svg.find("a&amp;b&lt;c&gt;.esv"), std::string::npos);
    // Looks for the unescaped name. The escaped form does not match, since "a&amp;b" has "am"
    // after the "&" where this text has "b".
    EXPECT_EQ(svg.find("a&b"), std::string::npos);
    // The colours the window gives the runs it lays over each other.
    EXPECT_NE(svg.find("stroke=\"" + svg_colour(trace_colour(0)) + "\""), std::string::npos);
    EXPECT_NE(svg.find("stroke=\"" + svg_colour(trace_colour(1)) + "\""), std::string::npos);
}

TEST_F(PeaksCommand, APlotThatCannotBeWrittenFails)
{
    const std::string path = write_resistor("r.esv");
    // Kept for the comparison at the end: a failed plot must leave the measurement byte for byte
    // as it was.
    const std::string before = file_bytes(path);

    const Result missing_folder = run({path, "--plot", path_in_dir("no/such/folder.svg")});
    // The only input is missing, so there is no curve to draw. The command reports that and
    // creates no file, rather than leaving an empty plot.
    const Result nothing_to_plot =
        run({path_in_dir("missing.esv"), "--plot", path_in_dir("x.svg")});

    EXPECT_EQ(missing_folder.status, 1);
    EXPECT_NE(missing_folder.err.find("書き込めません"), std::string::npos) << missing_folder.err;
    EXPECT_EQ(nothing_to_plot.status, 1);
    EXPECT_NE(nothing_to_plot.err.find("書きません"), std::string::npos) << nothing_to_plot.err;
    EXPECT_FALSE(std::filesystem::exists(path_in_dir("x.svg")));
    EXPECT_EQ(file_bytes(path), before);
}

}  // namespace
}  // namespace kurvo
