// Driver libraries that would take the program down, or that others could
// change: each is tried in a process of its own or refused before any of
// its code runs here, with one message and the simulated board.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/profile.h"
#include "boards/simulated/board_choice.h"
#include "boards/simulated/board_setup_dialog.h"
#include "boards/simulated/simulated_board.h"
#include "driver/driver_choice.h"
#include "driver/library_trial.h"
#include "driver/loaded_driver.h"
#include "tests/support/file_bytes.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace kurvo {
namespace {

namespace fs = std::filesystem;

// A user that owns nothing on the machine.
constexpr uid_t kStranger = 4321;

// The numbers of the processes that ran a stand-in library's load-time code.
std::vector<long> marked_processes(const fs::path& marker)
{
    std::vector<long> pids;
    std::istringstream lines(testing::file_bytes(marker));
    for (long pid; lines >> pid;) pids.push_back(pid);
    return pids;
}

class LibraryTrial : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("KURVO_DRIVER");
        setenv("KURVO_STAND_IN_MARKER", marker().c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("KURVO_DRIVER");
        unsetenv("KURVO_STAND_IN_MARKER");
    }

    fs::path marker() const { return folder.path() / "loaded-in"; }
    fs::path copy_of(const fs::path& library, const std::string& name) const
    {
        const fs::path copy = folder.path() / name;
        fs::copy_file(library, copy, fs::copy_options::overwrite_existing);
        return copy;
    }
    // The first bytes of the example library, as an interrupted copy leaves it.
    fs::path cut_short_library() const
    {
        const fs::path cut = folder.path() / "libcut.so";
        std::ofstream(cut, std::ios::binary) << testing::file_bytes(KURVO_EXAMPLE_DRIVER).substr(0, 10000);
        return cut;
    }
    DriverChoice start_with(const fs::path& library)
    {
        setenv("KURVO_DRIVER", library.c_str(), 1);
        DriverChoice choice = open_board_driver(clock, folder.path(), KURVO_DRIVER_CHECK);
        unsetenv("KURVO_DRIVER");
        return choice;
    }

    testing::TempDir folder;
    testing::ManualClock clock;
};

// The one message, naming the library and what happened, and the
// simulated board.
void expect_refused(const DriverChoice& choice, const fs::path& library, const std::string& said)
{
    EXPECT_NE(dynamic_cast<SimulatedBoard*>(choice.driver.get()), nullptr) << library;
    EXPECT_EQ(choice.problem.rfind("アナログドライバ " + library.string() + " ", 0), 0u)
        << choice.problem;
    EXPECT_NE(choice.problem.find(said), std::string::npos) << choice.problem;
    const std::string tail = "\n模擬ボードで動作します。";
    EXPECT_EQ(choice.problem.substr(choice.problem.size() - tail.size()), tail);
}

// Killed by a signal (the release build) or ended by the sanitizer's report
// of it (the test build): either way the child, not this process.
const char* const kChildDied = "を別のプロセスで試しに読み込んだところ、そのプロセスが";

TEST_F(LibraryTrial, LibrariesThatCrashWhileLoadingTakeOnlyTheTrialWithThem)
{
    const fs::path cut = cut_short_library();
    for (const fs::path& library : {cut, fs::path(KURVO_DRIVER_ABORTING)}) {
        SCOPED_TRACE(library);
        expect_refused(start_with(library), library, kChildDied);
    }
    // The aborting library's load-time code ran once, in the trial.
    const std::vector<long> loaded_in = marked_processes(marker());
    ASSERT_EQ(loaded_in.size(), 1u);
    EXPECT_NE(loaded_in[0], ::getpid());

    // Stored by the setup dialog of an earlier version, it does the same.
    ASSERT_TRUE(write_private_profile_string("Driver", "Library", cut.string(),
                                             folder.path() / "analog.ini"));
    expect_refused(open_board_driver(clock, folder.path(), KURVO_DRIVER_CHECK), cut, kChildDied);
}

TEST_F(LibraryTrial, ARefusedLibrarysLoadTimeCodeNeverRunsInTheProgram)
{
    expect_refused(start_with(KURVO_DRIVER_WITHOUT_HELP), KURVO_DRIVER_WITHOUT_HELP,
                   "には次の関数がありません: AnalogueWinHelp。");
    const std::vector<long> loaded_in = marked_processes(marker());
    ASSERT_EQ(loaded_in.size(), 1u) << "the trial ran it";
    EXPECT_NE(loaded_in[0], ::getpid());
}

TEST_F(LibraryTrial, AHangingLibraryIsKilledWhenTheBoundHasPassed)
{
    const std::string why = try_driver_library(KURVO_DRIVER_CHECK, KURVO_DRIVER_HANGING,
                                               std::chrono::milliseconds(1000));
    EXPECT_EQ(why, "アナログドライバ " + std::string(KURVO_DRIVER_HANGING) +
                       " を別のプロセスで試しに読み込みましたが、1 秒たっても終わらないため打ち切りました。");
    const std::vector<long> loaded_in = marked_processes(marker());
    ASSERT_EQ(loaded_in.size(), 1u);
    EXPECT_NE(loaded_in[0], ::getpid());
    EXPECT_NE(::kill(static_cast<pid_t>(loaded_in[0]), 0), 0) << "the trial still runs";
}

