// Saving over files and into folders that refuse something, and names near
// the file system's limit.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/document.h"
#include "app/write_data_file.h"
#include "tests/support/document_fixture.h"
#include "tests/support/unprivileged.h"

namespace kurvo {
namespace {

namespace fs = std::filesystem;

// Its title line names CV6, which the test's own document does not, so old and new content cannot
// be confused.
const char* const kOldContent = ";CV曲線 ｻﾝﾌﾟﾙ#:CV6\r\nearlier run\r\n";

// Sorted, because a directory iterator gives its entries in no fixed order.
std::vector<std::string> names_in(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The mask drops the file type and keeps the permission bits: a regular file's 0100644 becomes
// 0644. A file that cannot be examined gives 0, the same as one with no permissions at all.
mode_t mode_of(const fs::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class SavePermissions : public testing::DocumentFixture {
protected:
    // One sample and the modified flag give the save something to do, and the flag going to kFalse
    // later tells that it succeeded. Handing the folder to another user needs a privileged test
    // process.
    SavePermissions()
    {
        add_sample(2048, 2048);
        set_modified(window);
        fs::create_directory(folder);
        // The folder belongs to the user the save runs as.
        if (::chown(folder.c_str(), testing::unprivileged_uid(), testing::unprivileged_gid()) != 0)
            ADD_FAILURE() << "cannot hand the folder over";
    }

    // The mode is set by chmod after the file exists, because the mode a stream creates a file
    // with depends on the umask.
    void put_old_file(mode_t mode) const
    {
        std::ofstream(target, std::ios::binary) << kOldContent;
        EXPECT_EQ(::chown(target.c_str(), testing::unprivileged_uid(),
                          testing::unprivileged_gid()),
                  0);
        EXPECT_EQ(::chmod(target.c_str(), mode), 0);
    }

    // Saves under the target's name as an ordinary user; "saved", or the
    // message the operator was shown.
    std::string save_as_ordinary_user()
    {
        // Messages and the modified flag are read inside the call and leave it as one string.
        // "silent" marks a save that neither cleared the flag nor told the operator anything, so
        // it matches no expected outcome.
        return testing::run_unprivileged([this] {
            set_document_title(window, "CV7.esv");
            window.document.document_path = target.string();
            file_save(window);
            if (ui.messages.empty())
                return std::string(window.document.document_modified == kFalse ? "saved"
                                                                                : "silent");
            return ui.messages.front().text;
        });
    }

    std::string refusal(const char* reason) const
    {
        return "ファイル " + target.string() + " を保存できませんでした。\n" + reason;
    }

    // The base class has made dir by the time these are initialised, and target is built from
    // folder, so their order matters.
    fs::path folder = dir.path() / "lab";
    fs::path target = folder / "CV7.esv";
};

struct PermissionCase {
    const char* name;
    mode_t folder_mode;
    // A signed int, since mode_t is unsigned on Linux and a -1 in it would pass the test for >= 0.
    int file_mode;  // -1: no file yet
    bool saved;
};

// GoogleTest finds this by its name and prints the case's name instead of the bytes of the struct.
void PrintTo(const PermissionCase& c, std::ostream* os) { *os << c.name; }

class SavePermissionCases : public SavePermissions,
                            public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(SavePermissionCases, SavedOnlyWhereADirectCreateWouldBe)
{
    const PermissionCase& c = GetParam();
    // The old file goes in while the folder still has its first mode; the case's folder mode
    // follows and is in force during the save.
    if (c.file_mode >= 0) put_old_file(static_cast<mode_t>(c.file_mode));
    ASSERT_EQ(::chmod(folder.c_str(), c.folder_mode), 0);

    const std::string outcome = save_as_ordinary_user();
    ::chmod(folder.c_str(), 0755);

    if (c.saved) {
        EXPECT_EQ(outcome, "saved");
        EXPECT_EQ(file_lines(target).front(), ";CV曲線 ｻﾝﾌﾟﾙ#:");
        // A file that is saved over keeps its permissions. Each case marked as saved starts with a
        // file, so file_mode is a real mode here and not -1.
        EXPECT_EQ(mode_of(target), static_cast<mode_t>(c.file_mode));
    } else {
        EXPECT_EQ(outcome, refusal("保存先に書き込む権限がありません。"));
        if (c.file_mode >= 0) {
            EXPECT_EQ(file_bytes(target), kOldContent);
            EXPECT_EQ(mode_of(target), static_cast<mode_t>(c.file_mode));
        }
    }
    // Nothing else is left in the folder: no temporary file.
    EXPECT_EQ(names_in(folder), c.file_mode >= 0 || c.saved ? std::vector<std::string>{"CV7.esv"}
                                                             : std::vector<std::string>{});
}

// Two cases are less obvious. In a 0555 folder no temporary file can be created, yet a 0644 file
// there must still be saved, which leaves writing into the file itself. In a 0755 folder a 0444
// file could be replaced by a rename, yet it must be refused, because its own mode forbids
// writing.
INSTANTIATE_TEST_SUITE_P(
    Document, SavePermissionCases,
    ::testing::Values(PermissionCase{"WritableFileInAWritableFolder", 0755, 0644, true},
                      PermissionCase{"WriteProtectedFileInAWritableFolder", 0755, 0444, false},
                      PermissionCase{"WritableFileInAReadOnlyFolder", 0555, 0644, true},
                      PermissionCase{"WriteProtectedFileInAReadOnlyFolder", 0555, 0444, false},
                      PermissionCase{"NewFileInAReadOnlyFolder", 0555, -1, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(SavePermissions, NamesUpToTheFileSystemLimitAreSaved)
{
    std::string japanese;
    for (int i = 0; i < 83; ++i) japanese += "測";  // 249 bytes
    // The limit counts bytes and not characters: 251 + 4 = 255 for the first name, 249 + 4 = 253
    // for the second.
    const std::string names[] = {std::string(251, 'a') + ".esv", japanese + ".esv"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        const fs::path path = folder / name;
        ASSERT_LE(name.size(), 255u);
        for (bool existing : {false, true}) {
            SCOPED_TRACE(existing);
            if (existing) std::ofstream(path) << "old";
            // While the file is written, its temporary file lies beside it.
            // (A slow save: the message loop runs while it is written.)
            clock.advance_on_each_read(std::chrono::milliseconds(20));
            std::vector<std::string> during;
            // Each pass of the message loop overwrites the list, so it ends up holding the last
            // look at the folder during the write.
            ui.on_process_events = [&] { during = names_in(folder); };
            ui.messages.clear();

            EXPECT_TRUE(write_data_file(window, path.string()));
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_EQ(file_lines(path).front(), ";CV曲線 ｻﾝﾌﾟﾙ#:");
            EXPECT_EQ(names_in(folder), std::vector<std::string>{name});
            // A new file shows only the temporary one until it is finished; a replaced file shows
            // the old one beside it.
            ASSERT_EQ(during.size(), existing ? 2u : 1u);
            for (const std::string& other : during) {
                if (other == name) continue;
                // A temporary name made by adding to the target's name would exceed 255 bytes
                // here, so it must be short whatever the target is called.
                EXPECT_LT(other.size(), 24u) << other;
            }
            // The next round expects its own file alone in the folder.
            fs::remove(path);
        }
    }
}

}  // namespace
}  // namespace kurvo
