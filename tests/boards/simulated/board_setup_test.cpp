/*
 * Tests how the simulated board keeps its setup in analog.ini and how its dialog, its startup and
 * its converter codes follow from that file. Most tests write the file or fill in a dialog, build
 * a board on the same folder and read codes back from it. Building a second board on that folder
 * stands for a restart, since the two share nothing but the folder and the clock. Time moves when
 * a test advances the clock, so readings do not depend on how fast the test runs.
 */
#include "boards/simulated/board_setup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/window_lifecycle.h"
#include "base/profile.h"
#include "boards/simulated/board_setup_dialog.h"
#include "boards/simulated/board_windows.h"
#include "boards/simulated/simulated_board.h"
#include "state/main_window.h"
#include "state/settings.h"
#include "tests/support/fake_window.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

using namespace std::chrono_literals;

// The board's windows as an operator would use them: the setup dialog is
// handed to a script; the about box and the help are recorded.
class ScriptedBoardWindows final : public BoardWindows {
public:
    // Runs inside show_setup and plays the operator. Left empty, the dialog comes back untouched,
    // which counts as closing it without OK.
    std::function<void(BoardSetupDialog&)> on_setup;
    int setups = 0;
    std::vector<std::string> about_texts;
    std::vector<int> help_contexts;

    void show_setup(BoardSetupDialog& dialog, WindowHandle) override
    {
        ++setups;
        if (on_setup) on_setup(dialog);
    }
    void show_about(const std::string& title, const std::string& text, WindowHandle) override
    {
        about_texts.push_back(title + "|" + text);
    }
    void show_help(int context, WindowHandle) override { help_contexts.push_back(context); }
};

// The boards are given the folder and the tests work on analog.ini inside it, so both sides see
// the same settings.
class BoardSetupTest : public ::testing::Test {
protected:
    testing::TempDir folder;
    testing::ManualClock clock;
    std::filesystem::path ini() const { return folder.path() / "analog.ini"; }
    // Replaces the whole file. The temporary stream is closed at the end of the statement, so a
    // board built on the next line reads the complete text.
    void write_ini(const std::string& text) { std::ofstream(ini()) << text; }
    std::string ini_value(const std::string& section, const std::string& key) const
    {
        // The marker "(none)" keeps a missing key apart from one stored with an empty value.
        return get_private_profile_string(section, key, "(none)", 255, ini());
    }
};

TEST_F(BoardSetupTest, SetupSurvivesTheFileAndOutOfRangeValuesReadAsTheFactorySetup)
{
    // The values differ from the factory setup, so a field lost on the way through the file would
    // come back as its default and be noticed.
    BoardSetup setup;
    setup.converter = {14, 10000};
    setup.tick_us = 250;
    setup.noise_codes = 4;
    setup.cell.parameters[0].value = 2.5;
    ASSERT_TRUE(write_board_setup(ini(), setup));
    const BoardSetup back = read_board_setup(ini());
    EXPECT_EQ(back.converter.bits, 14);
    EXPECT_EQ(back.converter.range_mv, 10000);
    EXPECT_EQ(back.tick_us, 250);
    EXPECT_EQ(back.noise_codes, 4);
    EXPECT_EQ(back.cell.key, "reversible");
    EXPECT_EQ(back.cell.parameters[0].value, 2.5);

    // Each entry fails in its own way: sizes that are not offered, a fraction where a whole number
    // is needed, a negative noise, an unknown cell and a text without a number. One bad entry must
    // not stop the others from being read.
    write_ini("[Board]\nResolution=13\nRangeMillivolts=7000\nTickMicroseconds=1.5\n"
              "Noise=-3\nCell=Nothing\n[Cell]\nResistance=-1\nCapacitance=abc\n");
    const BoardSetup fallback = read_board_setup(ini());
    // A default-constructed setup is the factory setup, so the expectations follow when its values
    // change.
    const BoardSetup factory;
    EXPECT_EQ(fallback.converter.bits, factory.converter.bits);
    EXPECT_EQ(fallback.converter.range_mv, factory.converter.range_mv);
    EXPECT_EQ(fallback.tick_us, factory.tick_us);
    EXPECT_EQ(fallback.noise_codes, 0);  // clamped into 0 .. most
    EXPECT_EQ(fallback.cell.key, "reversible");
    EXPECT_EQ(fallback.cell.parameters[0].value, factory.cell.parameters[0].value);
    EXPECT_EQ(fallback.cell.parameters[1].value, factory.cell.parameters[1].value);
}

