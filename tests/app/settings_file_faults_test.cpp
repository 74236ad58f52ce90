// Settings files in a state no one meant: a folder in the file's place,
// binary garbage, ten megabytes, text that is not UTF-8, a folder the user
// may not write. Start-up and shutdown must carry on without a crash or a
// message, the keys must be stored where they can be, and every line that
// was in the file must still be there afterwards.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/window_lifecycle.h"
#include "base/profile.h"
#include "boards/simulated/simulated_board.h"
#include "dialogs/comment.h"
#include "state/main_window.h"
#include "state/settings.h"
#include "tests/support/fake_driver.h"
#include "tests/support/fake_window.h"
#include "tests/support/file_bytes.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace kurvo {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// A line that holds one of the keys the program writes: its settings at
// shutdown, the names of the annotation dialog.
bool holds_a_key(const std::string& line)
{
    static const char* const keys[] = {
        "SampleNumber", "nInputChannel0", "nInputChannel1", "nInputChannel2", "nInputChannel3",
        "nOutputChannel0", "TriggerEvent", "TimeInterval", "xDelta", "yDelta", "WithExtChannel",
        "CPU", "InName0", "OutName0"};
    for (const char* key : keys)
        if (line.rfind(std::string(key) + "=", 0) == 0) return true;
    return false;
}

// True when every line of before that is not a key of the program appears
// in after, in the same order.
bool keeps_every_other_line(const std::vector<std::string>& before,
                            const std::vector<std::string>& after)
{
    std::vector<std::string> kept;
    for (const std::string& line : before)
        if (!holds_a_key(line)) kept.push_back(line);
    std::size_t at = 0;
    for (const std::string& line : after)
        if (at < kept.size() && line == kept[at]) ++at;
    return at == kept.size();
}

std::string ten_megabytes()
{
    std::string text = "[kurvo]\r\nSampleNumber=12\r\n";
    const std::string filler = "; a remark a careless script appended, again and again ......\r\n";
    while (text.size() < 10 * 1024 * 1024) text += filler;
    return text;
}

struct BrokenFile {
    const char* name;
    std::function<void(const fs::path&)> make;
    int16_t sample_number;  // as start-up reads it
};

void PrintTo(const BrokenFile& c, std::ostream* os) { *os << c.name; }

void copy_fixture(const char* fixture, const fs::path& to)
{
    fs::copy_file(fs::path(KURVO_FIXTURES) / fixture, to);
}

class BrokenSettingsFile : public ::testing::TestWithParam<BrokenFile> {
protected:
    testing::TempDir dir;
    Settings settings{"kurvo", dir.path()};
    testing::FakeDriver driver;
    testing::FakeWindow ui;
    testing::ManualClock clock;
};

TEST_P(BrokenSettingsFile, StartsClosesAndKeepsWhatWasThere)
{
    const BrokenFile& c = GetParam();
    const fs::path file = settings.file_path();
    c.make(file);
    const bool folder = fs::is_directory(file);
    const std::string before = folder ? "" : testing::file_bytes(file);

    MainWindow window{driver, settings, clock, ui.ports()};
    startup(window);
    EXPECT_EQ(window.state.SampleNumber, c.sample_number);
    window.state.SampleNumber = 21;
    window.state.TimeInterval = 0.25f;
    shutdown(window);
    EXPECT_TRUE(ui.messages.empty());

    if (folder) {
        EXPECT_TRUE(fs::is_directory(file));
        EXPECT_TRUE(fs::is_empty(file));
        return;
    }
    EXPECT_TRUE(keeps_every_other_line(lines_of(before), lines_of(testing::file_bytes(file))));
    MainWindow again{driver, settings, clock, ui.ports()};
    startup(again);
    EXPECT_EQ(again.state.SampleNumber, 21);
    EXPECT_FLOAT_EQ(again.state.TimeInterval, 0.25f);
}

const BrokenFile kBrokenFiles[] = {
    {"AFolder", [](const fs::path& f) { fs::create_directories(f); }, 0},
    {"BinaryGarbage", [](const fs::path& f) { copy_fixture("settings_binary_garbage.ini", f); }, 0},
    {"TenMegabytes",
     [](const fs::path& f) { std::ofstream(f, std::ios::binary) << ten_megabytes(); }, 12},
    {"InCodePage932",
     [](const fs::path& f) { copy_fixture("settings_in_code_page_932.ini", f); }, 12},
};

INSTANTIATE_TEST_SUITE_P(Settings, BrokenSettingsFile, ::testing::ValuesIn(kBrokenFiles),
                         [](const auto& test) { return std::string(test.param.name); });

// The same files as the simulated board's own INI file, which the board
// reads its setup and sweep from and the annotation dialog keeps the
// computer and instrument names in.
class BrokenDriverIni : public BrokenSettingsFile {};

TEST_P(BrokenDriverIni, BoardAndAnnotationCarryOnAndKeepWhatWasThere)
{
    const BrokenFile& c = GetParam();
    const fs::path file = dir.path() / "analog.ini";
    c.make(file);
    const bool folder = fs::is_directory(file);
    const std::string before = folder ? "" : testing::file_bytes(file);

    SimulatedBoard board{clock, dir.path()};
    MainWindow window{board, settings, clock, ui.ports()};
    startup(window);
    EXPECT_GT(board.GetAnalogueExtent(0), 0);
    ui.on_comment_dialog = [&](CommentDlg& dialog) {
        dialog.form.TextCPU = "Lab PC 3";
        dialog.ok(window);
    };
    run_command(window, Control::IDM_SETUPCOMMENT);
    shutdown(window);
    EXPECT_LE(ui.messages.size(), 1u);

    if (folder) {
        EXPECT_TRUE(fs::is_directory(file));
        EXPECT_TRUE(fs::is_empty(file));
        return;
    }
    EXPECT_TRUE(keeps_every_other_line(lines_of(before), lines_of(testing::file_bytes(file))));
    EXPECT_EQ(get_private_profile_string("System", "CPU", "", 255, file), "Lab PC 3");
}

INSTANTIATE_TEST_SUITE_P(Driver, BrokenDriverIni, ::testing::ValuesIn(kBrokenFiles),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(UnwritableSettingsFolder, UnprivilegedUserLosesTheValuesQuietlyAndTheFileStays)
{
    testing::TempDir dir;
    const fs::path folder = dir.path() / "config";
    fs::create_directory(folder);
    std::ofstream(folder / "kurvo.INI") << "[kurvo]\nSampleNumber=4\n; kept\n";
    (void)::chown(folder.c_str(), testing::unprivileged_uid(), testing::unprivileged_gid());
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec |
                                fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    const std::string before = testing::file_bytes(folder / "kurvo.INI");

    const std::string outcome = testing::run_unprivileged([&] {
        Settings settings{"kurvo", folder};
        testing::FakeDriver driver;
        testing::FakeWindow ui;
        testing::ManualClock clock;
        MainWindow window{driver, settings, clock, ui.ports()};
        startup(window);
        const std::string read = std::to_string(window.state.SampleNumber);
        window.state.SampleNumber = 5;
        shutdown(window);
        return read + " " + std::to_string(ui.messages.size()) + " " +
               std::to_string(driver.count("CloseAnalogue(0)"));
    });

    EXPECT_EQ(outcome, "4 0 1");  // read, no message, the driver closed
    EXPECT_EQ(testing::file_bytes(folder / "kurvo.INI"), before);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"kurvo.INI"});
}

}  // namespace
}  // namespace kurvo
