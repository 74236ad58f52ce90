/*
 * Checks which folder the Open and Save As dialogs start in. A scripted table drives both commands
 * through the fake window, which supplies the operator's choice and records the folder and the
 * proposed name each dialog was given. The steps share one window and one folder tree, so their
 * order matters: each expectation rests on the files chosen before it. A separate test covers
 * where the start folder itself comes from.
 */
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/document.h"
#include "app/file_dialog.h"
#include "app/window_lifecycle.h"
#include "tests/support/document_fixture.h"

namespace kurvo {
namespace {

namespace fs = std::filesystem;
using testing::DocumentFixture;

class FileDialogFolder : public DocumentFixture {
protected:
    FileDialogFolder()
    {
        fs::create_directories(start_folder());
        window.file_dialog.start_folder = start_folder();
    }

    fs::path start_folder() const { return dir.path() / "start"; }
    // Also builds full file paths, as "runs/run1.esv" is simply appended to the test folder. Null
    // gives the start folder, so it must not be passed for a cancelled choice.
    std::string folder(const char* name) const
    {
        return name ? (dir.path() / name).string() : start_folder().string();
    }
};

TEST_F(FileDialogFolder, EveryDialogStartsInTheFolderOfTheLastFileChosenInAny)
{
    // Changes made to "other" just before the dialog opens. The fallback to the start folder must
    // not forget "other": once recreated, it is expected again.
    enum class Before { Nothing, RemoveOther, RecreateOther, OtherBecomesAFile };
    const struct {
        const char* step;
        Before before;
        FileDialogKind kind;
        const char* expected_folder;  // below the test folder; nullptr: the start folder
        const char* chosen;           // below the test folder; nullptr: cancelled
    } script[] = {
        {"first Save As", Before::Nothing, FileDialogKind::SaveAs, nullptr, "runs/run1.esv"},
        {"next Save As", Before::Nothing, FileDialogKind::SaveAs, "runs", "runs/run2.esv"},
        {"Open after saving", Before::Nothing, FileDialogKind::Open, "runs", nullptr},
        {"after a cancelled Open", Before::Nothing, FileDialogKind::Open, "runs",
         "other/old.esv"},
        {"Save As after Open", Before::Nothing, FileDialogKind::SaveAs, "other", nullptr},
        {"folder removed", Before::RemoveOther, FileDialogKind::SaveAs, nullptr, nullptr},
        {"folder back again", Before::RecreateOther, FileDialogKind::Open, "other", nullptr},
        {"a file in its place", Before::OtherBecomesAFile, FileDialogKind::Open, nullptr,
         nullptr},
    };
    fs::create_directories(dir.path() / "runs");
    fs::create_directories(dir.path() / "other");
    write_small_data_file(dir.path() / "other" / "old.esv");
    for (const auto& s : script) {
        SCOPED_TRACE(s.step);
        const fs::path other = dir.path() / "other";
        if (s.before == Before::RemoveOther) fs::remove_all(other);
        if (s.before == Before::RecreateOther) fs::create_directories(other);
        if (s.before == Before::OtherBecomesAFile) {
            // The folder has to go first, since a stream cannot create a file under a directory's
            // name.
            fs::remove_all(other);
            std::ofstream(other) << "not a folder";
        }
        std::optional<FileChoice> choice;
        if (s.chosen) choice = FileChoice{folder(s.chosen), fs::path(s.chosen).filename().string()};
        // Cleared so that the size check below counts this step's dialog alone; save_initial_names
        // keeps growing for the check after the loop.
        ui.open_folders.clear();
        ui.save_folders.clear();
        // Assigned, not appended, so an answer left unused by the other kind of dialog cannot
        // reach a later step.
        ui.open_choices = {choice};
        ui.save_choices = {choice};

        if (s.kind == FileDialogKind::Open) file_open(window);
        else file_save_as_command(window);

        const auto& shown = s.kind == FileDialogKind::Open ? ui.open_folders : ui.save_folders;
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown.front(), folder(s.expected_folder));
        if (s.chosen) {
            EXPECT_EQ(window.document.document_path, folder(s.chosen));
        }
    }
    // Each file was written where it was chosen; the proposed names are the
    // plain running names, whatever the folder.
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "runs" / "run1.esv"));
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "runs" / "run2.esv"));
    // Four Save As dialogs: the two saves advance the name, the two cancelled ones both propose
    // CV2.esv.
    EXPECT_EQ(ui.save_initial_names,
              (std::vector<std::string>{"CV.esv", "CV1.esv", "CV2.esv", "CV2.esv"}));
}

TEST_F(FileDialogFolder, StartFolderIsTheWorkingFolderAtStartup)
{
    const fs::path before = fs::current_path();
    fs::current_path(start_folder());
    startup(window);
    // A later change of the working folder does not move the dialogs.
    fs::current_path(before);

    file_open(window);

    ASSERT_EQ(ui.open_folders.size(), 1u);
    // The working folder is reported with symbolic links resolved, so the expected path is
    // resolved too.
    EXPECT_EQ(fs::path(ui.open_folders.front()), fs::canonical(start_folder()));
}

}  // namespace
}  // namespace kurvo
