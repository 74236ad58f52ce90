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
#include "app/window_lifecycle.h"
#include "base/cp932.h"
#include "base/simulated_clock.h"
#include "boards/simulated/simulated_board.h"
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
    EXPECT_EQ(o.output, "run.esv");

    const SimulateOptions plain = parsed({"out.csv"});
    EXPECT_FALSE(plain.preset || plain.rate_v_per_s || plain.cycles || plain.extra_channels);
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
        {{"--rate", "2.5", "a.esv"}, "2.441"},
        {{"--rate", "0.1V", "a.esv"}, "0.1V"},
        {{"--high", "7", "a.esv"}, "-5〜+5 V"},
        {{"--low=nan", "a.esv"}, "--low"},
        {{"--cycles", "0", "a.esv"}, "--cycles"},
        {{"--cycles", "1.5", "a.esv"}, "--cycles"},
        {{"--cycles", "40000", "a.esv"}, "--cycles"},
        {{"--direction", "sideways", "a.esv"}, "sideways"},
        {{"--preset", "copper", "a.esv"}, "reversible"},
        {{"--interval", "-1", "a.esv"}, "--interval"},
        {{"--change", "0.01", "a.esv"}, "--change"},
        {{"--change", "0.01,0", "a.esv"}, "--change"},
        {{"--interval", "1", "--change", "0.01,0.01", "a.esv"}, "同時"},
    };
    for (const auto& c : cases) {
        SimulateOptions options;
        const std::string error = parse_simulate_options(c.args, options);
        EXPECT_NE(error.find(c.mentions), std::string::npos)
            << (c.args.empty() ? "(none)" : c.args.front()) << ": " << error;
    }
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
