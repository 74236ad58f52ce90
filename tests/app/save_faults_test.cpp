// Saving when the place changes under the program: the folder or the
// target taken away or turned into something else after the Save As dialog
// closed or while the file is being written, a medium that fills up, a
// folder the user may not write. Each gives one clear message, no crash,
// and nothing lost: the data stay unsaved and any file already there keeps
// its bytes.

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/document.h"
#include "app/sample_store.h"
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

// The window's file dialogs, with something done to the disk right after
// the operator confirmed a name.
class DialogThenChange final : public FileDialogs {
public:
    explicit DialogThenChange(FileDialogs& dialogs) : dialogs_(dialogs) {}
    std::optional<FileChoice> show_open(const std::string& folder, const std::string& name) override
    {
        return dialogs_.show_open(folder, name);
    }
    std::optional<FileChoice> show_save_as(const std::string& folder,
                                           const std::string& name) override
    {
        std::optional<FileChoice> choice = dialogs_.show_save_as(folder, name);
        if (after_dialog) after_dialog();
        return choice;
    }
    std::optional<FileChoice> show_open_method(const std::string& folder,
                                               const std::string& name) override
    {
        return dialogs_.show_open_method(folder, name);
    }
    std::optional<FileChoice> show_save_method(const std::string& folder,
                                               const std::string& name) override
    {
        return dialogs_.show_save_method(folder, name);
    }
    std::vector<FileChoice> show_open_many(const std::string& folder) override
    {
        return dialogs_.show_open_many(folder);
    }

    std::function<void()> after_dialog;

private:
    FileDialogs& dialogs_;
};

// Every entry below a folder, as relative paths, sorted.
std::vector<std::string> tree_of(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

class SaveFaults : public ::testing::Test {
protected:
    SaveFaults()
    {
        create_sample_store(window.state);
        window.document.app_title = "KURVO";
        set_document_title(window, "");
        window.state.SampleNumber = 7;
        for (int i = 0; i < 8192; ++i) add_sample(static_cast<int16_t>(2048 + i % 400), 1999);
        set_modified(window);
    }

    void add_sample(int16_t x, int16_t y)
    {
        MeasurementState& s = window.state;
        s.x_samples[static_cast<std::size_t>(s.sample_count)] = x;
        s.y_samples[static_cast<std::size_t>(s.sample_count)] = y;
        ++s.sample_count;
    }

    // Save As, the operator choosing path.
    void save_as(const fs::path& path)
    {
        ui.save_choices.push_back(FileChoice{path.string(), path.filename().string()});
        file_save_as_command(window);
    }

    void expect_one_failure(const fs::path& path, const std::string& reason)
    {
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text,
                  "ファイル " + path.string() + " を保存できませんでした。\n" + reason);
        EXPECT_EQ(ui.messages[0].icon, Icon::Exclamation);
        EXPECT_EQ(window.document.document_modified, kTrue);
        EXPECT_EQ(window.state.SampleNumber, 7);
        EXPECT_FALSE(window.saving);
    }

    testing::TempDir dir;
    testing::TempDir config;  // the settings file, apart from the data files
    Settings settings{"kurvo", config.path()};
    testing::FakeDriver driver;
    testing::FakeWindow ui;
    testing::ManualClock clock;
    DialogThenChange dialogs{ui};
    WindowPorts ports{ui, ui, dialogs, ui, ui, ui, ui, ui, ui, ui};
    MainWindow window{driver, settings, clock, ports};
};

