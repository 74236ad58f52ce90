// kurvo-simulate's run: options, the whole sweep on simulated time, and the
// file it writes against the one the program writes for the same run.

#include "app/headless_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/method_file.h"
#include "app/window_lifecycle.h"
#include "base/cp932.h"
#include "base/simulated_clock.h"
#include "boards/simulated/simulated_board.h"
#include "formats/data_file_reader.h"
#include "formats/journal_file.h"
#include "state/main_window.h"
#include "state/settings.h"
#include "tests/support/fake_window.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/timer_ticks.h"

namespace kurvo {
namespace {

using testing::TempDir;

constexpr std::time_t kStart = 1797750000;  // any fixed moment

using testing::file_bytes;

std::vector<std::string> lines_of(const std::filesystem::path& path)
{
    const std::string text = from_cp932(file_bytes(path));
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) break;
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

SimulateOptions parsed(const std::vector<std::string>& args)
{
    SimulateOptions options;
    EXPECT_EQ(parse_simulate_options(args, options), "");
    return options;
}

class HeadlessRunTest : public ::testing::Test {
protected:
    void SetUp() override { std::setlocale(LC_TIME, "C"); }
};

TEST(SimulateOptionsTest, ReadsEveryOption)
{
    const SimulateOptions o =
        parsed({"--preset", "quasi-reversible", "--standby=-0.1", "--begin", "0.05", "--low",
                "-0.5", "--high", "+0.75", "--rate", "0.5", "--cycles", "2", "--direction",
                "down", "--change", "0.002,0.005", "--extra", "run.esv"});
    EXPECT_EQ(o.preset, "quasi-reversible");
    EXPECT_EQ(o.standby_v, -0.1);
    EXPECT_EQ(o.begin_v, 0.05);
    EXPECT_EQ(o.low_v, -0.5);
    EXPECT_EQ(o.high_v, 0.75);
    EXPECT_EQ(o.rate_v_per_s, 0.5);
    EXPECT_EQ(o.cycles, 2);
    EXPECT_EQ(o.falling_first, true);
    EXPECT_EQ(o.x_delta_v, 0.002);
    EXPECT_EQ(o.y_delta_v, 0.005);
    EXPECT_EQ(o.extra_channels, true);
    EXPECT_FALSE(o.interval_s);
    EXPECT_FALSE(o.step_v);
    EXPECT_EQ(o.output, "run.esv");

    const SimulateOptions step = parsed({"--step=0.002", "--capacity", "2000000", "s.esv"});
    EXPECT_EQ(step.step_v, 0.002);
    EXPECT_EQ(step.capacity, 2000000);

    const SimulateOptions plain = parsed({"out.csv"});
    EXPECT_FALSE(plain.preset || plain.rate_v_per_s || plain.cycles || plain.extra_channels ||
                 plain.seed);
    EXPECT_EQ(parsed({"--seed", "18446744073709551615", "a.esv"}).seed, 18446744073709551615u);
    EXPECT_EQ(parsed({"--seed=0", "a.esv"}).seed, 0u);
    EXPECT_TRUE(parsed({"--help"}).help);
    EXPECT_FALSE(simulate_help().empty());
}

// Rising goes toward HIGH: the usage and the manual page say so.
TEST(SimulateOptionsTest, TheDirectionIsDescribedAsTheSweepGoes)
{
    const std::string help = simulate_help();
    EXPECT_NE(help.find("up 上昇 (HIGH へ)、down 下降 (LOW へ)"), std::string::npos) << help;
    EXPECT_EQ(help.find("側から"), std::string::npos) << help;
    const std::string man = testing::file_bytes(KURVO_MAN_PAGES "/kurvo-simulate.1.in");
    EXPECT_NE(man.find("rises toward HIGH (up) or falls toward LOW (down)"), std::string::npos);
    EXPECT_EQ(man.find("from the HIGH side"), std::string::npos);
}

TEST(SimulateOptionsTest, BadOptionsSayWhatIsWrong)
{
    const struct {
        std::vector<std::string> args;
        std::string mentions;
    } cases[] = {
        {{}, "出力ファイル"},
        {{"--bogus", "a.esv"}, "--bogus"},
        {{"a.esv", "b.esv"}, "b.esv"},
        {{"--rate"}, "--rate"},
        {{"--rate", "fast", "a.esv"}, "fast"},
        {{"--rate", "0", "a.esv"}, "--rate"},
        {{"--rate", "-0.1", "a.esv"}, "--rate"},
        {{"--rate", "0.1V", "a.esv"}, "0.1V"},
        {{"--high", "7", "a.esv"}, "-5〜+5 V"},
        {{"--low=nan", "a.esv"}, "--low"},
        {{"--cycles", "0", "a.esv"}, "--cycles"},
        {{"--cycles", "1.5", "a.esv"}, "--cycles"},
        {{"--cycles", "40000", "a.esv"}, "--cycles"},
        {{"--direction", "sideways", "a.esv"}, "sideways"},
        {{"--preset", "copper", "a.esv"}, "reversible"},
        {{"--interval", "-1", "a.esv"}, "--interval"},
        {{"--interval", "1638.4", "a.esv"}, "1638"},  // more timer ticks than the program counts
        {{"--change", "0.01", "a.esv"}, "--change"},
        {{"--change", "0.01,0", "a.esv"}, "--change"},
        {{"--interval", "1", "--change", "0.01,0.01", "a.esv"}, "一つだけ"},
        {{"--seed", "a.esv"}, "--seed"},
        {{"--seed", "-1", "a.esv"}, "--seed"},
        {{"--seed", "1.5", "a.esv"}, "--seed"},
        {{"--seed", "18446744073709551616", "a.esv"}, "18446744073709551615"},
        {{"--step", "0.001", "--interval", "1", "a.esv"}, "一つだけ"},
        {{"--step", "0", "a.esv"}, "--step"},
        {{"--step", "2", "a.esv"}, "1 V"},
        {{"--step", "1mV", "a.esv"}, "1mV"},
        {{"--capacity", "100", "a.esv"}, "8192〜2000000"},
        {{"--capacity", "2000001", "a.esv"}, "--capacity"},
        {{"--capacity", "1e6", "a.esv"}, "--capacity"},
    };
    for (const auto& c : cases) {
        SimulateOptions options;
        const std::string error = parse_simulate_options(c.args, options);
        EXPECT_NE(error.find(c.mentions), std::string::npos)
            << (c.args.empty() ? "(none)" : c.args.front()) << ": " << error;
    }
}

TEST(SimulateOptionsTest, ReadsTheEndTheQuietTimeAndTheMethodFile)
{
    const SimulateOptions o =
        parsed({"--end", "0.5", "--quiet=5", "--method", "cv.ini", "run.esv"});
    EXPECT_EQ(o.end_v, 0.5);
    EXPECT_EQ(o.quiet_s, 5.0);
    EXPECT_EQ(o.method_file, "cv.ini");
    const struct {
        std::vector<std::string> args;
        std::string mentions;
    } cases[] = {
        {{"--end", "6", "a.esv"}, "-5〜+5 V"},
        {{"--quiet", "-1", "a.esv"}, "--quiet"},
        {{"--quiet", "3601", "a.esv"}, "3600"},
        {{"--quiet", "soon", "a.esv"}, "soon"},
        {{"--method"}, "--method"},
    };
    for (const auto& c : cases) {
        SimulateOptions options;
        const std::string error = parse_simulate_options(c.args, options);
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.args.front() << ": " << error;
    }
}

// The X column of a data file's samples, in order.
std::vector<double> potentials_of(const std::vector<std::string>& lines)
{
    std::vector<double> x;
    for (const std::string& line : lines)
        if (!line.empty() && line[0] != ';' && line[0] != '^') x.push_back(std::stod(line));
    return x;
}

TEST_F(HeadlessRunTest, AnEndPotentialEndsTheLastCycleThere)
{
    TempDir folder;
    const auto file = folder.path() / "end.esv";
    const SimulateOptions options =
        parsed({"--low", "-0.5", "--high", "1", "--begin", "-0.5", "--end", "0.5", "--rate", "0.5",
                "--cycles", "2", "--interval", "0.05", file.string()});
    const SimulateResult result = run_simulation(options, folder.path(), kStart);
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.cycles, 2);
    const std::vector<double> x = potentials_of(lines_of(file));
    ASSERT_FALSE(x.empty());
    EXPECT_NEAR(*std::min_element(x.begin(), x.end()), -0.5, 0.03);
    EXPECT_NEAR(*std::max_element(x.begin(), x.end()), 1.0, 0.03);
    EXPECT_NEAR(x.back(), 0.5, 0.03);
    // Two cycles of 6 s each, then 1 V back up from -0.5 V to the end: 2 s more.
    EXPECT_NEAR(result.samples, 280, 3);
}

TEST_F(HeadlessRunTest, AQuietTimeRecordsNothingWhileItLasts)
{
    TempDir folder;
    const auto plain = folder.path() / "plain.esv";
    const auto quiet = folder.path() / "quiet.esv";
    const std::vector<std::string> common{"--begin", "-0.5", "--rate", "1", "--cycles", "1",
                                          "--interval", "0.1"};
    auto with = [&](std::vector<std::string> args, const std::filesystem::path& out) {
        args.insert(args.begin(), common.begin(), common.end());
        args.push_back(out.string());
        return run_simulation(parsed(args), folder.path(), kStart);
    };
    const SimulateResult without_quiet = with({}, plain);
    const SimulateResult with_quiet = with({"--quiet", "5"}, quiet);
    ASSERT_EQ(with_quiet.error, "");
    EXPECT_NEAR(with_quiet.samples, without_quiet.samples, 1);
    EXPECT_NEAR(potentials_of(lines_of(quiet)).front(), -0.5, 0.11);
}

TEST_F(HeadlessRunTest, AMethodFileSetsTheRunAndTheFileNamesIt)
{
    TempDir folder;
    const auto method = folder.path() / "cv.ini";
    {
        TempDir scratch;
        SimulatedClock clock(kStart);
        SimulatedBoard board(clock, scratch.path());
        Settings settings("kurvo", scratch.path());
        testing::FakeWindow ui;
        MainWindow window(board, settings, clock, ui.ports());
        startup(window);
        board.SetAnalogueSweepRate(0, 13422);  // 0.5 V/s
        board.SetAnalogueSweepTimes(0, 1);
        ASSERT_TRUE(save_method(window, method.string()));
    }
    const auto named = folder.path() / "named.esv";
    SimulateResult result =
        run_simulation(parsed({"--method", method.string(), named.string()}), folder.path(), kStart);
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.cycles, 1);
    std::vector<std::string> lines = lines_of(named);
    EXPECT_TRUE(has_line(lines, ";掃引速度 : 0.500 V/s"));
    EXPECT_EQ(lines.back(), ";測定条件ファイル = " + method.string());

