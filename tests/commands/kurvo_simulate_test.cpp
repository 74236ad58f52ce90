// kurvo-simulate as a user starts it: its exit status, what it says on
// standard error, and the noise of runs with and without a seed.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/cp932.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

// Passed on to the child by run_command, except for the entries that run_command sets itself.
extern char** environ;

namespace kurvo {
namespace {

using testing::file_bytes;
using testing::TempDir;

// A program that could not be started also has no status, and one ended by a signal has -1, so a
// comparison with an expected exit status fails in both cases.
struct Finished {
    std::optional<int> status;  // nullopt: still running when given up on
    std::string error;          // standard error, in UTF-8
};

// Runs kurvo-simulate with args on the configuration folder, for at most
// `limit`.
Finished run_command(const std::filesystem::path& config, const std::vector<std::string>& args,
                     std::chrono::seconds limit = std::chrono::seconds(60))
{
    // Every run on the same folder truncates this file, so a second run in a test reads back only
    // its own messages.
    const std::filesystem::path error_file = config / "stderr.txt";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<std::string> words{KURVO_SIMULATE};
    words.insert(words.end(), args.begin(), args.end());
    // LC_ALL overrides the inherited LANG, which is still passed on. The loop below drops
    // inherited entries of the same names, so the child never sees two values for one variable.
    std::vector<std::string> environment{"KURVO_CONFIG_DIR=" + config.string(), "LC_ALL=C"};
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // rfind with position 0 can match only at the start: "LC_TIME=C" is dropped,
        // "MY_LC_TIME=C" would be kept.
        if (entry.rfind("KURVO_CONFIG_DIR=", 0) != 0 && entry.rfind("LC_", 0) != 0)
            environment.push_back(entry);
    }
    // These arrays point into the strings of words and environment, so both lists must be complete
    // by now and stay unchanged until posix_spawn has returned. Each array ends with a null
    // pointer, by which the system finds its end.
    std::vector<char*> argv, envp;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned =
        ::posix_spawn(&pid, words[0].c_str(), &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    Finished finished;
    if (spawned != 0) return finished;
    // The steady clock keeps the limit right even if the system time is changed during a run.
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (true) {
        int status = 0;
        // With WNOHANG waitpid returns 0 while the child runs, which lets the loop go on to check
        // the limit.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        // Checked after waitpid, so a child that ended during the last sleep still counts as
        // finished. After the kill a blocking wait collects the child, and status stays empty.
        if (std::chrono::steady_clock::now() > give_up) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Read only once the child is gone, so nothing is added later. After a kill it holds what was
    // written until then.
    finished.error = file_bytes(error_file);
    return finished;
}

// Replaces the whole file, so sections from an earlier call do not remain. The stream is a
// temporary that closes at the end of the statement, before a run can read the file.
void write_board_file(const std::filesystem::path& folder, const std::string& text)
{
    std::ofstream(folder / "analog.ini", std::ios::binary) << text;
}

// A file's lines apart from the date and time of its run.
std::vector<std::string> lines_but_the_date(const std::filesystem::path& path)
{
    // Decoded first because the prefix compared below is UTF-8 text.
    const std::string text = from_cp932(file_bytes(path));
    std::vector<std::string> lines;
    std::size_t at = 0;
    // Takes only lines ended by CR LF: "a\r\nb" gives just "a".
    for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
        const std::string line = text.substr(at, end - at);
        if (line.rfind(";測定日時 = ", 0) != 0) lines.push_back(line);
    }
    return lines;
}

TEST(KurvoSimulate, ARateTheBoardCannotSweepIsABadOptionNamingItsLimit)
{
    TempDir config;
    write_board_file(config.path(), "[Board]\r\nResolution=14\r\n");
    const auto file = config.path() / "fast.esv";
    const Finished refused = run_command(config.path(), {"--rate", "2", file.string()});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.error.find("0.61035 V/s"), std::string::npos) << refused.error;
    EXPECT_NE(refused.error.find("--help"), std::string::npos) << refused.error;
    EXPECT_FALSE(std::filesystem::exists(file));

