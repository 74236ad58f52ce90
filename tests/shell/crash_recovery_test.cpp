// The real program, killed in the middle of a run and started again: the
// operator answers the recovery question, saves, and gets the run back.
// It runs on a virtual display and is driven with key presses, as an
// operator would drive it.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/run_journal.h"
#include "app/window_lifecycle.h"
#include "app/write_data_file.h"
#include "boards/simulated/simulated_board.h"
#include "formats/journal_file.h"
#include "state/main_window.h"
#include "state/settings.h"
#include "tests/support/fake_window.h"
#include "tests/support/file_bytes.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

using namespace std::chrono_literals;

std::string output_of(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[256];
        while (fgets(chunk, sizeof chunk, pipe)) out += chunk;
        pclose(pipe);
    }
    return out;
}

template <typename Done>
bool wait_for(Done done, std::chrono::milliseconds limit)
{
    for (auto waited = 0ms; waited < limit; waited += 100ms) {
        if (done()) return true;
        std::this_thread::sleep_for(100ms);
    }
    return done();
}

pid_t start(const std::vector<std::string>& argv)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        freopen("/dev/null", "w", stdout);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid, int signal_number)
{
    if (pid <= 0) return;
    kill(pid, signal_number);
    int status = 0;
    waitpid(pid, &status, 0);
}

// An X server of our own for the length of the test. The server picks a free
// display itself and tells its number through a pipe: tests that run at the
// same time never race for one.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        int ends[2];
        if (pipe(ends) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ends[0]);
            const std::string fd = std::to_string(ends[1]);
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        std::string number;
        pollfd ready{ends[0], POLLIN, 0};
        char c = 0;
        while (poll(&ready, 1, 10000) == 1 && read(ends[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ends[0]);
        if (!number.empty()) setenv("DISPLAY", (":" + number).c_str(), 1);
        ready_ = !number.empty();
    }
    ~VirtualDisplay() { stop(pid_, SIGTERM); }
    bool ready() const { return ready_; }

private:
    bool ready_ = false;
    pid_t pid_ = -1;
};

std::vector<std::string> windows_of(pid_t pid)
{
    std::istringstream lines(
        output_of("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null"));
    std::vector<std::string> ids;
    for (std::string id; std::getline(lines, id);)
        if (!id.empty()) ids.push_back(id);
    return ids;
}

// Keys to a window; there is no window manager to give it the focus.
void keys_to(const std::string& window, const std::string& keys)
{
    output_of("xdotool windowfocus --sync " + window + " 2>/dev/null; sleep 0.3; xdotool key --delay 150 " +
              keys);
    std::this_thread::sleep_for(400ms);
}

// The program's window that opened after the main one (a message or dialog).
std::string wait_for_second_window(pid_t pid, const std::string& main_window)
{
    std::string found;
    wait_for(
        [&] {
            for (const std::string& id : windows_of(pid))
                if (id != main_window) found = id;
            return !found.empty();
        },
        20s);
    return found;
}


std::filesystem::path only_journal(const std::filesystem::path& folder)
{
    std::filesystem::path found;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".journal") found = e.path();
    return found;
}

// The file's lines up to its comment block: title, data, labels, cycles.
std::string data_section(const std::string& file)
{
    return file.substr(0, file.find(";\x91\xaa\x92\xe8\x8e\xd2"));  // ";測定者" in code page 932
}

// Each test has its own settings folder and X server.
class CrashRecovery : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(config);
        setenv("KURVO_CONFIG_DIR", config.c_str(), 1);
        unsetenv("QT_QPA_PLATFORM");
        display.emplace();
        ASSERT_TRUE(display->ready()) << "Xvfb gave no display";
    }

    testing::TempDir work;
    const std::filesystem::path config = work.path() / "config";
    std::optional<VirtualDisplay> display;
};