TEST_F(BoardSetupTest, ABoardFollowsItsSetup)
{
    write_ini("[Board]\nResolution=14\nRangeMillivolts=10000\nTickMicroseconds=500\nNoise=0\n");
    SimulatedBoard board(clock, folder.path());
    // 14 bits give 16384 codes with 0 V in the middle at 8192, and ±10 V is a span of 20000 mV.
    // One volt is then 16384 / 20 = 819.2 codes, which gives 819 in the conversions below.
    EXPECT_EQ(board.GetAnalogueZero(0), 8192);
    EXPECT_EQ(board.GetAnalogueExtent(0), 16384);
    EXPECT_EQ(board.GetAnalogueMaximum(0), 20000);
    EXPECT_EQ(board.GetAnalogueTimeTick(0), 500);
    EXPECT_EQ(board.ConvertAnalogueBinary(0, 1.0f), 8192 + 819);
    // The factory sweep means the same volts on this converter.
    EXPECT_EQ(board.GetAnalogueSweepLow(0), 8192 - 819);
    // Without noise, an idle board reads exactly its standby potential.
    std::set<int> readings;
    // The set keeps each different reading once, so a single stray value among the fifty would
    // show as a second element.
    for (int i = 0; i < 50; ++i) {
        clock.advance(7ms);
        readings.insert(board.GetAnalogue(0));
    }
    EXPECT_EQ(readings, std::set<int>{8192});
}

TEST_F(BoardSetupTest, NoiseStaysWithinTheSetAmplitude)
{
    write_ini("[Board]\nNoise=5\n");
    SimulatedBoard board(clock, folder.path());
    std::set<int> readings;
    for (int i = 0; i < 400; ++i) {
        clock.advance(3ms);
        // 2048 is the zero code of the factory's 12-bit converter, so the set holds pure noise.
        readings.insert(board.GetAnalogue(0) - 2048);
    }
    // The smallest and largest readings must equal the limits, not just stay inside them. There
    // are eleven possible values, and 400 readings leave ample chance to meet both ends.
    EXPECT_EQ(*readings.begin(), -5);
    EXPECT_EQ(*readings.rbegin(), 5);
}

TEST_F(BoardSetupTest, TheSweepProgramSurvivesARestartAndAChangeOfConverter)
{
    {
        // The scope ends the first board before the file is examined and the next board is built.
        SimulatedBoard board(clock, folder.path());
        board.SetAnalogueSweepRest(0, 2100);
        board.SetAnalogueSweepBegin(0, 1990);
        board.SetAnalogueSweepEnd(0, 1980);
        board.SetAnalogueSweepLow(0, 1700);
        board.SetAnalogueSweepHigh(0, 2400);
        board.SetAnalogueSweepRate(0, 2684);
        board.SetAnalogueSweepTimes(0, -1);
        board.SetAnalogueSweepDir(0, -1);
    }
    EXPECT_EQ(ini_value("Sweep", "Low"), "-0.849609375");  // (1700 - 2048) * 10 / 4096 V
    SimulatedBoard again(clock, folder.path());
    // The stored volts have to lead back to the very same codes: -0.849609375 V times 409.6 codes
    // per volt is -348, and 2048 - 348 is 1700.
    EXPECT_EQ(again.GetAnalogueSweepRest(0), 2100);
    EXPECT_EQ(again.GetAnalogueSweepBegin(0), 1990);
    EXPECT_EQ(again.GetAnalogueSweepLow(0), 1700);
    EXPECT_EQ(again.GetAnalogueSweepHigh(0), 2400);
    EXPECT_EQ(again.GetAnalogueSweepRate(0), 2684);
    EXPECT_EQ(again.GetAnalogueSweepTimes(0), -1);
    EXPECT_EQ(again.GetAnalogueSweepDir(0), -1);

    // Four times the codes on a 14-bit converter, the rate code likewise.
    write_private_profile_string("Board", "Resolution", "14", ini());
    SimulatedBoard finer(clock, folder.path());
    EXPECT_EQ(finer.GetAnalogueSweepLow(0), 8192 + (1700 - 2048) * 4);
    EXPECT_EQ(finer.GetAnalogueSweepHigh(0), 8192 + (2400 - 2048) * 4);
    EXPECT_EQ(finer.GetAnalogueSweepRate(0), 2684 * 4);
}