    // The limit just as the message printed it must be accepted, or the user would be told a rate
    // that is refused in turn.
    const Finished fastest = run_command(
        config.path(), {"--preset", "RC", "--rate", "0.61035", "--cycles", "1", file.string()});
    EXPECT_EQ(fastest.status, 0) << fastest.error;
    EXPECT_EQ(fastest.error, "");
    EXPECT_TRUE(std::filesystem::exists(file));
}

// Exit status 0 with the file written, and a word on standard error.
TEST(KurvoSimulate, AnEndlessSweepIsWrittenAndSaysWhyItEnded)
{
    TempDir config;
    write_board_file(config.path(), "[Sweep]\r\nCount=0\r\n");
    const auto full = config.path() / "full.esv";
    // 8192 samples at 0.05 s take 409.6 s of simulated time, far less than a day, so the full
    // store ends this sweep.
    const Finished filled =
        run_command(config.path(), {"--preset", "RC", "--interval", "0.05", full.string()});
    EXPECT_EQ(filled.status, 0) << filled.error;
    EXPECT_EQ(filled.error,
              "kurvo-simulate: エンドレス掃引を、記録領域がいっぱいになったところ (8192 サンプル) "
              "で終えました。\n");
    EXPECT_TRUE(std::filesystem::exists(full));

    // A sample every 1638 s cannot fill the store within a simulated day.
    const auto day = config.path() / "day.esv";
    // 24 hours are 86400 s, and 86400 / 1638 is about 52.7, so the day ends long before 8192
    // samples. The 500 s are real time, in place of the default 60.
    const Finished a_day = run_command(config.path(),
                                       {"--preset", "RC", "--interval", "1638", day.string()},
                                       std::chrono::seconds(500));
    EXPECT_EQ(a_day.status, 0) << a_day.error;
    EXPECT_EQ(a_day.error, "kurvo-simulate: エンドレス掃引を模擬時間の 24 時間で終えました (53 サンプル)。\n");
    EXPECT_TRUE(std::filesystem::exists(day));
}

TEST(KurvoSimulate, AFullStoreIsSaidOnStandardError)
{
    TempDir config;
    const auto file = config.path() / "long.esv";
    // This sweep has a fixed number of cycles, so a full store does not end it: the status stays 0
    // and the message says that only the recording stops. The store is full after about 8192 ×
    // 0.05 = 409.6 s, which the three slow cycles must outlast.
    const Finished finished = run_command(config.path(), {"--preset", "RC", "--rate", "0.02",
                                                          "--cycles", "3", "--interval", "0.05",
                                                          file.string()});
    EXPECT_EQ(finished.status, 0);
    EXPECT_EQ(finished.error, "kurvo-simulate: 記録領域がいっぱいになりました（8192 サンプル）。\n"
                              "掃引は続きますが、これ以降の測定値は記録されません。\n");
    EXPECT_TRUE(std::filesystem::exists(file));
}

// Without a seed every run draws other noise; with one, runs agree but for
// the time they were made.
TEST(KurvoSimulate, RunsDrawTheNoiseOfTheirSeed)
{
    TempDir config;
    // Takes args by value and appends the common options to its own copy. The status is checked
    // with EXPECT because ASSERT macros cannot be used in a function that returns a value.
    const auto run = [&](const std::string& name, std::vector<std::string> args) {
        const auto file = config.path() / name;
        args.insert(args.end(), {"--cycles", "1", "--interval", "0.05", file.string()});
        EXPECT_EQ(run_command(config.path(), args).status, 0) << name;
        return lines_but_the_date(file);
    };
    const std::vector<std::string> first = run("first.esv", {}), second = run("second.esv", {});
    // Equal line counts first, so that the difference found next lies in the lines themselves and
    // not in the length of the run.
    ASSERT_EQ(first.size(), second.size());
    EXPECT_NE(first, second);
    // Covers both spellings of the option. The file names differ here as well, so the difference
    // between the unseeded runs cannot come from the name.
    EXPECT_EQ(run("seeded.esv", {"--seed", "7"}), run("again.esv", {"--seed=7"}));
}

}  // namespace
}  // namespace kurvo
