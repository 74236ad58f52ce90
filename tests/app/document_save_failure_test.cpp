#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/document.h"
#include "app/write_data_file.h"
#include "tests/support/document_fixture.h"

namespace kurvo {
namespace {

using testing::DocumentFixture;

std::vector<std::string> names_in(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Files of this process cannot grow beyond `bytes` while it lives: a write
// past the limit fails as on a full disk. Tests run as root, which
// permission bits do not stop, but the size limit does.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_handler_)(int) = nullptr;
};

class DocumentSaveFailure : public DocumentFixture {
protected:
    DocumentSaveFailure()
    {
        window.state.SampleNumber = 7;
        window.state.operator_name = "山田";
        add_sample(2048, 2048);
        set_modified(window);
    }

    void fill_store()
    {
        while (window.state.sample_count < window.state.sample_capacity) add_sample(2100, 1999);
    }

    // The operator was told, nothing was counted, the data are still unsaved.
    void expect_reported_failure(const std::string& path, const std::string& reason)
    {
        ASSERT_EQ(ui.messages.size(), 1u);
        const auto& shown = ui.messages.front();
        EXPECT_EQ(shown.text, "ファイル " + path + " を保存できませんでした。\n" + reason);
        EXPECT_EQ(shown.title, "KURVO");
        EXPECT_EQ(shown.buttons, Buttons::Ok);
        EXPECT_EQ(shown.icon, Icon::Exclamation);
        EXPECT_EQ(window.document.document_modified, kTrue);
        EXPECT_EQ(window.state.SampleNumber, 7);
        EXPECT_FALSE(window.saving);
        EXPECT_EQ(ui.state(Control::Panel3DStatusBar).caption, " 山田, , , ");
        EXPECT_EQ(ui.busy_history, (std::vector<bool>{true, false}));
    }
};

struct FailureCase {
    const char* name;
    std::function<std::string(const std::filesystem::path&)> path;  // given the test folder
    const char* reason;
};

// Test names carry the case; print only that, not the bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class SaveFailureCases : public DocumentSaveFailure,
                                 public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SaveFailureCases, IsReportedAndKeepsTheDocumentModified)
{
    const FailureCase& c = GetParam();
    std::ofstream(dir.path() / "plain.txt") << "a regular file";
    const std::string path = c.path(dir.path());
    ui.save_choices.push_back(FileChoice{path, "CV7.esv"});
    // A device that is there is replaced only when the operator says so.
    const bool there = std::filesystem::exists(path) && !std::filesystem::is_directory(path);
    if (there) ui.answers.push_back(Answer::Yes);

    file_save_as_command(window);

    if (there) {
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_EQ(ui.messages[0].buttons, Buttons::YesNo);
        ui.messages.erase(ui.messages.begin());
    }
    expect_reported_failure(path, c.reason);
    EXPECT_EQ(ui.caption, "KURVO - CV7.esv");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"plain.txt"}));

    // Closing now asks, tries the same file again, and must stop.
    ui.answers.push_back(Answer::Yes);
    EXPECT_EQ(query_save_changes(window), 1);
    EXPECT_EQ(ui.messages.size(), 3u);  // question, then the second failure
    EXPECT_EQ(window.document.document_modified, kTrue);
}

INSTANTIATE_TEST_SUITE_P(
    Document, SaveFailureCases,
    ::testing::Values(
        FailureCase{"MissingFolder",
                    [](const auto& folder) { return (folder / "missing" / "CV7.esv").string(); },
                    "保存先のフォルダが見つかりません。"},
        FailureCase{"FolderIsARegularFile",
                    [](const auto& folder) { return (folder / "plain.txt" / "CV7.esv").string(); },
                    "保存先のフォルダが見つかりません。"},
        FailureCase{"FullDevice", [](const auto&) { return std::string("/dev/full"); },
                    "ディスクの空き容量が足りません。"},
        FailureCase{"NameOfAFolder", [](const auto& folder) { return folder.string(); },
                    "同じ名前のフォルダがあります。"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(DocumentSaveFailure, FailedOverwriteLeavesTheExistingFileIntact)
{
    const std::string path = path_in_dir("CV7.esv");
    const std::string old_content = ";CV曲線 ｻﾝﾌﾟﾙ#:CV6\r\nearlier run\r\n";
    std::ofstream(path, std::ios::binary) << old_content;
    set_document_title(window, "CV7.esv");
    window.document.document_path = path;
    fill_store();  // far more than the limit below
    {
        const FileSizeLimit limit(16 * 1024);
        file_save(window);
    }

    expect_reported_failure(path, "ディスクの空き容量が足りません。");
    EXPECT_EQ(file_bytes(path), old_content);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"CV7.esv"}));

    // With room again the same command succeeds.
    file_save(window);
    EXPECT_EQ(window.document.document_modified, kFalse);
    EXPECT_EQ(window.state.SampleNumber, 8);
    EXPECT_EQ(file_lines(path).size(), 1u + 8192 + 4 + 15);
}

