// The driver library field of the simulated board's setup dialog: a library
// is checked by loading it when the dialog is confirmed, stored in the
// board's INI file and loaded at the next start.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "base/profile.h"
#include "boards/simulated/board_choice.h"
#include "boards/simulated/board_setup_dialog.h"
#include "boards/simulated/simulated_board.h"
#include "driver/driver_choice.h"
#include "driver/loaded_driver.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

namespace fs = std::filesystem;

// Puts the dialog and the next start on one folder, so what ok() stores in analog.ini is what
// open_board_driver() reads there. KURVO_DRIVER is cleared before and after each test because it
// overrides the stored library, and a value left by one test would reach the next through the
// process environment.
class DriverLibraryField : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("KURVO_DRIVER"); }
    void TearDown() override { unsetenv("KURVO_DRIVER"); }

    testing::TempDir folder;
    testing::ManualClock clock;
    fs::path ini() const { return folder.path() / "analog.ini"; }
    // The default "(none)" keeps a missing entry apart from one stored empty, which is how the
    // built-in board is chosen.
    std::string stored() const
    {
        return get_private_profile_string("Driver", "Library", "(none)", 4096, ini());
    }
    // Confirms the dialog with the library typed in and everything else as
    // it opened.
    BoardSetupDialog confirmed_with(const std::string& library)
    {
        // Here true stands for a board that is already open; the notes depend on it, as the last
        // test shows.
        BoardSetupDialog dialog(ini(), true, KURVO_DRIVER_CHECK);
        dialog.form.library_text = library;
        dialog.ok();
        return dialog;
    }
};

TEST_F(DriverLibraryField, ALibraryThatCannotBeLoadedIsRefusedWithTheLoadersReason)
{
    const fs::path text_file = folder.path() / "libtext.so";
    std::ofstream(text_file) << "not a library\n";
    // The second member is a fragment to search for, since a message may go on with the loader's
    // own reason, as after the opening bracket in the second case.
    const struct {
        std::string library;
        std::string said;
    } refused[] = {
        {(folder.path() / "libnothing.so").string(),
         "アナログドライバ " + (folder.path() / "libnothing.so").string() + " が見つかりません。"},
        {text_file.string(), "アナログドライバ " + text_file.string() + " を読み込めません（"},
        {KURVO_DRIVER_WITHOUT_HELP, "には次の関数がありません: AnalogueWinHelp。"},
        {KURVO_DRIVER_VERSION_2, "のインターフェース版 2 には対応していません"},
        {std::string(KURVO_EXAMPLE_DRIVER) + "\nDeviceType=0",
         "ドライバのライブラリのパスに改行は使えません。"},
    };
    for (const auto& c : refused) {
        BoardSetupDialog dialog = confirmed_with(c.library);
        EXPECT_NE(dialog.message.find(c.said), std::string::npos) << dialog.message;
        // The path with a line break gets no such advice. Written as typed, it would put
        // DeviceType=0 on a line of its own in the INI file, where it reads as a separate entry.
        if (c.library.find('\n') == std::string::npos) {
            EXPECT_NE(dialog.message.find(
                          "\n別のライブラリを選ぶか、欄を空にして模擬ボードを使ってください。"),
                      std::string::npos)
                << dialog.message;
        }
        EXPECT_FALSE(dialog.closed()) << c.library;
        EXPECT_EQ(dialog.form.library_text, c.library);  // left for the operator to mend
        EXPECT_FALSE(fs::exists(ini())) << "nothing of a refused setup is stored";
    }
}