struct Change {
    const char* name;
    bool during_write;  // else right after the dialog
    // Given the test folder: the path to save to, after preparing the disk.
    std::function<fs::path(const fs::path&)> prepare;
    // What happens to the disk.
    std::function<void(const fs::path& target)> change;
    const char* reason;
    std::vector<std::string> left;  // what the folder holds afterwards
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

class PlaceChanges : public SaveFaults, public ::testing::WithParamInterface<Change> {};

TEST_P(PlaceChanges, AreReportedOnceAndLoseNothing)
{
    const Change& c = GetParam();
    const fs::path target = c.prepare(dir.path());
    std::function<void()> change = [&] { c.change(target); };
    bool changed = false;
    if (c.during_write) {
        // A slow save, so that the message loop runs while it is written.
        clock.advance_on_each_read(std::chrono::milliseconds(20));
        ui.on_process_events = [&] {
            if (!std::exchange(changed, true)) change();
        };
    }
    else
        dialogs.after_dialog = change;

    save_as(target);

    expect_one_failure(target, c.reason);
    EXPECT_EQ(tree_of(dir.path()), c.left);
    EXPECT_EQ(testing::file_bytes(dir.path() / "other.esv"), "an earlier run\r\n");
}

fs::path in_run_folder(const fs::path& folder)
{
    fs::create_directory(folder / "run");
    std::ofstream(folder / "other.esv", std::ios::binary) << "an earlier run\r\n";
    return folder / "run" / "CV7.esv";
}

fs::path in_test_folder(const fs::path& folder)
{
    std::ofstream(folder / "other.esv", std::ios::binary) << "an earlier run\r\n";
    return folder / "CV7.esv";
}

void remove_folder(const fs::path& target) { fs::remove_all(target.parent_path()); }
void folder_becomes_a_file(const fs::path& target)
{
    fs::remove_all(target.parent_path());
    std::ofstream(target.parent_path()) << "x";
}
void target_becomes_a_folder(const fs::path& target) { fs::create_directory(target); }

INSTANTIATE_TEST_SUITE_P(
    Save, PlaceChanges,
    ::testing::Values(
        Change{"FolderRemovedAfterTheDialog", false, in_run_folder, remove_folder,
               "保存先のフォルダが見つかりません。", {"other.esv"}},
        Change{"FolderBecomesAFileAfterTheDialog", false, in_run_folder, folder_becomes_a_file,
               "保存先のフォルダが見つかりません。", {"other.esv", "run"}},
        Change{"TargetBecomesAFolderAfterTheDialog", false, in_test_folder,
               target_becomes_a_folder, "同じ名前のフォルダがあります。",
               {"CV7.esv", "other.esv"}},
        Change{"FolderRemovedDuringTheWrite", true, in_run_folder, remove_folder,
               "保存先のフォルダが見つかりません。", {"other.esv"}},
        Change{"FolderBecomesAFileDuringTheWrite", true, in_run_folder, folder_becomes_a_file,
               "保存先のフォルダが見つかりません。", {"other.esv", "run"}},
        Change{"TargetBecomesAFolderDuringTheWrite", true, in_test_folder,
               target_becomes_a_folder, "同じ名前のフォルダがあります。",
               {"CV7.esv", "other.esv"}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(SaveFaults, TargetThatVanishedAfterTheDialogIsWrittenAnew)
{
    const fs::path target = dir.path() / "CV7.esv";
    std::ofstream(target) << "old";
    dialogs.after_dialog = [&] { fs::remove(target); };

    save_as(target);

    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(window.document.document_modified, kFalse);
    EXPECT_EQ(testing::file_bytes(target).substr(0, 4), ";CV\x8b");  // the title line in code page 932
    EXPECT_EQ(tree_of(dir.path()), std::vector<std::string>{"CV7.esv"});
}

// A 64 KiB memory file system, mounted for one test where the machine lets
// the tests mount (as root); elsewhere the file size limit of
// document_save_failure_test stands in for a full medium.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const fs::path& at) : at_(at)
    {
        fs::create_directory(at_);
        mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") == 0;
    }
    ~SmallFileSystem()
    {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }

private:
    fs::path at_;
    bool mounted_ = false;
};

TEST_F(SaveFaults, FullMediumKeepsTheExistingFileByteForByte)
{
    const SmallFileSystem small(dir.path() / "small");
    if (!small.mounted()) GTEST_SKIP() << "no permission to mount: " << std::strerror(errno);
    const fs::path target = dir.path() / "small" / "CV7.esv";
    const std::string earlier = ";CV曲線 ｻﾝﾌﾟﾙ#:CV6\r\n" + std::string(4000, '1') + "\r\n";
    std::ofstream(target, std::ios::binary) << earlier;
    {
        // Fill what is left.
        std::ofstream filler(dir.path() / "small" / "filler", std::ios::binary);
        const std::string block(1024, 'f');
        while (filler.write(block.data(), block.size())) filler.flush();
    }

    ui.answers = {Answer::Yes};  // to replace the earlier file
    save_as(target);

    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages[0].text, "CV7.esv は既に存在します。\n置き換えますか?");
    ui.messages.erase(ui.messages.begin());
    expect_one_failure(target, "ディスクの空き容量が足りません。");
    EXPECT_EQ(testing::file_bytes(target), earlier);
    EXPECT_EQ(tree_of(dir.path() / "small"), (std::vector<std::string>{"CV7.esv", "filler"}));
}

TEST_F(SaveFaults, ReadOnlyFolderOfAnUnprivilegedUser)
{
    const fs::path folder = dir.path() / "readonly";
    fs::create_directory(folder);
    (void)::chown(folder.c_str(), testing::unprivileged_uid(), testing::unprivileged_gid());
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec |
                                fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    const fs::path target = folder / "CV7.esv";

    const std::string outcome = testing::run_unprivileged([&] {
        save_as(target);
        std::string seen = std::to_string(ui.messages.size()) + "|";
        for (const auto& m : ui.messages) seen += m.text + "|";
        return seen + (window.document.document_modified == kTrue ? "modified" : "saved");
    });

    EXPECT_EQ(outcome, "1|ファイル " + target.string() +
                           " を保存できませんでした。\n保存先に書き込む権限がありません。|modified");
    EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace
}  // namespace kurvo