    // An option on top of it: the settings are no longer the method's.
    const auto changed = folder.path() / "changed.esv";
    result = run_simulation(parsed({"--method", method.string(), "--rate", "1", changed.string()}),
                            folder.path(), kStart);
    ASSERT_EQ(result.error, "");
    lines = lines_of(changed);
    EXPECT_TRUE(has_line(lines, ";掃引速度 : 1.000 V/s"));
    EXPECT_EQ(lines.back().find(";測定条件ファイル"), std::string::npos);

    std::string text = file_bytes(method);
    text.replace(text.find("\nRate=0.500\n"), 12, "\nRate=fast\n");
    std::ofstream(method, std::ios::binary | std::ios::trunc) << text;
    result = run_simulation(parsed({"--method", method.string(), changed.string()}),
                            folder.path(), kStart);
    EXPECT_NE(result.error.find("[Sweep] Rate=fast"), std::string::npos) << result.error;
}

// The same run through the program's window logic and through the headless
// run: the same bytes.
TEST_F(HeadlessRunTest, WritesWhatTheProgramWritesForTheSameRun)
{
    TempDir program_folder, tool_folder;
    const auto program_file = program_folder.path() / "program.esv";
    const auto tool_file = tool_folder.path() / "tool.esv";
    {
        SimulatedClock clock(kStart);
        SimulatedBoard board(clock, program_folder.path());
        Settings settings("kurvo", program_folder.path());
        testing::FakeWindow ui;
        ui.client = {960, 720};
        MainWindow window(board, settings, clock, ui.ports());
        startup(window);
        run_command(window, Control::IDM_CONTROLCONTINUE);
        testing::tick_until_sweep_ends(window, clock, ui, 70 * 20);
        ui.save_choices.push_back(FileChoice{program_file.string(), "program.esv"});
        run_command(window, Control::IDM_FILESAVEAS);
    }
    SimulateOptions options;
    options.output = tool_file.string();
    const SimulateResult result = run_simulation(options, tool_folder.path(), kStart);
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.cycles, 3);
    EXPECT_GT(result.samples, 200);
    EXPECT_TRUE(result.warnings.empty());

    const std::string bytes = file_bytes(tool_file);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, file_bytes(program_file));
    const std::vector<std::string> lines = lines_of(tool_file);
    for (const char* line : {";  1 サイクル目", ";  3 サイクル目", ";掃引回数 : 3 回",
                             ";掃引速度 : 0.200 V/s", ";アナログドライバ = KURVO Simulated Board 1.0"}) {
        EXPECT_TRUE(has_line(lines, line)) << line;
    }
    // Only the file was written: the program's and the board's settings stay
    // as they were, and no journal is left for the program to offer back.
    EXPECT_FALSE(std::filesystem::exists(tool_folder.path() / "kurvo.INI"));
    EXPECT_FALSE(std::filesystem::exists(tool_folder.path() / "analog.ini"));
    for (const auto& entry : std::filesystem::directory_iterator(tool_folder.path())) {
        EXPECT_NE(entry.path().extension(), ".journal") << entry.path();
    }
}

