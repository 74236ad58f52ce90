// kurvo-simulate --rates: its options, one file per rate named after it,
// names it never replaces, and the series of the simulated board's couples
// through kurvo-peaks --series against the cells' values.

#include "app/headless_series.h"

#include <clocale>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/peaks_command.h"
#include "formats/data_file_reader.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

constexpr std::time_t kStart = 1797750000;  // any fixed moment

TEST(SimulateSeriesOptions, ReadsTheRatesTheFolderAndTheStem)
{
    SimulateOptions o;
    ASSERT_EQ(parse_simulate_options({"--rates", "0.01,0.05,0.2", "--output-dir", "out", "fc"}, o),
              "");
    EXPECT_EQ(o.rates, (std::vector<double>{0.01, 0.05, 0.2}));
    EXPECT_EQ(o.output_dir, "out");
    EXPECT_EQ(o.output, "fc");
    // Also covers the --name=value spelling, and the stem used when no positional argument is
    // given.
    SimulateOptions unnamed;
    ASSERT_EQ(parse_simulate_options({"--rates=0.1", "--output-dir=out"}, unnamed), "");
    EXPECT_EQ(unnamed.output, "CV");
}

TEST(SimulateSeriesOptions, BadSeriesOptionsSayWhatIsWrong)
{
    // Each row pairs an argument list with a fragment of the expected message, so the wording
    // around the fragment may change freely. The 0.0125 row is refused because it is 12.5 steps of
    // 0.001 V/s, which is no whole number of steps.
    const struct {
        std::vector<std::string> args;
        std::string mentions;
    } cases[] = {
        {{"--rates", "0.1,0.2"}, "--rates と --output-dir は一緒に"},
        {{"--output-dir", "out", "a"}, "--rates と --output-dir は一緒に"},
        {{"--rates", "0.1", "--rate", "0.2", "--output-dir", "out"}, "--rate と --rates"},
        {{"--rates", "0.1,x", "--output-dir", "out"}, "「x」は数値ではありません"},
        {{"--rates", "0.1,0.1", "--output-dir", "out"}, "が 2 回あります"},
        {{"--rates", "0.0125", "--output-dir", "out"}, "0.001 V/s 刻み"},
        {{"--rates", "0.1", "--output-dir", "out", "a/b"}, "「/」は使えません"},
        {{"--rates", "0.1", "--output-dir"}, "--output-dir には値が必要です"},
    };
    for (const auto& c : cases) {
        SimulateOptions options;
        const std::string error = parse_simulate_options(c.args, options);
        // An accepted argument list fails here too: its error is empty, and no fragment can be
        // found in an empty string.
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.args.front() << ": " << error;
    }
    EXPECT_NE(simulate_help().find("--rates"), std::string::npos);
    // The page is roff source, where a literal hyphen is written as \-, so the searched names
    // carry a backslash before each hyphen. The path is joined by literal concatenation, so
    // KURVO_MAN_PAGES must expand to a string literal.
    const std::string man = testing::file_bytes(KURVO_MAN_PAGES "/kurvo-simulate.1.in");
    EXPECT_NE(man.find("\\-\\-rates"), std::string::npos);
    EXPECT_NE(man.find("\\-\\-output\\-dir"), std::string::npos);
}

// A board of a 4 ms tick, whose cell takes a quarter of the steps of the
// factory's and still sweeps up to 0.61 V/s.
std::filesystem::path quick_board(const testing::TempDir& dir)
{
    // The stream is a temporary that closes at the end of this statement, so the settings are on
    // disk before the folder is handed to a simulation. The folder must exist first, since
    // ofstream does not create one.
    const std::filesystem::path config = dir.path() / "config";
    std::filesystem::create_directories(config);
    std::ofstream(config / "analog.ini") << "[Board]\r\nTickMicroseconds=4000\r\n";
    return config;
}

// The preset's name doubles as the file stem, which lets the tests predict names such as
// reversible_0.200Vs.esv.
SimulateOptions series(const std::filesystem::path& folder, const std::string& preset,
                       std::vector<double> rates)
{
    SimulateOptions o;
    o.preset = preset;
    o.begin_v = -1;  // at LOW, where the solution does not react yet
    o.cycles = 2;
    o.rates = std::move(rates);
    o.output_dir = folder.string();
    o.output = preset;
    return o;
}

