// kurvo-peaks --series on data files crafted with known answers: the
// simulated board's couples swept smoothly and sampled as a recording
// samples them, and Gaussian peaks placed where a known k0 puts them; its
// table, CSV and plot, and the command lines and series it refuses.

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/nicholson.h"
#include "analysis/peaks_command.h"
#include "tests/analysis/crafted_voltammogram.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

using testing::CraftedSweep;

// File k of a series is the one at kRates[k], and the table, CSV and plot tests count their rows
// and dots by the length of this list.
const std::vector<double> kRates = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5};
constexpr double kSpacingV = 0.005;  // between samples, as recording on change gives them

// What a caller of the program would see. The tests expect status 0 for a result, 1 for files that
// do not make a series and 2 for a command line that cannot be used.
struct Result {
    int status;
    std::string out;
    std::string err;
};

Result run(std::vector<std::string> args)
{
    std::ostringstream out, err;
    const int status = run_peaks_command(args, out, err);
    return {status, out.str(), err.str()};
}

// Empty parts between separators are kept, but nothing follows a final separator. So back() is the
// last line of an output that ends in a newline, and a CSV row that ends in an empty cell comes
// out one cell short unless a comma is added first.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

// Binary, so that the bytes reach the disk unchanged. The stream is a temporary that closes at the
// end of the statement, so the file is complete before the command reads it.
void write(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The board's factory potentials, begun at LOW.
CraftedSweep two_cycles(double rate)
{
    CraftedSweep sweep;
    sweep.low_v = -1;
    sweep.high_v = 1;
    sweep.rate_v_per_s = rate;
    // Two cycles, so that --cycle 1 has a choice to make and --cycle 3 asks for one that does not
    // exist.
    sweep.cycles = 2;
    return sweep;
}

// One file per rate of a couple, named as a series names them.
std::vector<std::string> couple_series(const testing::TempDir& dir, const std::string& stem,
                                       const RedoxCouple& couple, const std::string& sample = "")
{
    std::vector<std::string> files;
    for (double rate : kRates) {
        const CraftedSweep sweep = two_cycles(rate);
        const auto curve = testing::couple_curve(sweep, {couple});
        char name[64];
        // Three decimals tell the rates apart, as in reversible_0.010Vs.esv. Two series in one
        // directory need different stems, or the second would overwrite the first.
        std::snprintf(name, sizeof name, "%s_%.3fVs.esv", stem.c_str(), rate);
        files.push_back((dir.path() / name).string());
        write(files.back(),
              testing::data_file_bytes(sweep, testing::sampled(curve, kSpacingV, 0.3), sample));
    }
    return files;
}

// The same of one of the simulated board's cells.
std::vector<std::string> couple_series(const testing::TempDir& dir, const std::string& preset,
                                       const std::string& sample = "")
{
    return couple_series(dir, preset, testing::preset_couple(preset), sample);
}

// The numbers of the CSV row named `row`, by column name.
double csv_value(const std::string& csv, const std::string& row, const std::string& column)
{
    const std::vector<std::string> lines = split(csv, '\n');
    const std::vector<std::string> header = split(lines.at(0), ',');
    // The header's size stands for a column not found. EXPECT_LT reports that and goes on, and the
    // bounds check in the loop guards the read.
    std::size_t at = header.size();
    for (std::size_t k = 0; k < header.size(); ++k)
        if (header[k] == column) at = k;
    EXPECT_LT(at, header.size()) << column;
    for (const std::string& line : lines) {
        const std::vector<std::string> cells = split(line, ',');
        // A row may be shorter than the header, since split drops an empty last cell, and
        // std::stod throws on an empty text; both are ruled out before the number is read. Where
        // rows share a name, as the rates do, the first one with a value is taken.
        if (!cells.empty() && cells[0] == row && at < cells.size() && !cells[at].empty())
            return std::stod(cells[at]);
    }
    ADD_FAILURE() << "no " << column << " in row " << row << "\n" << csv;
    // NaN is near nothing and equal to nothing, so the caller's own comparison fails as well.
    return NAN;
}

std::vector<std::string> with(std::vector<std::string> options, const std::vector<std::string>& files)
{
    options.insert(options.end(), files.begin(), files.end());
    return options;
}

// What D needs: the gain turns the recorded volts into amperes, and area and concentration then
// turn the slope into D.
const std::vector<std::string> kElectrode = {"--series", "--csv",  "--gain", "1e-4", "--area",
                                             "0.0707",   "--conc", "5"};

TEST(SeriesCommand, ReversibleCoupleGivesItsDiffusionCoefficient)
{
    testing::TempDir dir;
    const std::vector<std::string> files = couple_series(dir, "reversible");
    const Result r = run(with(kElectrode, files));
    ASSERT_EQ(r.status, 0) << r.err;
    // The forward sweep oxidises R, whose diffusion coefficient is 6.5e-6 cm²/s.
    EXPECT_NEAR(csv_value(r.out, "ipa_fit", "D_cm2_s"), 6.5e-6, 0.03 * 6.5e-6) << r.out;
    EXPECT_GE(csv_value(r.out, "ipa_fit", "r2"), 0.999);
    EXPECT_GE(csv_value(r.out, "ipc_fit", "r2"), 0.999);
    // The message that k0 cannot be found because the couple is reversible, where ΔEp hardly
    // depends on k0 any more.
    EXPECT_NE(r.out.find("可逆なため求められません"), std::string::npos) << r.out;
}

TEST(SeriesCommand, QuasiReversibleCoupleGivesItsRateConstant)
{
    testing::TempDir dir;
    const std::vector<std::string> files = couple_series(dir, "quasi-reversible");
    // With the couple's diffusion coefficient, as the reversible series of
    // the same couple gives it.
    std::vector<std::string> options = kElectrode;
    // Gain, area and concentration are still there, so a D could be found from the peaks as well.
    // The given one has to win, which the exact comparison of the k0 row's D checks.
    options.insert(options.end(), {"--diff", "6.5e-6"});
    const Result given = run(with(options, files));
    ASSERT_EQ(given.status, 0) << given.err;
    EXPECT_NEAR(csv_value(given.out, "k0", "k0_cm_s"), 0.005, 0.2 * 0.005) << given.out;
    EXPECT_EQ(csv_value(given.out, "k0", "D_cm2_s"), 6.5e-6);

    // With the one found from these peaks, once they are corrected for the
    // kinetics that make them lower than a reversible couple's; the table
    // says how D was found.
    const Result found = run(with({"--series", "--gain", "1e-4", "--area", "0.0707", "--conc", "5"},
                                  files));
    ASSERT_EQ(found.status, 0) << found.err;
    // The numbers are cut off after their leading digits, which leaves room for small deviations:
    // "k0 = 0.004" takes anything from 0.004 to just below 0.005, while the uncorrected D must
    // start with 4 where the corrected one starts with 6.
    for (const char* text : {"補正した ipa の直線: 傾き ",
                             "ip/ip,rev（Matsuda–Ayabe、α = 0.5、D_O = D_R。0.01 V/s の 0.9",
                             "拡散係数 D = 6.",
                             " cm²/s（補正した ipa の傾きから Randles–Sevcik の式で。"
                             "補正しない傾きからは 4.",
                             "標準速度定数 k0 = 0.004", "cm²/s（補正した ipa から）"}) {
        SCOPED_TRACE(text);
        EXPECT_NE(found.out.find(text), std::string::npos) << found.out;
    }
    EXPECT_EQ(found.out.find("可逆の式による D は実際より小さく出ます"), std::string::npos);
}

// Couples of the board's cell at several k0, swept smoothly: D and k0 from
// their own peaks. D from the peaks as found comes out 22 to 39 % low, from
// the corrected ones 1 to 3 % low. k0 comes out 4 to 7 % low: the cell's
// 10 Ω widens ΔEp, and ψ taken with D_O = D_R lacks the cell's (D_O/D_R)^¼.
struct KineticCouple {
    // Becomes the suffix of the test's name, which GoogleTest limits to letters, digits and
    // underscores, so 0.002 is written 0_002.
    const char* name;
    double k0;
    std::size_t rates;  // whose ΔEp gives k0
};

class SeriesOfKineticCouple : public ::testing::TestWithParam<KineticCouple> {};

// Takes one couple through files, command and CSV. The limits of 4 % for the corrected D and 10 %
// for k0 leave room for the deviations given above. The uncorrected D must lie more than 15 % low,
// so a couple whose peaks hardly needed correcting would fail.
TEST_P(SeriesOfKineticCouple, GivesItsRateConstantWithItsOwnD)
{
    testing::TempDir dir;
    RedoxCouple couple = testing::preset_couple("quasi-reversible");
    couple.rate_constant_cm_s = GetParam().k0;
    const Result r = run(with(kElectrode, couple_series(dir, "qr", couple)));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NEAR(csv_value(r.out, "ipa_corrected", "D_cm2_s"), 6.5e-6, 0.04 * 6.5e-6) << r.out;
    EXPECT_GE(csv_value(r.out, "ipa_corrected", "r2"), 0.9995);
    EXPECT_LT(csv_value(r.out, "ipa_fit", "D_cm2_s"), 0.85 * 6.5e-6);
    EXPECT_EQ(csv_value(r.out, "k0", "D_cm2_s"), csv_value(r.out, "ipa_corrected", "D_cm2_s"));
    EXPECT_NEAR(csv_value(r.out, "k0", "k0_cm_s"), GetParam().k0, 0.1 * GetParam().k0);
    // The k0 row is the last. Its cell 14 lists the rates used, separated by spaces, so the number
    // of parts is the number of rates. An empty note after it is dropped by split, so 15 cells are
    // enough.
    const std::vector<std::string> k0_row = split(split(r.out, '\n').back(), ',');
    ASSERT_GE(k0_row.size(), 15u);
    EXPECT_EQ(split(k0_row[14], ' ').size(), GetParam().rates) << k0_row[14];
}

// The middle k0 keeps all six rates, while the slower and the faster couple each lose one whose
// ΔEp does not give k0.
INSTANTIATE_TEST_SUITE_P(SeriesCommand, SeriesOfKineticCouple,
                         ::testing::Values(KineticCouple{"k0_0_002", 0.002, 5},
                                           KineticCouple{"k0_0_005", 0.005, 6},
                                           KineticCouple{"k0_0_01", 0.01, 5}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(SeriesCommand, IrreversibleCoupleSaysNicholsonDoesNotApply)
{
    testing::TempDir dir;
    const std::vector<std::string> files = couple_series(dir, "irreversible");
    // D is given, so a missing D cannot be the reason that no k0 comes out; only the range of the
    // curve can.
    const Result table =
        run(with({"--series", "--gain", "1e-4", "--diff", "6.5e-6"}, files));
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find("標準速度定数 k0: Nicholson の関係は適用できません"),
              std::string::npos)
        << table.out;
    const Result csv = run(with({"--series", "--csv", "--diff", "6.5e-6"}, files));
    const std::vector<std::string> k0 = split(split(csv.out, '\n').back(), ',');
    ASSERT_GE(k0.size(), 9u);
    EXPECT_EQ(k0[0], "k0");
    EXPECT_EQ(k0[8], "");
}

// Gaussian peaks, heights on a known line against √v and separations on
// Nicholson's curve for a known k0: exact answers through the files.
TEST(SeriesCommand, GaussianPeaksOnKnownLinesGiveTheirSlopeAndK0)
{
    testing::TempDir dir;
    const double k0 = 0.004, diffusion = 1e-5;
    std::vector<std::string> files;
    for (double rate : kRates) {
        const CraftedSweep sweep = two_cycles(rate);
        // ψ runs from about 1.1 at 0.01 V/s down to about 0.16 at 0.5 V/s. A changed k0, D or rate
        // has to keep it within the curve, because the separation below is dereferenced directly.
        const double psi = k0 / nicholson_scale_cm_s(diffusion, 1, rate, 298.15);
        const double separation = *nicholson_separation_mv(psi) / 1000;
        // Heights on a line through zero with slope 2: 0.2 at 0.01 V/s and about 1.41 at 0.5 V/s.
        // The cathodic peaks are 0.8 of these, which gives the expected slope of 1.6.
        const double height = 2.0 * std::sqrt(rate);
        const auto curve = testing::gaussian_curve(
            sweep, {{0.2 + separation / 2, height, 0.04}, {0.2 - separation / 2, -0.8 * height, 0.04}});
        files.push_back((dir.path() / ("g" + std::to_string(rate) + ".esv")).string());
        write(files.back(), testing::data_file_bytes(sweep, testing::sampled(curve, 0.002, 0.5)));
    }
    // No gain is given, so the slopes stay in the units of the recorded signal and compare
    // directly with 2 and 1.6.
    const Result r = run(with({"--series", "--csv", "--diff", "1e-5"}, files));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NEAR(csv_value(r.out, "ipa_fit", "slope"), 2.0, 0.01) << r.out;
    EXPECT_NEAR(csv_value(r.out, "ipa_fit", "intercept"), 0, 0.003);
    EXPECT_NEAR(csv_value(r.out, "ipc_fit", "slope"), 1.6, 0.01);
    EXPECT_NEAR(csv_value(r.out, "k0", "k0_cm_s"), k0, 0.03 * k0);
    for (double rate : kRates) {
        SCOPED_TRACE(rate);
        const std::vector<std::string> lines = split(r.out, '\n');
        bool found = false;
        for (const std::string& line : lines) {
            const std::vector<std::string> cells = split(line, ',');
            // Cells by position: 0 is the row's name, 2 the rate and 7 ψ. The name is tested
            // before std::stod, which would throw on the header's v_V_s.
            if (cells.size() < 9 || cells[0] != "rate" || std::stod(cells[2]) != rate) continue;
            found = true;
            const double psi = k0 / nicholson_scale_cm_s(diffusion, 1, rate, 298.15);
            EXPECT_NEAR(std::stod(cells[7]), psi, 0.03 * psi);
        }
        // Without this, a rate missing from the CSV would pass unnoticed.
        EXPECT_TRUE(found);
    }
}

TEST(SeriesCommand, TableHasARowPerRateThenTheFits)
{
    testing::TempDir dir;
    const std::vector<std::string> files = couple_series(dir, "reversible", "フェロシアン化物");
    const Result r = run(with({"--series", "--gain", "1e-4", "--area", "0.0707", "--conc", "5",
                               "--cycle", "1"},
                              files));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = split(r.out, '\n');
    ASSERT_GE(lines.size(), 12u) << r.out;
    EXPECT_EQ(lines[0], "連続測定: 6 ファイル、第 1 サイクル  試料: フェロシアン化物");
    EXPECT_NE(lines[1].find("v/(V/s)"), std::string::npos);
    for (std::size_t k = 0; k < kRates.size(); ++k) {
        SCOPED_TRACE(k);
        char rate[16];
        std::snprintf(rate, sizeof rate, "%.3f", kRates[k]);
        EXPECT_EQ(lines[2 + k].find(rate), 2u) << lines[2 + k];
        EXPECT_NE(lines[2 + k].find(std::filesystem::path(files[k]).string()), std::string::npos);
    }
    EXPECT_EQ(lines[8], "");
    EXPECT_EQ(lines[9].rfind("ipa の直線:   傾き ", 0), 0u) << lines[9];
    EXPECT_EQ(lines[10].rfind("|ipc| の直線: 傾き ", 0), 0u) << lines[10];
    EXPECT_EQ(lines[11].rfind("拡散係数 D = ", 0), 0u) << lines[11];
    EXPECT_EQ(lines.back().rfind("標準速度定数 k0", 0), 0u) << lines.back();
}

TEST(SeriesCommand, CsvHasOneRowPerRateAndOnePerFitWithNamedColumns)
{
    testing::TempDir dir;
    const std::vector<std::string> files = couple_series(dir, "quasi-reversible");
    const Result r = run(with({"--series", "--csv", "--diff", "6.5e-6"}, files));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = split(r.out, '\n');
    // A header, six rates and four result rows make 11 lines. The row of the corrected line is
    // among them although neither area nor concentration is given.
    ASSERT_EQ(lines.size(), 1 + kRates.size() + 4) << r.out;
    EXPECT_EQ(lines[0],
              "row,file,v_V_s,sqrt_v,ipa_V,ipc_V,dEp_V,psi,k0_cm_s,slope,intercept,r2,points,"
              "D_cm2_s,rates_V_s,note");
    for (std::size_t k = 1; k < lines.size(); ++k) {
        SCOPED_TRACE(lines[k]);
        // Every row has every column; the notes here hold no comma.
        EXPECT_EQ(split(lines[k] + ",", ',').size(), 16u);
        EXPECT_EQ(split(lines[k], ',')[0], k <= kRates.size() ? "rate"
                                           : k == kRates.size() + 1 ? "ipa_fit"
                                           : k == kRates.size() + 2 ? "ipc_fit"
                                           : k == kRates.size() + 3 ? "ipa_corrected"
                                                                    : "k0");
    }
    EXPECT_EQ(split(lines.back(), ',')[14], "0.01 0.02 0.05 0.1 0.2 0.5");
}

TEST(SeriesCommand, PlotShowsBothPlotsWithTheirLines)
{
    testing::TempDir dir;
    const std::vector<std::string> files = couple_series(dir, "quasi-reversible");
    const std::string plot = (dir.path() / "series.svg").string();
    const Result r = run(with({"--series", "--diff", "6.5e-6", "--plot", plot}, files));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = testing::file_bytes(plot);
    EXPECT_NE(svg.find("<svg "), std::string::npos);
    for (const char* text : {"√v / (V/s)^½", "ΔEp / mV", "掃引速度 v / (V/s)", "最小二乗の直線",
                             "可逆 (2.218 RT/nF)", "k0 に対する Nicholson の曲線"}) {
        SCOPED_TRACE(text);
        EXPECT_NE(svg.find(text), std::string::npos);
    }
    // A dot for ipa, |ipc| and ΔEp of each rate, and one for each of the three legends.
    std::size_t dots = 0;
    // The search goes on one past the last hit, so that each circle is counted once.
    for (std::size_t at = svg.find("<circle"); at != std::string::npos;
         at = svg.find("<circle", at + 1))
        ++dots;
    // 3 · 6 + 3 = 21, which also shows that no rate lost a peak on the way.
    EXPECT_EQ(dots, 3 * kRates.size() + 3);
}

TEST(SeriesCommand, RefusesFilesThatAreNotOneSeries)
{
    testing::TempDir dir;
    const std::vector<std::string> files = couple_series(dir, "reversible", "A");
    // Files of another cell, named by their sample.
    const std::vector<std::string> other = couple_series(dir, "quasi-reversible", "B");
    struct Case {
        const char* name;
        std::vector<std::string> files;
        const char* says;
    };
    // other[2] is at 0.05 V/s, a rate the first two files lack, so the clash is in the sample and
    // not in the rates. With files[1] twice there are three files but two rates, and the repeated
    // rate is what gets reported.
    const std::vector<Case> cases = {
        {"one file", {files[0]}, "3 つ以上要ります"},
        {"a rate twice", {files[0], files[1], files[1]}, "は同じ掃引速度 (0.020 V/s) です"},
        {"files of different cells", {files[0], files[1], other[2]}, "では、試料が異なります"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = run(with({"--series"}, c.files));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // No such cycle.
    const Result third = run(with({"--series", "--cycle", "3"}, files));
    EXPECT_EQ(third.status, 1);
    EXPECT_NE(third.err.find("には第 3 サイクルがありません"), std::string::npos) << third.err;
}

TEST(SeriesCommand, RefusesOptionsThatCannotWorkTogether)
{
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // The test writes no a.esv, so the complaint has to come from reading the options. The values
    // -1 and -3 must be taken as values, not as further options, and the last row ends in --conc
    // without one.
    const std::vector<Case> cases = {
        {{"--cycle", "2", "a.esv"}, "オプション --cycle は --series と使います"},
        {{"--area", "0.07", "a.esv"}, "オプション --area は --series と使います"},
        {{"--series", "--area", "0.07", "--gain", "1e-4", "a.esv"},
         "--area と --conc の両方が要ります"},
        {{"--series", "--area", "0.07", "--conc", "5", "a.esv"}, "--gain (A/V) が要ります"},
        {{"--series", "--cycle", "-1", "a.esv"}, "--cycle の値「-1」は"},
        {{"--series", "--n", "0", "a.esv"}, "--n の値「0」は電子数"},
        {{"--series", "--n", "1.5", "a.esv"}, "--n の値「1.5」は電子数"},
        {{"--series", "--temp", "-3", "a.esv"}, "--temp の値「-3」は正の数"},
        {{"--series", "--diff", "abc", "a.esv"}, "--diff の値「abc」は正の数"},
        {{"--series=1", "a.esv"}, "オプション --series は値を取りません"},
        {{"--series", "--conc"}, "--conc には濃度"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace kurvo