TEST_F(BoardSetupTest, TheEndAndTheQuietTimeAreKeptWithTheSweepProgram)
{
    {
        SimulatedBoard board(clock, folder.path());
        EXPECT_EQ(board.GetAnalogueSweepQuiet(0), 0);
        EXPECT_EQ(board.SetAnalogueSweepQuiet(0, 2500), 0);
        // A negative time and an index other than 0 are refused. The 2500 read back further down
        // shows that neither call disturbed the stored time.
        EXPECT_EQ(board.SetAnalogueSweepQuiet(0, -1), -1);
        EXPECT_EQ(board.SetAnalogueSweepQuiet(1, 100), -1);
        board.SetAnalogueSweepEnd(0, 2253);
    }
    // The call takes thousandths of the unit in the file, so 2500 is stored as 2.5.
    EXPECT_EQ(ini_value("Sweep", "Quiet"), "2.5");
    SimulatedBoard again(clock, folder.path());
    EXPECT_EQ(again.GetAnalogueSweepQuiet(0), 2500);
    EXPECT_EQ(again.GetAnalogueSweepEnd(0), 2253);
    // Unusable values read as no quiet time.
    for (const char* text : {"-3", "soon", ""}) {
        write_private_profile_string("Sweep", "Quiet", text, ini());
        // A fresh board for each text is needed, because the test concerns what a board makes of
        // the file when it starts.
        EXPECT_EQ(SimulatedBoard(clock, folder.path()).GetAnalogueSweepQuiet(0), 0) << text;
    }
}

TEST_F(BoardSetupTest, TheCurrentRangeAppliesAtOnceAndIsKeptWithTheCell)
{
    SimulatedBoard board(clock, folder.path());
    board.use_cell(*find_cell_choice(cell_choices(), "RC"));
    // The standby potential is set to 1 V first, because pausing and starting the sweep then holds
    // the cell at that potential.
    board.SetAnalogueSweepRest(0, board.ConvertAnalogueBinary(0, 1.0f));
    board.PauseAnalogueSweep(0, 1);
    board.StartAnalogueSweep(0);  // held at the standby potential
    clock.advance(std::chrono::seconds(60));  // the capacitor has charged: 100 uA through 10 kOhm
    EXPECT_FLOAT_EQ(*board.GetAnalogueCurrentRange(0), 100.0f);
    // 1 V across 10 kΩ drives 100 µA, which the range of 100 µA/V turns into 1 V on channel 1.
    EXPECT_NEAR(board.ConvertAnalogueFloat(1, board.GetAnalogue(1)), 1.0, 0.01);
    // The same current on a range of 50 µA/V reads as 2 V. The sweep is not restarted, which shows
    // that the new range applies to a running board.
    EXPECT_EQ(board.SetAnalogueCurrentRange(0, 50.0f), 0);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_NEAR(board.ConvertAnalogueFloat(1, board.GetAnalogue(1)), 2.0, 0.01);
    EXPECT_EQ(ini_value("Cell", "CurrentRange"), "50");
    // Beyond what the setup dialog takes: refused, nothing changes.
    EXPECT_EQ(board.SetAnalogueCurrentRange(0, 2.0e6f), -1);
    EXPECT_EQ(board.SetAnalogueCurrentRange(0, 0.0f), -1);
    EXPECT_FLOAT_EQ(*board.GetAnalogueCurrentRange(0), 50.0f);
}