TEST_F(HeadlessRunTest, OptionsReachTheBoardAndTheFile)
{
    TempDir folder;
    const auto file = folder.path() / "dummy.csv";
    // The board is set up with a 5 kOhm dummy cell.
    const auto ini = folder.path() / "analog.ini";
    std::ofstream(ini) << "[Board]\r\nCell=RC\r\n[Cell]\r\nResistance=5\r\n";
    const std::string setup = file_bytes(ini);
    const SimulateOptions options =
        parsed({"--preset", "RC", "--standby", "0.1", "--begin", "0.1", "--rate", "0.5",
                "--cycles", "1", "--direction", "down", "--interval", "0.1", "--extra",
                file.string()});
    const SimulateResult result = run_simulation(options, folder.path(), kStart);
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.cycles, 1);
    // 0.1 V down to -1 V, up to +1 V, back to 0.1 V at 0.5 V/s: 8 s, 10 samples a second.
    EXPECT_NEAR(result.samples, 80, 2);

    const std::vector<std::string> lines = lines_of(file);
    for (const char* line : {";自然電位 :  .1 ", ";待機電位 : 0.100 V", ";開始電位 : 0.100 V",
                             ";掃引速度 : 0.500 V/s", ";掃引回数 : 1 回", ";掃引方向 : 下降",
                             ";時間分解能 .1 ", "^D:Phase"}) {
        EXPECT_TRUE(has_line(lines, line)) << line;
    }
    // The configured dummy cell at +1 V and 0.5 V/s: 200 uA through the
    // resistor and 125 uA into the capacitor, on the 100 uA/V range.
    double highest = -10.0;
    for (const std::string& line : lines) {
        if (line.empty() || line[0] == ';' || line[0] == '^') continue;
        const std::size_t comma = line.find(',');
        highest = std::max(highest, std::stod(line.substr(comma + 1)));
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 3) << line;
    }
    EXPECT_NEAR(highest, 3.25, 0.03);
    EXPECT_EQ(file_bytes(ini), setup);  // the board's sweep program there is untouched
}

