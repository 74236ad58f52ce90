// The run journal where it cannot be kept: its folder is a file, the user
// may not write it, or its medium fills up in the middle of a run. The run
// must go on and be saved as if nothing had happened, and the operator is
// told once, beside the run's own two messages, that a crash would lose it.

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/window_lifecycle.h"
#include "app/write_data_file.h"
#include "boards/simulated/simulated_board.h"
#include "state/main_window.h"
#include "state/settings.h"
#include "tests/support/fake_window.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"
#include "tests/support/timer_ticks.h"
#include "tests/support/unprivileged.h"

namespace kurvo {
namespace {

namespace fs = std::filesystem;

class JournalFaults : public ::testing::Test {
protected:
    JournalFaults()
    {
        std::setlocale(LC_TIME, "C");
        ui.client = {960, 720};
        board.SetAnalogueSweepTimes(0, 2);
    }

    void start(const fs::path& journal_folder)
    {
        window.journal_folder = journal_folder;
        startup(window);
        run_command(window, Control::ContinueButton);
    }

    void run_to_end() { testing::tick_until_sweep_ends(window, clock, ui, 60 * 20); }

    // The run ended by itself, with its own two messages and what it was
    // told of the journal, and saves.
    std::string outcome()
    {
        std::string seen = window.state.sweep_running == 0 ? "ended" : "still running";
        seen += " " + std::to_string(ui.messages.size()) + " messages";
        for (const auto& m : ui.messages) {
            if (m.text.find("未保存の測定") == std::string::npos) continue;
            const bool warned = m.icon == Icon::Exclamation && m.buttons == Buttons::Ok &&
                                m.text.find("異常終了すると復元できません。早めに保存してくださ"
                                            "い。") != std::string::npos;
            seen += warned ? (m.text.find("作成できません") != std::string::npos ? " (not created)"
                                                                          : " (not written)")
                           : " (said unclearly)";
        }
        seen += window.state.sample_count > 100 ? " recorded" : " too few samples";
        const bool saved = write_data_file(window, (folder.path() / "CV1.esv").string());
        return seen + (saved ? " saved" : " not saved");
    }

    testing::TempDir folder;
    testing::ManualClock clock;
    SimulatedBoard board{clock, folder.path()};
    Settings settings{"kurvo", folder.path()};
    testing::FakeWindow ui;
    MainWindow window{board, settings, clock, ui.ports()};
};

const std::string kNotCreated = "ended 3 messages (not created) recorded saved";
const std::string kNotWritten = "ended 3 messages (not written) recorded saved";

TEST_F(JournalFaults, FolderThatIsAFile)
{
    std::ofstream(folder.path() / "state") << "x";
    start(folder.path() / "state");
    run_to_end();
    EXPECT_EQ(outcome(), kNotCreated);
    EXPECT_FALSE(window.journal.is_open());
    // Told once a run: the next run is told again.
    run_command(window, Control::ContinueButton);
    run_to_end();
    EXPECT_EQ(ui.messages.size(), 6u);
}

TEST_F(JournalFaults, FolderTheUnprivilegedUserMayNotWrite)
{
    const fs::path state = folder.path() / "state";
    fs::create_directory(state);
    fs::permissions(folder.path(), fs::perms::all);  // the board and the data file
    (void)::chown(state.c_str(), testing::unprivileged_uid(), testing::unprivileged_gid());
    fs::permissions(state, fs::perms::owner_read | fs::perms::owner_exec |
                               fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    const std::string result = testing::run_unprivileged([&] {
        start(state);
        run_to_end();
        return outcome() + (window.journal.is_open() ? " journalled" : "");
    });
    EXPECT_EQ(result, kNotCreated);
    EXPECT_TRUE(fs::is_empty(state));
}

TEST_F(JournalFaults, MediumThatFillsUpDuringTheRun)
{
    const fs::path state = folder.path() / "state";
    fs::create_directory(state);
    if (::mount("tmpfs", state.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
        GTEST_SKIP() << "no permission to mount a small file system";
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{state};

    start(state);
    ASSERT_TRUE(window.journal.is_open());
    {
        std::ofstream filler(state / "filler", std::ios::binary);
        const std::string block(1024, 'f');
        while (filler.write(block.data(), block.size())) filler.flush();
    }
    run_to_end();
    EXPECT_EQ(outcome(), kNotWritten);
}

}  // namespace
}  // namespace kurvo