TEST_F(BoardSetupTest, TheDialogRefusesEntriesTheBoardCannotTakeAndStoresTheRest)
{
    // Each row has one bad entry and otherwise valid ones, so the message can be traced to that
    // field. The rows cover values outside the limits, a fraction, empty fields and a text without
    // a number.
    const struct {
        const char* tick;
        const char* noise;
        const char* resistance;
        const char* message;
    } refused[] = {
        {"50", "1", "10", "割り込み周期は 100 から 10000 までの整数 (µs) で入力してください。"},
        {"250.5", "1", "10", "割り込み周期は 100 から 10000 までの整数 (µs) で入力してください。"},
        {"", "1", "10", "割り込み周期は 100 から 10000 までの整数 (µs) で入力してください。"},
        {"250", "21", "10", "ノイズは 0 から 20 までの整数 (目盛り) で入力してください。"},
        {"250", "", "10", "ノイズは 0 から 20 までの整数 (目盛り) で入力してください。"},
        {"250", "ノイズなし", "10", "ノイズは 0 から 20 までの整数 (目盛り) で入力してください。"},
        {"250", "1", "0", "抵抗は 0.1 から 10000 kΩ までの値で入力してください。"},
        {"250", "1", "", "抵抗は 0.1 から 10000 kΩ までの値で入力してください。"},
    };
    for (const auto& c : refused) {
        // A new dialog for each row keeps the message and the entries of one case out of the next.
        BoardSetupDialog dialog(ini(), false, KURVO_DRIVER_CHECK);
        // The cell has to be chosen before its parameters are typed in, because choosing it
        // refills the parameter fields with that cell's own labels and values. The first field is
        // the resistance for this cell only.
        dialog.choose_cell(1);  // the dummy cell
        dialog.form.tick_text = c.tick;
        dialog.form.noise_text = c.noise;
        dialog.form.parameter_texts[0] = c.resistance;
        dialog.ok();
        EXPECT_EQ(dialog.message, c.message) << c.tick << " " << c.noise << " " << c.resistance;
        EXPECT_FALSE(dialog.closed());
        // A refused OK must store nothing at all, not even the fields that were valid.
        EXPECT_FALSE(std::filesystem::exists(ini()));
    }

    BoardSetupDialog dialog(ini(), false, KURVO_DRIVER_CHECK);
    EXPECT_EQ(dialog.form.resolutions, (std::vector<std::string>{"10 ビット", "12 ビット", "14 ビット"}));
    EXPECT_EQ(dialog.form.ranges, (std::vector<std::string>{"±2.5 V", "±5 V", "±10 V"}));
    // The selections are positions in the two lists: 1 and 1 stand for 12 bits and ±5 V.
    EXPECT_EQ(dialog.form.resolution, 1);
    EXPECT_EQ(dialog.form.range, 1);
    EXPECT_EQ(dialog.form.tick_text, "1000");
    // The factory cell is the reversible couple; a plain number has no unit.
    EXPECT_EQ(dialog.form.cell, 0);
    ASSERT_EQ(dialog.form.parameter_labels.size(), 13u);
    EXPECT_EQ(dialog.form.parameter_labels[0], "式量電位 [V]:");
    EXPECT_EQ(dialog.form.parameter_labels[2], "移動係数:");
    EXPECT_EQ(dialog.form.parameter_texts[3], "7.6e-06");
    dialog.choose_cell(1);
    // Labels and texts are replaced together, from the thirteen of the reversible couple to the
    // four of the dummy cell, so that position n in one list belongs to position n in the other.
    EXPECT_EQ(dialog.form.parameter_labels,
              (std::vector<std::string>{"抵抗 [kΩ]:", "容量 [µF]:", "電流レンジ [µA/V]:",
                                        "交流振幅レンジ [µA/V]:"}));
    EXPECT_EQ(dialog.form.parameter_texts, (std::vector<std::string>{"10", "250", "100", "100"}));
    EXPECT_EQ(dialog.form.note, "");
    // Position 2 is 14 bits and position 0 is ±2.5 V, which the file must show as 14 and 2500.
    dialog.form.resolution = 2;
    dialog.form.range = 0;
    dialog.form.tick_text = "２５０";  // full-width, as an input method types it
    // The full-width blank before the digit has to be skipped as an ordinary blank would be.
    dialog.form.noise_text = "\u3000０";
    // Two texts are given for a cell with four parameters. The two that are left out keep their
    // values, as the reopened dialog shows with 100 and 100.
    dialog.form.parameter_texts = {"４．７", "100"};
    dialog.ok();
    EXPECT_EQ(dialog.message, "");
    EXPECT_TRUE(dialog.closed() && dialog.confirmed());
    // A confirmed setup also marks the board as configured; with a device type of 0 the setup
    // would open at the next startup.
    EXPECT_EQ(ini_value("Board", "DeviceType"), "1");
    EXPECT_EQ(ini_value("Board", "Resolution"), "14");
    EXPECT_EQ(ini_value("Board", "RangeMillivolts"), "2500");
    EXPECT_EQ(ini_value("Board", "TickMicroseconds"), "250");
    EXPECT_EQ(ini_value("Board", "Noise"), "0");
    EXPECT_EQ(ini_value("Cell", "Resistance"), "4.7");

    // Passing true stands for a board that is already open, and the dialog then notes that changes
    // take effect from the next start.
    BoardSetupDialog reopened(ini(), true, KURVO_DRIVER_CHECK);
    EXPECT_EQ(reopened.form.resolution, 2);
    EXPECT_EQ(reopened.form.parameter_texts,
              (std::vector<std::string>{"4.7", "100", "100", "100"}));
    EXPECT_EQ(reopened.form.note, "変更は次に起動したときから有効になります。");
    reopened.form.tick_text = "9999";
    reopened.cancel();
    EXPECT_TRUE(reopened.closed());
    EXPECT_FALSE(reopened.confirmed());
    // The typed 9999 would have been a valid period, so it is the cancelling that keeps it out of
    // the file.
    EXPECT_EQ(ini_value("Board", "TickMicroseconds"), "250");
}