class DataFileReplacing : public DocumentFixture {};

TEST_F(DataFileReplacing, OverwriteKeepsPermissionsAndLeavesNoTemporaryFile)
{
    const std::string path = path_in_dir("CV1.esv");
    std::ofstream(path) << "old";
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    add_sample(2048, 2048);

    ASSERT_TRUE(write_data_file(window, path));

    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(file_lines(path)[1], "0,0");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"CV1.esv"}));
}

TEST_F(DataFileReplacing, SymbolicLinkStaysAndItsFileIsReplaced)
{
    const auto real = dir.path() / "real.esv";
    const auto link = dir.path() / "link.esv";
    std::ofstream(real) << "old";
    std::filesystem::create_symlink(real, link);

    ASSERT_TRUE(write_data_file(window, link.string()));

    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(file_lines(real).front(), ";CV曲線 ｻﾝﾌﾟﾙ#:");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"link.esv", "real.esv"}));
}

// A save killed halfway leaves its temporary file, often a whole copy of the
// data, in the operator's folder. The next save into that folder removes
// such leftovers of this program, and only them.
TEST_F(DataFileReplacing, ASaveRemovesWhatKilledSavesLeftInItsFolderAndNothingElse)
{
    namespace fs = std::filesystem;
    const fs::path folder = dir.path();
    const fs::path outside = folder / "outside" / "kept.esv";
    fs::create_directory(outside.parent_path());
    std::ofstream(outside) << "kept";
    // Ages are set from the file system's own time of a file made now.
    const fs::file_time_type now = fs::last_write_time(outside);
    const struct {
        const char* name;
        std::chrono::seconds age;
        bool removed;
    } leftovers[] = {
        {".kurvo-0000ab01.tmp", std::chrono::seconds(120), true},
        {".kurvo-ffffffff.tmp", std::chrono::hours(24 * 30), true},
        {".kurvo-0000ab02.tmp", std::chrono::seconds(30), false},   // may be a save going on
        {".kurvo-0000AB03.tmp", std::chrono::seconds(120), false},  // no name of ours
        {".kurvo-000ab04.tmp", std::chrono::seconds(120), false},
        {"CV.kurvo-0000ab05.tmp", std::chrono::seconds(120), false},
        {".kurvo-0000ab06.tmp.esv", std::chrono::seconds(120), false},
        {".kurvo-0000ab07.tmp~", std::chrono::seconds(120), false},
    };
    for (const auto& l : leftovers) {
        std::ofstream(folder / l.name) << "left behind";
        fs::last_write_time(folder / l.name, now - l.age);
    }
    fs::create_directory(folder / ".kurvo-0000ab08.tmp");
    fs::last_write_time(folder / ".kurvo-0000ab08.tmp", now - std::chrono::hours(1));
    fs::last_write_time(outside, now - std::chrono::hours(1));
    fs::create_symlink(outside, folder / ".kurvo-0000ab09.tmp");
    const bool as_root = ::geteuid() == 0;
    if (as_root) {
        // Another user's file in a shared folder is that user's business.
        std::ofstream(folder / ".kurvo-0000ab10.tmp") << "theirs";
        fs::last_write_time(folder / ".kurvo-0000ab10.tmp", now - std::chrono::hours(1));
        ASSERT_EQ(::chown((folder / ".kurvo-0000ab10.tmp").c_str(), 65534, 65534), 0);
    }

    add_sample(2048, 2048);
    ASSERT_TRUE(write_data_file(window, path_in_dir("CV1.esv")));

    std::vector<std::string> expected{"CV1.esv", "outside", ".kurvo-0000ab08.tmp",
                                      ".kurvo-0000ab09.tmp"};
    if (as_root) expected.push_back(".kurvo-0000ab10.tmp");
    for (const auto& l : leftovers)
        if (!l.removed) expected.push_back(l.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(folder), expected);
    EXPECT_EQ(file_bytes(outside), "kept");
}

}  // namespace
}  // namespace kurvo