// GoogleTest builds a new fixture for each test, so files left by one test cannot trip the refusal
// to replace files in another.
class SimulatedSeries : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The names of months and days in formatted times follow LC_TIME; fixing it keeps the
        // result independent of the machine's locale.
        std::setlocale(LC_TIME, "C");
        config = quick_board(dir);
        out = dir.path() / "out";
        // A run reports an error when its output folder is absent, so the folder has to be there
        // beforehand.
        std::filesystem::create_directories(out);
    }

    testing::TempDir dir;
    std::filesystem::path config, out;
};

TEST_F(SimulatedSeries, WritesOneFileForEachRateNamedAfterIt)
{
    // The rates are deliberately unsorted: files are expected in the order given, not in ascending
    // order.
    SimulateOptions o = series(out, "reversible", {0.2, 0.05, 0.1});
    // The -1 V start set by series() lies outside the 0 to 0.5 V window used below, so it is
    // cleared.
    o.begin_v.reset();
    o.cycles = 1;
    o.low_v = 0;
    o.high_v = 0.5;
    const SeriesSimulateResult result = run_simulation_series(o, config, kStart);
    ASSERT_EQ(result.error, "");
    ASSERT_EQ(result.written.size(), 3u);
    // The rate is padded to three decimals, so 0.05 becomes 0.050 in the name.
    const char* names[] = {"reversible_0.200Vs.esv", "reversible_0.050Vs.esv",
                           "reversible_0.100Vs.esv"};
    const double rates[] = {0.2, 0.05, 0.1};
    std::string previous_stop;
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(names[k]);
        EXPECT_EQ(result.written[k], out / names[k]);
        const DataFileReadResult read = read_data_file(out / names[k]);
        ASSERT_TRUE(read.file) << read.error;
        EXPECT_NEAR(read.file->comment.sweep_rate_v_per_s, rates[k], 1e-9);
        EXPECT_EQ(read.file->comment.low_potential_v, 0);
        EXPECT_FALSE(read.file->samples.empty());
        // One after the other: each begins when the one before has ended.
        if (!previous_stop.empty()) {
            // Equality passes, so a run may start at the same recorded time at which the one
            // before stopped.
            EXPECT_GE(read.file->comment.start_time, previous_stop);
        }
        previous_stop = read.file->comment.stop_time;
    }
}

TEST_F(SimulatedSeries, NeverReplacesAFile)
{
    // The occupied name belongs to the second rate. The absence of the 0.200 file below therefore
    // shows that all names are checked before the first file is written.
    std::ofstream(out / "reversible_0.100Vs.esv") << "kept";
    const SeriesSimulateResult result =
        run_simulation_series(series(out, "reversible", {0.2, 0.1}), config, kStart);
    EXPECT_NE(result.error.find("reversible_0.100Vs.esv がすでにあります"), std::string::npos)
        << result.error;
    EXPECT_NE(result.error.find("何も書きません"), std::string::npos);
    EXPECT_TRUE(result.written.empty());
    EXPECT_FALSE(std::filesystem::exists(out / "reversible_0.200Vs.esv"));
    EXPECT_EQ(testing::file_bytes(out / "reversible_0.100Vs.esv"), "kept");

    // A rate beyond the board: nothing written, a bad option.
    const SeriesSimulateResult beyond =
        run_simulation_series(series(out, "reversible", {0.2, 0.7}), config, kStart);
    // Here too the valid rate comes first, and 0.2 must leave no file although only 0.7 exceeds
    // the limit.
    EXPECT_NE(beyond.error.find("0.7 V/s はボードの限界 (0.610 V/s) を超えています"),
              std::string::npos)
        << beyond.error;
    EXPECT_TRUE(beyond.bad_option);
    EXPECT_FALSE(std::filesystem::exists(out / "reversible_0.200Vs.esv"));

    const SeriesSimulateResult nowhere =
        run_simulation_series(series(dir.path() / "missing", "reversible", {0.1}), config, kStart);
    EXPECT_NE(nowhere.error.find("がありません"), std::string::npos) << nowhere.error;
}

struct Analysis {
    int status;
    std::string out;
    std::string err;
};

// Runs the command in-process with its output captured. The arguments are taken by value because
// the file paths are appended after the options, which leaves shared lists such as kElectrode
// unchanged.
Analysis peaks_of(const SeriesSimulateResult& files, std::vector<std::string> args)
{
    for (const auto& file : files.written) args.push_back(file.string());
    std::ostringstream out, err;
    const int status = run_peaks_command(args, out, err);
    return {status, out.str(), err.str()};
}