// The samples and cycle lines of a file, without its comment block.
std::vector<std::string> data_lines_of(const std::filesystem::path& path)
{
    std::vector<std::string> lines = lines_of(path);
    std::erase_if(lines, [](const std::string& line) { return line.empty() || line[0] == ';'; });
    return lines;
}

void write_board_file(const std::filesystem::path& folder, const std::string& text)
{
    std::ofstream(folder / "analog.ini", std::ios::binary) << text;
}

// The fastest rate is one converter code per tick of the configured board:
// every rate up to it runs at that rate, a faster or slower one than the
// board can sweep is refused as a bad option, naming what the board can do.
TEST_F(HeadlessRunTest, RatesAreCheckedAgainstTheConfiguredBoard)
{
    const struct {
        const char* board;
        const char* rate;
        const char* says;  // the file's rate line, or what the refusal names
        bool runs;
    } cases[] = {
        {"", "2.44140625", ";掃引速度 : 2.441 V/s", true},
        {"", "2.442", "2.4414 V/s", false},
        {"", "2.5", "2.4414 V/s", false},
        {"", "1e-9", "最も遅い速度は 0.00004 V/s", false},
        // 14 bits at 1 ms: 0.6104 V/s used to wrap around to 0.0000 V/s.
        {"Resolution=14\r\n", "0.61035", ";掃引速度 : 0.610 V/s", true},
        {"Resolution=14\r\n", "0.6104", "0.61035 V/s", false},
        {"Resolution=14\r\n", "2", "0.61035 V/s", false},
        {"Resolution=14\r\nTickMicroseconds=10000\r\n", "0.1", "0.061035 V/s", false},
        // A shorter tick or a coarser converter sweeps faster than the factory board.
        {"TickMicroseconds=500\r\n", "4", ";掃引速度 : 4.000 V/s", true},
        {"Resolution=10\r\nRangeMillivolts=10000\r\n", "19.5", ";掃引速度 : 19.500 V/s", true},
    };
    for (const auto& c : cases) {
        TempDir folder;
        write_board_file(folder.path(), std::string("[Board]\r\n") + c.board);
        const auto file = folder.path() / "run.esv";
        const SimulateOptions options = parsed({"--preset", "RC", "--rate", c.rate, "--cycles",
                                                "1", "--interval", "0.05", file.string()});
        const SimulateResult result = run_simulation(options, folder.path(), kStart);
        const std::string what = std::string(c.board) + " " + c.rate;
        if (c.runs) {
            ASSERT_EQ(result.error, "") << what;
            EXPECT_TRUE(has_line(lines_of(file), c.says)) << what;
            EXPECT_EQ(result.cycles, 1) << what;
        } else {
            EXPECT_TRUE(result.bad_option) << what;
            EXPECT_NE(result.error.find("--rate"), std::string::npos) << what << result.error;
            EXPECT_NE(result.error.find(c.says), std::string::npos) << what << result.error;
            EXPECT_FALSE(std::filesystem::exists(file)) << what;
        }
    }
}