TEST_F(CrashRecovery, AKilledRunIsBackAfterTheQuestionAndSavesAsAnUninterruptedRunWould)
{

    // A run on the simulated board, killed five seconds in.
    pid_t first = start({KURVO_PROGRAM});
    ASSERT_TRUE(wait_for([&] { return !windows_of(first).empty(); }, 30s));
    std::string main_window = windows_of(first)[0];
    keys_to(main_window, "ctrl+q");
    const std::string switch_on = wait_for_second_window(first, main_window);
    ASSERT_FALSE(switch_on.empty()) << "no switch-on message";
    keys_to(switch_on, "Return");
    std::this_thread::sleep_for(5s);
    const std::filesystem::path journal = only_journal(config);
    ASSERT_FALSE(journal.empty()) << "the run keeps no journal";
    const JournalContents a_second_before = read_journal(journal);
    std::this_thread::sleep_for(1500ms);
    stop(first, SIGKILL);
    const JournalContents at_kill = read_journal(journal);

    ASSERT_GT(a_second_before.samples.size(), 20u);
    ASSERT_GE(at_kill.samples.size(), a_second_before.samples.size());
    for (std::size_t i = 0; i < a_second_before.samples.size(); ++i)
        ASSERT_EQ(at_kill.samples[i].x, a_second_before.samples[i].x) << i;

    // What the same samples give when saved by a program that never crashed.
    testing::TempDir reference_folder;
    std::filesystem::copy_file(journal, reference_folder.path() / journal.filename());
    std::string expected;
    {
        testing::ManualClock clock;
        SimulatedBoard board{clock, reference_folder.path()};
        Settings settings{"kurvo", reference_folder.path()};
        testing::FakeWindow ui;
        MainWindow reference{board, settings, clock, ui.ports()};
        reference.journal_folder = reference_folder.path();
        startup(reference);
        ui.answers = {Answer::Yes};
        offer_recovery(reference);
        ASSERT_EQ(reference.state.sample_count, static_cast<int>(at_kill.samples.size()));
        reference.document.default_file_stem = "CV";
        const std::filesystem::path file = reference_folder.path() / "reference.esv";
        ASSERT_TRUE(write_data_file(reference, file.string()));
        expected = testing::file_bytes(file);
        shutdown(reference);
    }

    // Started again: Yes to the question, then Save As from the menu.
    pid_t second = start({KURVO_PROGRAM});
    ASSERT_TRUE(wait_for([&] { return !windows_of(second).empty(); }, 30s));
    main_window = windows_of(second)[0];
    const std::string question = wait_for_second_window(second, main_window);
    ASSERT_FALSE(question.empty()) << "no recovery question";
    keys_to(question, "Return");
    ASSERT_TRUE(wait_for([&] { return windows_of(second).size() == 1; }, 10s));

    const std::filesystem::path saved = work.path() / "recovered.esv";
    keys_to(main_window, "alt+f a");
    const std::string save_as = wait_for_second_window(second, main_window);
    ASSERT_FALSE(save_as.empty()) << "no Save As dialog";
    keys_to(save_as, "ctrl+a");
    output_of("xdotool type --delay 30 '" + saved.string() + "'");
    keys_to(save_as, "Return");
    ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(saved) && only_journal(config).empty(); }, 20s))
        << "the file was not saved";
    stop(second, SIGTERM);

    const std::string file = testing::file_bytes(saved);
    EXPECT_EQ(data_section(file), data_section(expected));
    EXPECT_GT(data_section(file).size(), 20u * 4u);
}

// Logging out in the middle of a run: the program, told to stop, closes
// without a question, writes its settings and keeps the run for the next
// start, which offers it.
TEST_F(CrashRecovery, ASigtermDuringARunKeepsTheRunAndWritesTheSettings)
{

    pid_t first = start({KURVO_PROGRAM});
    ASSERT_TRUE(wait_for([&] { return !windows_of(first).empty(); }, 30s));
    const std::string main_window = windows_of(first)[0];
    keys_to(main_window, "ctrl+q");
    const std::string switch_on = wait_for_second_window(first, main_window);
    ASSERT_FALSE(switch_on.empty()) << "no switch-on message";
    keys_to(switch_on, "Return");
    std::this_thread::sleep_for(3s);
    ASSERT_FALSE(only_journal(config).empty()) << "the run keeps no journal";
    ASSERT_FALSE(std::filesystem::exists(config / "kurvo.INI"));

    kill(first, SIGTERM);
    int status = 0;
    ASSERT_TRUE(wait_for([&] { return waitpid(first, &status, WNOHANG) == first; }, 20s))
        << "the program did not end";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    const std::string settings = testing::file_bytes(config / "kurvo.INI");
    EXPECT_NE(settings.find("SampleNumber="), std::string::npos) << settings;
    EXPECT_NE(settings.find("nOutputChannel0="), std::string::npos) << settings;
    const std::filesystem::path journal = only_journal(config);
    ASSERT_FALSE(journal.empty());
    const JournalContents kept = read_journal(journal);
    EXPECT_GT(kept.samples.size(), 10u);
    EXPECT_FALSE(kept.stop.empty()) << "the run's end was not kept";

    pid_t second = start({KURVO_PROGRAM});
    ASSERT_TRUE(wait_for([&] { return !windows_of(second).empty(); }, 30s));
    const std::string question = wait_for_second_window(second, windows_of(second)[0]);
    EXPECT_FALSE(question.empty()) << "no recovery question";
    stop(second, SIGKILL);
}

}  // namespace
}  // namespace kurvo