// Returns the first filled cell at a zero-based column among the lines whose first cell is row. If
// there is none, it records a failure and returns NAN, which also fails the caller's comparison.
// ASSERT macros cannot be used here because the function returns a value.
double csv_value(const std::string& csv, const std::string& row, std::size_t column)
{
    std::istringstream in(csv);
    for (std::string line; std::getline(in, line);) {
        // The added comma makes this a match on the whole first cell, so a row whose name merely
        // begins with the wanted one is skipped.
        if (line.rfind(row + ",", 0) != 0) continue;
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
        if (column < cells.size() && !cells[column].empty()) return std::stod(cells[column]);
    }
    ADD_FAILURE() << "no column " << column << " in row " << row << "\n" << csv;
    return NAN;
}

// Zero-based positions, with the row's name at 0, so k0 is read from the ninth cell. They must
// follow any change in the CSV layout.
constexpr std::size_t kK0Column = 8, kR2Column = 11, kDiffusionColumn = 13;
// Each rate is a multiple of 0.001 V/s and below the quick board's 0.610 V/s limit; otherwise the
// whole series would be refused.
const std::vector<double> kRates = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5};
const std::vector<std::string> kElectrode = {"--series", "--csv",  "--gain", "1e-4", "--area",
                                             "0.0707",   "--conc", "5"};

// The couple's forward sweep oxidises R: D_R = 6.5e-6 cm²/s.
TEST_F(SimulatedSeries, ReversibleCoupleGivesTheCellsDiffusionCoefficient)
{
    const SeriesSimulateResult files =
        run_simulation_series(series(out, "reversible", kRates), config, kStart);
    ASSERT_EQ(files.error, "");
    const Analysis a = peaks_of(files, kElectrode);
    ASSERT_EQ(a.status, 0) << a.err;
    // Three percent allows 6.305e-6 to 6.695e-6.
    EXPECT_NEAR(csv_value(a.out, "ipa_fit", kDiffusionColumn), 6.5e-6, 0.03 * 6.5e-6) << a.out;
    EXPECT_GE(csv_value(a.out, "ipa_fit", kR2Column), 0.999);
}

TEST_F(SimulatedSeries, QuasiReversibleCoupleGivesTheCellsRateConstant)
{
    const SeriesSimulateResult files =
        run_simulation_series(series(out, "quasi-reversible", kRates), config, kStart);
    ASSERT_EQ(files.error, "");
    std::vector<std::string> args = kElectrode;
    // With D supplied, this k0 does not hinge on a D fitted from the peaks; the second analysis
    // below covers that case.
    args.insert(args.end(), {"--diff", "6.5e-6"});
    const Analysis a = peaks_of(files, args);
    ASSERT_EQ(a.status, 0) << a.err;
    // Twenty percent allows 0.004 to 0.006.
    EXPECT_NEAR(csv_value(a.out, "k0", kK0Column), 0.005, 0.2 * 0.005) << a.out;

    // With the D of its own peaks, corrected for the kinetics.
    const Analysis own = peaks_of(files, kElectrode);
    ASSERT_EQ(own.status, 0) << own.err;
    EXPECT_NEAR(csv_value(own.out, "ipa_corrected", kDiffusionColumn), 6.5e-6, 0.04 * 6.5e-6)
        << own.out;
    EXPECT_NEAR(csv_value(own.out, "k0", kK0Column), 0.005, 0.2 * 0.005) << own.out;
}

TEST_F(SimulatedSeries, IrreversibleCoupleSaysNicholsonDoesNotApply)
{
    const SeriesSimulateResult files =
        run_simulation_series(series(out, "irreversible", kRates), config, kStart);
    ASSERT_EQ(files.error, "");
    const Analysis a = peaks_of(files, {"--series", "--gain", "1e-4", "--diff", "6.5e-6"});
    // A relation that does not apply is a finding in the report, not a failed command, so the
    // status stays 0.
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_NE(a.out.find("標準速度定数 k0: Nicholson の関係は適用できません"), std::string::npos)
        << a.out;
    // Without --csv the output is the readable report; it must give the reason and no k0 value
    // beside it.
    EXPECT_EQ(a.out.find("標準速度定数 k0 = "), std::string::npos);
}

}  // namespace
}  // namespace kurvo