// An endless sweep runs until the store is full and is then ended as an
// operator ends a run: the file holds the whole store, and the result says
// why the run ended.
TEST_F(HeadlessRunTest, AnEndlessSweepEndsWhenTheStoreIsFull)
{
    for (const char* count : {"0", "-1"}) {
        TempDir folder;
        write_board_file(folder.path(), std::string("[Sweep]\r\nCount=") + count + "\r\n");
        const auto file = folder.path() / "endless.esv";
        const SimulateOptions options =
            parsed({"--preset", "RC", "--rate", "1", "--interval", "0.05", file.string()});
        const SimulateResult result = run_simulation(options, folder.path(), kStart);
        ASSERT_EQ(result.error, "") << count;
        EXPECT_FALSE(result.bad_option);
        EXPECT_EQ(result.samples, 8192) << count;
        EXPECT_GT(result.cycles, 50) << count;  // 4 s a cycle, 20 samples a second
        EXPECT_EQ(result.warnings,
                  std::vector<std::string>{
                      "エンドレス掃引を、記録領域がいっぱいになったところ (8192 サンプル) で終えました。"})
            << count;
        const std::vector<std::string> lines = lines_of(file);
        EXPECT_TRUE(has_line(lines, ";掃引回数 : エンドレス")) << count;
        const std::vector<std::string> data = data_lines_of(file);
        EXPECT_EQ(std::count_if(data.begin(), data.end(),
                                [](const std::string& line) { return line[0] != '^'; }) -
                      result.cycles,  // one "n サイクル目" line before each cycle
                  8192)
            << count;
    }
}