TEST_F(LibraryTrial, WithoutItsCheckProgramNoLibraryIsLoaded)
{
    const fs::path nowhere = folder.path() / "no-such-check";
    EXPECT_EQ(driver_library_problem(KURVO_EXAMPLE_DRIVER, nowhere),
              "アナログドライバ " + std::string(KURVO_EXAMPLE_DRIVER) +
                  " を確かめられません。確認用のプログラム " + nowhere.string() +
                  " を起動できません（No such file or directory）。");
}

TEST_F(LibraryTrial, ALibraryOthersMayChangeIsRefusedBeforeItIsTried)
{
    const fs::path group_writable = copy_of(KURVO_DRIVER_WITHOUT_HELP, "libgroup.so");
    fs::permissions(group_writable, fs::perms::group_write, fs::perm_options::add);
    expect_refused(start_with(group_writable), group_writable,
                   " はグループまたは他の利用者が書き換えられます。"
                   "他の利用者が書き換えられるライブラリは読み込みません。");

    const fs::path shared = folder.path() / "shared";
    fs::create_directory(shared);
    const fs::path in_shared = shared / "libboard.so";
    fs::copy_file(KURVO_DRIVER_WITHOUT_HELP, in_shared);
    fs::permissions(shared, fs::perms::others_write, fs::perm_options::add);
    expect_refused(start_with(in_shared), in_shared,
                   " のフォルダ " + shared.string() + " はグループまたは他の利用者が書き換えられます。");

    // A link in such a folder could be pointed elsewhere by anyone.
    const fs::path link = shared / "libnamed.so";
    fs::create_symlink(KURVO_EXAMPLE_DRIVER, link);
    expect_refused(start_with(link), link, " のフォルダ " + shared.string() + " は");
    EXPECT_TRUE(marked_processes(marker()).empty()) << "a refused library was tried";
}

// Ownership matters only where the operator is not root, so it is tried as
// an ordinary user too.
TEST_F(LibraryTrial, ALibraryOwnedByAnotherUserIsRefusedForAnOrdinaryUser)
{
    if (::geteuid() != 0) GTEST_SKIP() << "files of another owner can be made only as root";
    const uid_t user = testing::unprivileged_uid();
    const gid_t group = testing::unprivileged_gid();
    // The user's own folder, and a folder of a stranger's.
    const fs::path own = folder.path() / "own";
    const fs::path strangers = folder.path() / "strangers";
    const auto library = [&](const fs::path& path, uid_t owner) {
        fs::create_directories(path.parent_path());
        fs::copy_file(KURVO_EXAMPLE_DRIVER, path);
        EXPECT_EQ(::chown(path.c_str(), owner, group), 0);
        return path;
    };
    const fs::path users = library(own / "libusers.so", user);
    const fs::path strangers_own = library(own / "libstranger.so", kStranger);
    const fs::path in_strangers_folder = library(strangers / "libusers.so", user);
    ASSERT_EQ(::chown(own.c_str(), user, group), 0);
    ASSERT_EQ(::chown(strangers.c_str(), kStranger, group), 0);

    const std::string seen = testing::run_unprivileged([&] {
        std::string result;
        for (const fs::path& l : {fs::path(KURVO_EXAMPLE_DRIVER), users, strangers_own,
                                  in_strangers_folder})
            result += driver_library_problem(l, KURVO_DRIVER_CHECK) + "\n";
        return result;
    });
    const std::string stranger = "は他の利用者（uid " + std::to_string(kStranger) + "）の所有です。" +
                                 "他の利用者が書き換えられるライブラリは読み込みません。";
    // Root's library and the user's own load; the stranger's are refused.
    EXPECT_EQ(seen, "\n\nアナログドライバ " + strangers_own.string() + " " + stranger + "\n" +
                        "アナログドライバ " + in_strangers_folder.string() + " のフォルダ " +
                        strangers.string() + " " + stranger + "\n");

    // Root, too, takes no library of another user.
    EXPECT_EQ(driver_library_problem(users, KURVO_DRIVER_CHECK),
              "アナログドライバ " + users.string() + " は他の利用者（uid " + std::to_string(user) +
                  "）の所有です。他の利用者が書き換えられるライブラリは読み込みません。");
}

TEST_F(LibraryTrial, TheSetupDialogsCheckTriesTheLibraryInAProcessOfItsOwn)
{
    const fs::path cut = cut_short_library();
    for (const fs::path& library : {cut, fs::path(KURVO_DRIVER_ABORTING)}) {
        SCOPED_TRACE(library);
        BoardSetupDialog dialog(folder.path() / "analog.ini", true, KURVO_DRIVER_CHECK);
        dialog.form.library_text = library.string();
        dialog.ok();
        EXPECT_FALSE(dialog.closed());
        EXPECT_EQ(dialog.message.rfind("アナログドライバ " + library.string() + " " + kChildDied, 0),
                  0u)
            << dialog.message;
        EXPECT_FALSE(fs::exists(folder.path() / "analog.ini")) << "nothing of it is stored";
    }
    // A library it accepts is not loaded here either: the next start does.
    BoardSetupDialog dialog(folder.path() / "analog.ini", true, KURVO_DRIVER_CHECK);
    dialog.form.library_text = KURVO_EXAMPLE_DRIVER;
    dialog.ok();
    EXPECT_TRUE(dialog.confirmed()) << dialog.message;
}

}  // namespace
}  // namespace kurvo