TEST_F(BoardSetupTest, AnUnconfiguredBoardOpensItsSetupAtStartupAndAppliesItAtOnce)
{
    // Device type 0 marks the board as not configured yet, which makes the startup below ask for a
    // setup.
    write_ini("[Board]\nDeviceType=0\n");
    SimulatedBoard board(clock, folder.path());
    ScriptedBoardWindows windows;
    // The windows must be attached before startup, since the setup dialog opens during it and the
    // board cannot show one without them.
    board.set_windows(&windows);
    windows.on_setup = [](BoardSetupDialog& dialog) {
        dialog.form.resolution = 2;  // 14 bits
        dialog.ok();
    };
    Settings settings{"kurvo", folder.path()};
    testing::FakeWindow ui;
    MainWindow window{board, settings, clock, ui.ports()};
    startup(window);
    // The dialog opens once and the confirmed setup is applied within the same startup, so there
    // is no second prompt.
    EXPECT_EQ(windows.setups, 1);
    EXPECT_EQ(board.GetAnalogueDeviceType(0), 1);
    EXPECT_EQ(window.state.zero_code, 8192);  // read after the setup was applied
    EXPECT_EQ(window.state.low_code, 8192 - 1638);  // -1 V at 10 V / 16384 per code

    // Once open, a new setup waits for the next start.
    windows.on_setup = [](BoardSetupDialog& dialog) {
        EXPECT_EQ(dialog.form.note, "変更は次に起動したときから有効になります。");
        // Position 0 is 10 bits. The open board must stay on 14 bits, as its zero code of 8192
        // below confirms.
        dialog.form.resolution = 0;
        dialog.ok();
    };
    // 0 means that the dialog was confirmed; closing it without OK returns 1, and having no
    // windows returns -1.
    EXPECT_EQ(board.SetupAnalogue(nullptr), 0);
    EXPECT_EQ(board.GetAnalogueZero(0), 8192);
    shutdown(window);
    SimulatedBoard next_start(clock, folder.path());
    // The board built afterwards reads the stored 10 bits: 1024 codes with the zero at 512.
    EXPECT_EQ(next_start.GetAnalogueZero(0), 512);
}

TEST_F(BoardSetupTest, AboutBoxAndHelpTopicGoToTheBoardsWindows)
{
    SimulatedBoard board(clock, folder.path());
    EXPECT_EQ(board.SetupAnalogue(nullptr), -1);  // no windows to show it in
    EXPECT_EQ(board.AboutAnalogue(nullptr), -1);
    EXPECT_EQ(board.AnalogueWinHelp(nullptr), -1);

    ScriptedBoardWindows windows;
    board.set_windows(&windows);
    // With no script set, the dialog is shown and comes back unconfirmed, so the factory setup
    // still stands when the about text is built.
    EXPECT_EQ(board.SetupAnalogue(nullptr), 1);  // closed without OK
    EXPECT_EQ(board.AboutAnalogue(nullptr), 0);
    EXPECT_EQ(board.AnalogueWinHelp(nullptr), 0);
    // The second line of the text is put together from the current setup. The folder holds no
    // settings file, so the factory values appear: 12 bits, ±5 V, 1000 µs and the reversible cell.
    EXPECT_EQ(windows.about_texts,
              std::vector<std::string>{"AD/DA バージョン情報|KURVO Simulated Board\nバージョン 1.0\n\n"
                                       "12 ビット, ±5 V, 割り込み周期 1000 µs, 可逆系 (フェロシアン化物)"});
    EXPECT_EQ(windows.help_contexts, std::vector<int>{kBoardHelpContext});
}

}  // namespace
}  // namespace kurvo