// A counted sweep that records more than the store holds goes on to its end
// and is written, and the result says that the store filled.
TEST_F(HeadlessRunTest, ACountedSweepThatFillsTheStoreSaysSo)
{
    TempDir folder;
    const auto file = folder.path() / "long.esv";
    // Two cycles of 200 s, a reading every 50 ms: 8000 readings.
    const SimulateOptions under = parsed({"--preset", "RC", "--rate", "0.02", "--cycles", "2",
                                          "--interval", "0.05", file.string()});
    const SimulateResult fits = run_simulation(under, folder.path(), kStart);
    ASSERT_EQ(fits.error, "");
    EXPECT_LT(fits.samples, 8192);
    EXPECT_TRUE(fits.warnings.empty());

    // Three cycles: 12000 readings.
    const SimulateOptions over = parsed({"--preset", "RC", "--rate", "0.02", "--cycles", "3",
                                         "--interval", "0.05", file.string()});
    const SimulateResult full = run_simulation(over, folder.path(), kStart);
    ASSERT_EQ(full.error, "");
    EXPECT_EQ(full.samples, 8192);
    EXPECT_EQ(full.cycles, 3);
    EXPECT_EQ(full.warnings,
              std::vector<std::string>{"記録領域がいっぱいになりました（8192 サンプル）。\n"
                                       "掃引は続きますが、これ以降の測定値は記録されません。"});
    EXPECT_TRUE(std::filesystem::exists(file));
}

// A preset of another cell than the configured one takes that cell's
// chemistry from its defaults and keeps the instrument's ranges: the same
// file as a board configured with that cell, its default values and those
// ranges.
TEST_F(HeadlessRunTest, APresetKeepsTheConfiguredRanges)
{
    TempDir configured_rc, configured_couple;
    write_board_file(configured_rc.path(),
                     "[Board]\r\nCell=RC\r\n[Cell]\r\nResistance=5\r\nCapacitance=100\r\n"
                     "CurrentRange=50\r\nAcRange=20\r\n");
    write_board_file(configured_couple.path(),
                     "[Board]\r\nCell=reversible\r\n[Cell]\r\nCurrentRange=50\r\nAcRange=20\r\n");
    const auto run = [](const std::filesystem::path& folder) {
        const auto file = folder / "run.esv";
        const SimulateOptions options =
            parsed({"--preset", "reversible", "--cycles", "1", "--extra", file.string()});
        EXPECT_EQ(run_simulation(options, folder, kStart).error, "");
        return file;
    };
    const auto preset_file = run(configured_rc.path());
    const auto couple_file = run(configured_couple.path());
    EXPECT_EQ(file_bytes(preset_file), file_bytes(couple_file));

    // On 50 uA/V the couple's anodic peak of about 110 uA reads about 2.2 V.
    double highest = -10.0;
    for (const std::string& line : data_lines_of(preset_file)) {
        if (line[0] == '^' || line.find(',') == std::string::npos) continue;
        highest = std::max(highest, std::stod(line.substr(line.find(',') + 1)));
    }
    EXPECT_NEAR(highest, 2.2, 0.15);

    const std::string help = simulate_help();
    EXPECT_NE(help.find("電流レンジと交流振幅レンジは"), std::string::npos) << help;
    const std::string man = testing::file_bytes(KURVO_MAN_PAGES "/kurvo-simulate.1.in");
    EXPECT_NE(man.find("current range and the lock-in amplitude range"), std::string::npos);
}