TEST_F(DriverLibraryField, AUsableLibraryIsStoredAsAFullPathAndLoadedAtTheNextStart)
{
    BoardSetupDialog dialog = confirmed_with(KURVO_EXAMPLE_DRIVER);
    EXPECT_EQ(dialog.message, "");
    EXPECT_TRUE(dialog.confirmed());
    EXPECT_EQ(stored(), KURVO_EXAMPLE_DRIVER);
    // Confirming writes other entries of the dialog as well, here the resolution it opened with.
    EXPECT_EQ(get_private_profile_string("Board", "Resolution", "", 255, ini()), "12");
    const DriverChoice next_start = open_board_driver(clock, folder.path(), KURVO_DRIVER_CHECK);
    EXPECT_EQ(next_start.problem, "");
    // The driver's type tells which way the choice went: LoadedDriver for a library,
    // SimulatedBoard for the built-in board.
    EXPECT_NE(dynamic_cast<LoadedDriver*>(next_start.driver.get()), nullptr);

    BoardSetupDialog reopened(ini(), true, KURVO_DRIVER_CHECK);
    EXPECT_EQ(reopened.form.library_text, KURVO_EXAMPLE_DRIVER);
    EXPECT_EQ(reopened.library_folder(), fs::path(KURVO_EXAMPLE_DRIVER).parent_path().string());

    // A name typed relative to the working folder, with stray blanks, is
    // kept as the file it named: the next start may be elsewhere.
    const fs::path copy = folder.path() / "libboard.so";
    fs::copy_file(KURVO_EXAMPLE_DRIVER, copy);
    const fs::path working = fs::current_path();
    // The working folder belongs to the whole process, so it is changed just around the
    // confirmation, in which the name is resolved, and then put back. "  libboard.so " loses its
    // blanks and is stored as the path of copy.
    fs::current_path(folder.path());
    BoardSetupDialog relative = confirmed_with("  libboard.so ");
    fs::current_path(working);
    EXPECT_EQ(relative.message, "");
    EXPECT_EQ(stored(), copy.string());

    // Emptied, the field brings back the built-in board.
    BoardSetupDialog emptied = confirmed_with(" ");
    EXPECT_TRUE(emptied.confirmed());
    // Empty and not "(none)": the entry stays in the file and its earlier path is overwritten.
    EXPECT_EQ(stored(), "");
    EXPECT_EQ(emptied.library_folder(), "");
    const DriverChoice built_in = open_board_driver(clock, folder.path(), KURVO_DRIVER_CHECK);
    EXPECT_EQ(built_in.problem, "");
    EXPECT_NE(dynamic_cast<SimulatedBoard*>(built_in.driver.get()), nullptr);
}

TEST_F(DriverLibraryField, ALibraryGoneByTheNextStartGivesTheMessageAndTheBuiltInBoard)
{
    const fs::path copy = folder.path() / "libboard.so";
    fs::copy_file(KURVO_EXAMPLE_DRIVER, copy);
    // The library has to exist up to here, because ok() refuses a missing one; it is removed once
    // its path is stored.
    ASSERT_TRUE(confirmed_with(copy.string()).confirmed());
    fs::remove(copy);

    const DriverChoice next_start = open_board_driver(clock, folder.path(), KURVO_DRIVER_CHECK);
    EXPECT_NE(dynamic_cast<SimulatedBoard*>(next_start.driver.get()), nullptr);
    EXPECT_EQ(next_start.problem,
              "アナログドライバ " + copy.string() + " が見つかりません。\n模擬ボードで動作します。");
}

TEST_F(DriverLibraryField, TheFileDialogsPickFillsTheFieldAndACancelKeepsIt)
{
    BoardSetupDialog dialog(ini(), false, KURVO_DRIVER_CHECK);
    EXPECT_EQ(dialog.form.library_text, "");
    EXPECT_EQ(dialog.library_folder(), "");
    // The path need not exist: a library is checked in ok(), which this test does not call.
    dialog.choose_library("/opt/boards/libadda.so");
    EXPECT_EQ(dialog.form.library_text, "/opt/boards/libadda.so");
    EXPECT_EQ(dialog.library_folder(), "/opt/boards");
    // An empty path is how a cancelled file dialog arrives.
    dialog.choose_library("");
    EXPECT_EQ(dialog.form.library_text, "/opt/boards/libadda.so");
}

TEST_F(DriverLibraryField, TheNoteSaysWhenTheChoiceTakesEffectAndWhatOverridesIt)
{
    // Before the board is open other entries apply at once, the library not.
    EXPECT_EQ(BoardSetupDialog(ini(), false, KURVO_DRIVER_CHECK).form.library_note,
              "空欄のときは内蔵の模擬ボードで動作します。ライブラリの変更は次に起動したときから有効になります。");
    // With the board open, the general note carries the sentence about the next start, so the
    // library's note leaves it out.
    BoardSetupDialog open(ini(), true, KURVO_DRIVER_CHECK);
    EXPECT_EQ(open.form.library_note, "空欄のときは内蔵の模擬ボードで動作します。");
    EXPECT_EQ(open.form.note, "変更は次に起動したときから有効になります。");

    // This library is just quoted in the note; nothing in the test loads it.
    setenv("KURVO_DRIVER", "/opt/boards/libtrial.so", 1);
    EXPECT_EQ(BoardSetupDialog(ini(), true, KURVO_DRIVER_CHECK).form.library_note,
              "空欄のときは内蔵の模擬ボードで動作します。\n環境変数 KURVO_DRIVER が設定されているため、"
              "起動時にはこの欄に関わらず /opt/boards/libtrial.so が読み込まれます。");
    // The field still shows, and stores, the board's own choice.
    BoardSetupDialog dialog = confirmed_with("");
    EXPECT_TRUE(dialog.confirmed());
    EXPECT_EQ(stored(), "");
}

}  // namespace
}  // namespace kurvo
