// The rates and names of a scan-rate series, as the window's series and
// kurvo-simulate --rates read and check them.

#include "app/series_plan.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

// Rates always get three decimals, so 0.1 becomes 0.100. Two rates that differ only beyond the
// third decimal would get the same file name.
TEST(SeriesPlan, NamesEachFileAfterItsStemAndRate)
{
    EXPECT_EQ(series_file_name("CV12", 0.1), "CV12_0.100Vs.esv");
    EXPECT_EQ(series_file_name("ferrocene", 0.01), "ferrocene_0.010Vs.esv");
    EXPECT_EQ(series_file_name("x", 2.441), "x_2.441Vs.esv");
    EXPECT_EQ(series_file_name("試料 A", 0.005), "試料 A_0.005Vs.esv");
    EXPECT_EQ(rate_caption(0.05), "0.050 V/s");
}

TEST(SeriesPlan, ReadsRatesSeparatedByBlanksOrCommasInEitherWidth)
{
    struct Case {
        const char* text;
        std::vector<double> rates;
    };
    // Semicolons, tabs and full-width digits, points, blanks and commas count too, and several
    // separators in a row act as one. An empty text is no error here: it gives an empty list,
    // which series_rates_problem then refuses.
    const std::vector<Case> cases = {
        {"0.01 0.02 0.05 0.1 0.2 0.5", {0.01, 0.02, 0.05, 0.1, 0.2, 0.5}},
        {"0.01,0.05,0.2", {0.01, 0.05, 0.2}},
        {"  0.1 ,  0.2;0.3\t", {0.1, 0.2, 0.3}},
        {"０．１　０．２、０．５，１", {0.1, 0.2, 0.5, 1}},
        {"1e-2 .5", {0.01, 0.5}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const RateList list = read_rate_list(c.text);
        EXPECT_EQ(list.error, "");
        EXPECT_EQ(list.rates, c.rates);
    }
    // One bad entry empties the whole list, even where "0.1" before it was good. "nan" is refused
    // although common number parsers accept it.
    for (const char* bad : {"0.1 abc", "0.1V/s", "0.1 0.2x", "nan", "0,,x"}) {
        SCOPED_TRACE(bad);
        const RateList list = read_rate_list(bad);
        EXPECT_NE(list.error.find("は数値ではありません"), std::string::npos) << list.error;
        EXPECT_TRUE(list.rates.empty());
    }
}

TEST(SeriesPlan, RefusesRatesTheBoardOrTheFileCannotHold)
{
    struct Case {
        std::vector<double> rates;
        const char* says;  // empty: accepted
    };
    // The limit itself, 2.441, is still allowed, and rates may fall as well as rise. 0.0025 is no
    // whole multiple of 0.001 V/s, the step a data file can hold. A repeated rate is found even
    // when another stands between the two.
    const std::vector<Case> cases = {
        {{0.01, 0.02, 0.05, 0.1, 0.2, 0.5}, ""},
        {{0.5, 0.1, 0.001}, ""},
        {{2.441}, ""},
        {{}, "掃引速度を 1 つ以上入力してください"},
        {{0.1, 0}, "掃引速度 0 V/s は 0 より大きく"},
        {{-0.1}, "掃引速度 -0.1 V/s は 0 より大きく"},
        {{0.1, 2.5}, "掃引速度 2.5 V/s はボードの限界 (2.441 V/s) を超えています"},
        {{0.0025}, "掃引速度 0.0025 V/s はデータファイルに記録できません"},
        {{0.1, 0.2, 0.1}, "掃引速度 0.1 V/s が 2 回あります"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const std::string problem = series_rates_problem(c.rates, 2.441);
        // An accepted list needs its own comparison, because searching for an empty text succeeds
        // in any problem.
        if (std::string(c.says).empty())
            EXPECT_EQ(problem, "");
        else
            EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    }
}

// The slash and the line break are refused inside a stem, while blanks and Japanese text are
// allowed. 201 bytes is too long.
TEST(SeriesPlan, RefusesStemsThatCannotBeginAFileName)
{
    EXPECT_EQ(series_stem_problem("CV12"), "");
    EXPECT_EQ(series_stem_problem("フェロセン 1 mM"), "");
    EXPECT_NE(series_stem_problem(""), "");
    EXPECT_NE(series_stem_problem("."), "");
    EXPECT_NE(series_stem_problem(".."), "");
    EXPECT_NE(series_stem_problem("data/CV"), "");
    EXPECT_NE(series_stem_problem("CV\n1"), "");
    EXPECT_NE(series_stem_problem(std::string(201, 'a')), "");
}

TEST(SeriesPlan, FindsANameThatIsTakenAlready)
{
    testing::TempDir dir;
    const std::vector<double> rates = {0.01, 0.1, 0.2};
    EXPECT_FALSE(existing_series_file(dir.path(), "CV", rates));
    std::ofstream(dir.path() / "CV_0.200Vs.esv") << "x";
    EXPECT_EQ(existing_series_file(dir.path(), "CV", rates), dir.path() / "CV_0.200Vs.esv");
    // Only the names of the given rates count, so the file for 0.2 is no obstacle here.
    EXPECT_FALSE(existing_series_file(dir.path(), "CV", {0.01, 0.1}));
    // A link to nothing and a folder take their names too.
    std::filesystem::create_symlink(dir.path() / "nowhere", dir.path() / "CV_0.010Vs.esv");
    // The file for 0.2 is still there, but the first taken name in the order of the rates is
    // given. A check that follows links would miss this one, as its target does not exist.
    EXPECT_EQ(existing_series_file(dir.path(), "CV", rates), dir.path() / "CV_0.010Vs.esv");
    std::filesystem::create_directory(dir.path() / "CV_0.100Vs.esv");
    // Asked with 0.1 alone, since the link for 0.01 would otherwise be reported first.
    EXPECT_EQ(existing_series_file(dir.path(), "CV", {0.1}), dir.path() / "CV_0.100Vs.esv");
}

}  // namespace
}  // namespace kurvo