// The noise follows the seed: the same seed gives the same file, apart
// from the date and time of the run in its header; another seed other
// readings.
TEST_F(HeadlessRunTest, TheSameSeedGivesTheSameFile)
{
    TempDir folder;
    write_board_file(folder.path(), "[Board]\r\nNoise=5\r\n");
    const auto run = [&](const std::string& name, const char* seed, std::time_t start) {
        const auto file = folder.path() / name;
        const SimulateOptions options =
            parsed({"--seed", seed, "--cycles", "1", "--interval", "0.05", "--extra", file.string()});
        EXPECT_EQ(run_simulation(options, folder.path(), start).error, "");
        return file;
    };
    const auto first = run("first.esv", "12345", kStart);
    const auto again = run("again.esv", "12345", kStart);
    const auto later = run("later.esv", "12345", kStart + 3600);
    const auto other = run("other.esv", "12346", kStart);
    EXPECT_EQ(file_bytes(first), file_bytes(again));

    std::vector<std::string> first_lines = lines_of(first), later_lines = lines_of(later);
    ASSERT_EQ(first_lines.size(), later_lines.size());
    for (std::size_t i = 0; i < first_lines.size(); ++i) {
        if (first_lines[i].rfind(";測定日時 = ", 0) == 0) {
            EXPECT_NE(first_lines[i], later_lines[i]);
        } else {
            EXPECT_EQ(first_lines[i], later_lines[i]) << i;
        }
    }

    const std::vector<std::string> a = data_lines_of(first), b = data_lines_of(other);
    ASSERT_EQ(a.size(), b.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i] ? 1 : 0;
    EXPECT_GT(differing, a.size() / 2);

    // Seed 0 is the noise a run without a seed draws, and the program's board
    // without one.
    const auto zero = run("zero.esv", "0", kStart);
    SimulateOptions unseeded = parsed({"--cycles", "1", "--interval", "0.05", "--extra", "x.esv"});
    unseeded.output = (folder.path() / "unseeded.esv").string();
    ASSERT_EQ(run_simulation(unseeded, folder.path(), kStart).error, "");
    EXPECT_EQ(file_bytes(zero), file_bytes(folder.path() / "unseeded.esv"));
}

// The output named on the command line is replaced, as asked for, and the
// program's file number in the configuration stays where it was.
TEST_F(HeadlessRunTest, AnOutputThatIsThereIsReplacedAndTheFileNumberStays)
{
    TempDir folder;
    const auto file = folder.path() / "run.esv";
    Settings configured("kurvo", folder.path());
    configured.write_ini_number("SampleNumber", 5);
    const std::string settings_before = file_bytes(configured.file_path());
    std::ofstream(file) << "an earlier run";
    SimulateOptions options = parsed({"--rate", "2", "--cycles", "1", file.string()});

    const SimulateResult result = run_simulation(options, folder.path(), kStart);

    ASSERT_EQ(result.error, "");
    EXPECT_EQ(lines_of(file).front(), ";CV曲線 ｻﾝﾌﾟﾙ#:CV5");
    EXPECT_EQ(file_bytes(configured.file_path()), settings_before);
}

