/*
 * Checks how choose_trigger_directory turns the file picked in the save dialog into the folder for
 * trigger files, and which folders it refuses. The tests queue dialog answers in ui.save_choices
 * where they need them, make the call, then look at window.state.trigger_directory, the messages
 * and what the dialog opened with. window.file_dialog.chosen_path carries the last chosen file
 * from one opening to the next, so it decides both where the dialog starts and what a cancelled
 * one yields. A refusal leaves trigger_directory as it was.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/trigger_directory.h"
#include "tests/support/main_window_fixture.h"

namespace kurvo {
namespace {

class TriggerDirectory : public testing::MainWindowFixture {};

TEST_F(TriggerDirectory, TheFolderOfTheChosenFile)
{
    struct Case {
        std::optional<std::string> chosen;  // nullopt: cancelled
        // The path up to and including its last slash: /data.old/v1.2/run gives /data.old/v1.2/,
        // whatever dots it holds. A backslash does not separate, so a path without a slash gives
        // an empty folder.
        std::string expected;
        bool refused;
    };
    // The trigger folder was /old/; the last file chosen in the shared
    // dialog, by Save As say, was /saved/CV12.esv.
    const std::vector<Case> cases = {
        {"/home/a.b/data/RUN.ESV", "/home/a.b/data/", false},
        {"/data.old/v1.2/run", "/data.old/v1.2/", false},
        {"/MEAS/A.ESV", "/MEAS/", false},
        {"/RUN.ESV", "/", false},
        {"RUN.ESV", "", false},
        {"C:\\DATA\\RUN.ESV", "", false},
        // A cancelled dialog still holds the last file chosen in it.
        {std::nullopt, "/saved/", false},
        {"/a)b/RUN.ESV", "/old/", true},
        {"/a\nb/RUN.ESV", "/old/", true},
        {"/a\rb/RUN.ESV", "/old/", true},
        {"/a\tb/RUN.ESV", "/old/", true},
        {"/a(b/RUN.ESV", "/a(b/", false},
        {"/測定/データ.esv", "/測定/", false},
        // A full-width parenthesis is a character like any other.
        {"/home/a/新しいフォルダー （2）/RUN.ESV", "/home/a/新しいフォルダー （2）/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.value_or("(cancelled)"));
        // Set again for each case, because an accepted choice overwrites the folder and the dialog
        // remembers its last file.
        window.state.trigger_directory = "/old/";
        window.file_dialog.chosen_path = "/saved/CV12.esv";
        ui.messages.clear();
        ui.save_initial_names.clear();
        if (c.chosen)
            ui.save_choices.push_back(FileChoice{*c.chosen, ""});
        else
            ui.save_choices.push_back(std::nullopt);

        choose_trigger_directory(window);
        EXPECT_EQ(window.state.trigger_directory, c.expected);
        EXPECT_EQ(ui.save_initial_names, std::vector<std::string>{"CV12.esv"});
        // An ASSERT, since the refused branch indexes messages[0], which must exist.
        ASSERT_EQ(ui.messages.size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_NE(ui.messages[0].text.find("トリガファイルの保存先に使えません"),
                      std::string::npos);
            EXPECT_EQ(ui.messages[0].icon, Icon::Exclamation);
        }
    }
}

TEST_F(TriggerDirectory, TheRefusalNamesTheCharacterAndWhatToDo)
{
    struct Case {
        std::string folder;
        std::string reason;
    };
    // In the last folder the space ends the hex escape; without it the b, itself a hex digit,
    // would be read into the escape.
    const std::vector<Case> cases = {
        {"/home/a/新しいフォルダー (2)/",
         "名前に半角の「)」が含まれています。「)」は QSCOPE へのコマンド FileSaveAs(...) "
         "の終わりを表すため、コマンドが途中で切れてしまいます。\n"
         "フォルダの名前の「)」を全角の「）」に変えるか、「)」を含まない名前のフォルダを"
         "選んでください。"},
        {"/a\nb/",
         "名前に改行が含まれています。QSCOPE へのコマンドは 1 行で送るため、改行や制御文字は"
         "入れられません。\n改行を含まない名前のフォルダを選んでください。"},
        {"/a\rb/",
         "名前に復帰文字（CR）が含まれています。QSCOPE へのコマンドは 1 行で送るため、"
         "改行や制御文字は入れられません。\n復帰文字（CR）を含まない名前のフォルダを選んで"
         "ください。"},
        {"/a\tb/",
         "名前にタブが含まれています。QSCOPE へのコマンドは 1 行で送るため、改行や制御文字は"
         "入れられません。\nタブを含まない名前のフォルダを選んでください。"},
        {"/a\x1b b/",
         "名前に制御文字（U+001B）が含まれています。QSCOPE へのコマンドは 1 行で送るため、"
         "改行や制御文字は入れられません。\n制御文字（U+001B）を含まない名前のフォルダを"
         "選んでください。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        ui.messages.clear();
        ui.save_choices.push_back(FileChoice{c.folder + "RUN.ESV", "RUN.ESV"});
        choose_trigger_directory(window);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text,
                  "フォルダ " + c.folder + " はトリガファイルの保存先に使えません。\n" + c.reason);
        // Nothing sets the folder between cases, so it must stay empty through every refusal.
        EXPECT_EQ(window.state.trigger_directory, "");
    }
}

TEST_F(TriggerDirectory, CancellingAfterARefusalSaysNothingMore)
{
    window.state.trigger_directory = "/old/";
    ui.save_choices = {FileChoice{"/home/a/新しいフォルダー (2)/RUN.ESV", "RUN.ESV"}, std::nullopt};
    choose_trigger_directory(window);
    ASSERT_EQ(ui.messages.size(), 1u);
    // This answer is a cancel, so the dialog still holds the refused file: its folder is again not
    // taken, but no second message appears.
    choose_trigger_directory(window);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(window.state.trigger_directory, "/old/");
    // The dialog opened again on the file refused.
    EXPECT_EQ(ui.save_initial_names, (std::vector<std::string>{"", "RUN.ESV"}));
}

TEST_F(TriggerDirectory, TheDialogStartsWhereTheLastFileWasChosen)
{
    testing::TempDir data;
    window.file_dialog.chosen_path = (data.path() / "CV3.esv").string();
    // No answer is queued, and the result is that of a cancel: the folder of the file already
    // held, with a slash added.
    choose_trigger_directory(window);
    EXPECT_EQ(ui.save_folders, std::vector<std::string>{data.path().string()});
    EXPECT_EQ(window.state.trigger_directory, data.path().string() + "/");
}

TEST_F(TriggerDirectory, CancellingBeforeAnyFileWasChosenLeavesNoFolder)
{
    choose_trigger_directory(window);
    EXPECT_EQ(ui.save_initial_names, std::vector<std::string>{""});
    EXPECT_EQ(window.state.trigger_directory, "");
}

}  // namespace
}  // namespace kurvo