// A run longer than the store holds is written with what the store kept,
// says so among its results, which the command prints on standard error,
// and at the end of the file.
TEST_F(HeadlessRunTest, AFullStoreIsSaidBesideTheFileAndInIt)
{
    TempDir folder;
    const auto file = folder.path() / "long.esv";
    // Three cycles of 200 s, a reading every 50 ms: 12000 readings.
    SimulateOptions options =
        parsed({"--rate", "0.02", "--cycles", "3", "--interval", "0.05", file.string()});

    const SimulateResult result = run_simulation(options, folder.path(), kStart);

    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.samples, 8192);
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0], "記録領域がいっぱいになりました（8192 サンプル）。\n"
                                  "掃引は続きますが、これ以降の測定値は記録されません。");
    const std::vector<std::string> lines = lines_of(file);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind(";記録領域満杯 = ", 0), 0u) << lines.back();
    EXPECT_NE(lines.back().find(" 以降の測定値は記録されていません"), std::string::npos);
}

// Recording at each potential step puts the samples one step apart at any
// rate, as long as the board reads at least once a step: at 2 V/s on the
// factory 1 ms tick every reading is a sample, 2 mV apart, and a 0.5 ms
// tick brings them to 1 mV.
TEST_F(HeadlessRunTest, StepRecordingLaysTheSamplesOneStepApart)
{
    const struct {
        const char* rate;
        int tick_us;
        double spacing_mv;
    } cases[] = {{"0.5", 1000, 1.0}, {"1", 1000, 1.0}, {"2", 500, 1.0}, {"2", 1000, 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " V/s, " << c.tick_us << " us");
        TempDir folder;
        std::ofstream(folder.path() / "analog.ini")
            << "[Board]\nTickMicroseconds=" << c.tick_us << "\n";
        const auto file = folder.path() / "step.esv";
        const SimulateResult result = run_simulation(
            parsed({"--step", "0.001", "--rate", c.rate, "--capacity", "20000", file.string()}),
            folder.path(), kStart);
        ASSERT_EQ(result.error, "");
        const DataFileReadResult read = read_data_file(file);
        ASSERT_TRUE(read.file) << read.error;
        EXPECT_EQ(read.file->comment.step_resolution_v, 0.001);
        const std::vector<SamplePart> parts = sample_parts(*read.file);
        ASSERT_EQ(parts.size(), 3u);
        for (const SamplePart& part : parts) {
            // Each cycle sweeps 4 V: from 0 V to +1 V, to -1 V and back.
            const double spacing_mv = 4000.0 / static_cast<double>(part.end - part.first);
            EXPECT_NEAR(spacing_mv, c.spacing_mv, 0.02 * c.spacing_mv) << part.number;
            double lowest = 10.0;
            double highest = -10.0;
            for (std::size_t i = part.first; i < part.end; ++i) {
                lowest = std::min(lowest, read.file->samples[i].x);
                highest = std::max(highest, read.file->samples[i].x);
            }
            EXPECT_NEAR(lowest, -1.0, 0.02);
            EXPECT_NEAR(highest, 1.0, 0.02);
        }
        EXPECT_TRUE(has_line(lines_of(file), ";電位分解能 .001 "));
    }
}

// The run is reported as failed, and leaves no journal of an unsaved run
// behind for the program to offer back at its next start.
TEST_F(HeadlessRunTest, AFailedSaveIsReported)
{
    TempDir folder;
    const char* set = std::getenv("KURVO_CONFIG_DIR");
    const std::string outer = set != nullptr ? set : "";
    ::setenv("KURVO_CONFIG_DIR", folder.path().c_str(), 1);
    SimulateOptions options = parsed({"--rate", "2", "--cycles", "1",
                                      (folder.path() / "missing" / "run.esv").string()});
    const SimulateResult result = run_simulation(options, folder.path(), kStart);
    const std::filesystem::path journals = journal_directory();
    ::setenv("KURVO_CONFIG_DIR", outer.c_str(), 1);
    EXPECT_NE(result.error.find("保存できませんでした"), std::string::npos) << result.error;
    EXPECT_EQ(journals, folder.path());
    EXPECT_TRUE(abandoned_journals(journals).empty());
}

}  // namespace
}  // namespace kurvo
