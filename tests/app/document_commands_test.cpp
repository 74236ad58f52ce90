/*
 * Checks the document side of the window: title and caption, saving, opening, starting anew and
 * the question about unsaved changes. The user's part is queued in advance in ui.answers,
 * ui.save_choices and ui.open_choices; with no choice queued a dialog counts as cancelled. A
 * command then runs to its end, and the tests read what it left in the window state, the temporary
 * folder, the settings and the fake window's records. The modified flag links the tests: a
 * recorded run sets it, a save clears it, and Open, New and query_save_changes ask while it is
 * set.
 */
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/document.h"
#include "formats/data_file_writer.h"
#include "tests/support/document_fixture.h"

namespace kurvo {
namespace {

using testing::DocumentFixture;

class DocumentCommands : public DocumentFixture {
protected:
    DocumentCommands() { use_scale(0, 4000, 10000); }

    // A run has ended: three samples in one cycle, the document modified.
    void record_run()
    {
        add_boundary();
        add_sample(-80, 5);
        add_sample(-76, 10);
        add_sample(-72, 15);
        set_modified(window);
    }

    FileChoice choice(const std::string& name) const { return {path_in_dir(name), name}; }

    // A titled document needs both: the title for the caption and the question, the path for a
    // save without a dialog.
    void name_document(const std::string& name)
    {
        set_document_title(window, name);
        window.document.document_path = path_in_dir(name);
    }
};

TEST_F(DocumentCommands, CaptionShowsTheTitleOrUntitled)
{
    const struct {
        const char* title;
        const char* display;
        const char* caption;
    } cases[] = {
        {"CV12.ESV", "CV12.ESV", "KURVO - CV12.ESV"},
        {"", "(無題)", "KURVO - (無題)"},
        {"測定 1.csv", "測定 1.csv", "KURVO - 測定 1.csv"},
    };
    // The title itself stays empty for an untitled document; (無題) appears in the display name and
    // the caption.
    for (const auto& c : cases) {
        set_document_title(window, c.title);
        EXPECT_EQ(window.document.document_title, c.title);
        EXPECT_EQ(window.document.display_name, c.display);
        EXPECT_EQ(window.document.window_caption, c.caption);
        EXPECT_EQ(ui.caption, c.caption);
    }
}

TEST_F(DocumentCommands, SaveAsProposesTheRunningNumberAndWritesTheFile)
{
    // Number 0 leaves the digits out of the name. The title line in the file carries the number
    // from before the save, the next proposal the one after it: 12 is written as CV12 and followed
    // by CV13.
    const struct {
        int16_t number;
        const char* proposal;
        const char* title_line;
        const char* next_proposal;
    } cases[] = {
        {12, "CV12.esv", ";CV曲線 ｻﾝﾌﾟﾙ#:CV12", "CV13.esv"},
        {0, "CV.esv", ";CV曲線 ｻﾝﾌﾟﾙ#:CV", "CV1.esv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proposal);
        // The row before may have left this file; still there, it would bring up the question
        // about replacing.
        std::filesystem::remove(path_in_dir("CV12.ESV"));
        record_run();
        window.state.SampleNumber = c.number;
        ui.save_initial_names.clear();
        ui.busy_history.clear();
        ui.save_choices = {choice("CV12.ESV"), std::nullopt};

        file_save_as_command(window);

        EXPECT_EQ(ui.caption, "KURVO - CV12.ESV");
        EXPECT_EQ(window.document.document_path, path_in_dir("CV12.ESV"));
        // A save moves the number on by one whatever name was chosen: the row for 0 also saves as
        // CV12.ESV and ends at 1.
        EXPECT_EQ(window.state.SampleNumber, c.number + 1);
        EXPECT_EQ(window.document.document_modified, kFalse);
        EXPECT_EQ(ui.busy_history, (std::vector<bool>{true, false}));
        const auto lines = file_lines(path_in_dir("CV12.ESV"));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), c.title_line);

        // The second dialog shows the next proposal, but cancelling it does not use up the number.
        file_save_as_command(window);  // cancelled

        EXPECT_EQ(ui.save_initial_names, (std::vector<std::string>{c.proposal, c.next_proposal}));
        EXPECT_EQ(window.state.SampleNumber, c.number + 1);
        EXPECT_EQ(ui.caption, "KURVO - CV12.ESV");
    }
}

TEST_F(DocumentCommands, CancelledSaveAsChangesNothing)
{
    record_run();
    file_save_as_command(window);

    EXPECT_EQ(ui.save_initial_names, (std::vector<std::string>{"CV.esv"}));
    EXPECT_EQ(ui.caption, "KURVO - (無題)");
    EXPECT_TRUE(window.document.document_path.empty());
    EXPECT_EQ(window.document.document_modified, kTrue);
    EXPECT_EQ(window.state.SampleNumber, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// After a crash the number in the settings file is behind the files saved
// since: the proposal counts on past every data file name of the folder,
// whatever its extension or case, and the settings keep where it got to.
TEST_F(DocumentCommands, SaveAsNeverProposesANameThatIsThere)
{
    // Counting starts at the current number and stops at the first free one: 12, 13 and 14 are
    // taken, so CV15 is proposed although CV16 is there. CV15.dat does not block it, as .dat is
    // not among the extensions that count. At INT16_MAX the number stays put, since int16_t holds
    // nothing higher.
    const struct {
        int16_t number;
        std::vector<std::string> files;
        const char* proposal;
    } cases[] = {
        {12, {}, "CV12.esv"},
        {12, {"CV12.esv", "cv13.CSV", "CV14.TXT", "CV16.esv", "CV15.dat"}, "CV15.esv"},
        {0, {"CV.esv", "CV1.esv"}, "CV2.esv"},
        {INT16_MAX, {"CV32767.esv"}, "CV32767.esv"},
    };
    window.file_dialog.start_folder = dir.path() / "runs";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proposal);
        std::filesystem::remove_all(dir.path() / "runs");
        std::filesystem::create_directories(dir.path() / "runs");
        for (const std::string& name : c.files) std::ofstream(dir.path() / "runs" / name) << "x";
        window.state.SampleNumber = c.number;
        // The settings and the window state start with the same number, so a difference afterwards
        // comes from the command.
        settings.write_ini_number("SampleNumber", c.number);
        ui.save_initial_names.clear();

        file_save_as_command(window);  // cancelled

        ASSERT_EQ(ui.save_initial_names.size(), 1u);
        EXPECT_EQ(ui.save_initial_names[0], c.proposal);
        // Cuts off "CV" in front and ".esv" behind, six characters in all: "CV15.esv" leaves "15".
        const std::string stem = std::string(c.proposal).substr(2, std::string(c.proposal).size() - 6);
        const int expected = stem.empty() ? 0 : std::stoi(stem);
        // Passing over taken names moves the number even though the dialog was cancelled.
        EXPECT_EQ(window.state.SampleNumber, expected);
        EXPECT_EQ(settings.read_ini_number("SampleNumber", -1), expected);
    }
}

TEST_F(DocumentCommands, TheFileNumberIsKeptAsSoonAsAFileIsSaved)
{
    record_run();
    window.state.SampleNumber = 4;
    ui.save_choices = {choice("CV4.esv")};
    file_save_as_command(window);
    ASSERT_EQ(window.document.document_modified, kFalse);
    // Without a shutdown: a crash now loses nothing of it.
    EXPECT_EQ(settings.read_ini_number("SampleNumber", -1), 5);
}

// Replacing a file asks first; No brings the dialog back with the name
// chosen, so that another can be given.
TEST_F(DocumentCommands, SavingOverAFileThatIsThereAsksFirst)
{
    const std::string earlier = "an earlier measurement";
    // The queued answers and choices are used in order. In the second row No brings the dialog
    // back with CV8.esv filled in, and CV9.esv, which is not there, is saved without a further
    // question.
    const struct {
        const char* name;
        std::vector<Answer> answers;
        std::vector<std::optional<FileChoice>> choices;
        std::vector<std::string> proposals;
        const char* saved_as;  // nullptr: nothing saved
        bool replaced;
    } cases[] = {
        {"yes replaces it", {Answer::Yes}, {choice("CV8.esv")}, {"CV.esv"}, "CV8.esv", true},
        {"no, then another name", {Answer::No}, {choice("CV8.esv"), choice("CV9.esv")},
         {"CV.esv", "CV8.esv"}, "CV9.esv", false},
        {"no, then cancel", {Answer::No}, {choice("CV8.esv"), std::nullopt},
         {"CV.esv", "CV8.esv"}, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second row writes this file, while the third expects it to be absent.
        std::filesystem::remove(path_in_dir("CV9.esv"));
        std::ofstream(path_in_dir("CV8.esv"), std::ios::binary | std::ios::trunc) << earlier;
        // Forgets what the dialogs of the row before left behind, so that the rows start alike.
        window.file_dialog = {};
        clear_modified(window);
        record_run();
        window.state.SampleNumber = 0;
        ui.messages.clear();
        ui.answers.assign(c.answers.begin(), c.answers.end());
        ui.save_choices.assign(c.choices.begin(), c.choices.end());
        ui.save_initial_names.clear();

        file_save_as_command(window);

        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "CV8.esv は既に存在します。\n置き換えますか?");
        EXPECT_EQ(ui.messages[0].buttons, Buttons::YesNo);
        EXPECT_EQ(ui.messages[0].icon, Icon::Exclamation);
        EXPECT_EQ(ui.save_initial_names, c.proposals);
        // The earlier content is still there exactly when the file was not replaced.
        EXPECT_EQ(file_bytes(path_in_dir("CV8.esv")) == earlier, !c.replaced);
        EXPECT_EQ(std::filesystem::exists(path_in_dir("CV9.esv")),
                  c.saved_as && std::string(c.saved_as) == "CV9.esv");
        EXPECT_EQ(window.document.document_modified, c.saved_as ? kFalse : kTrue);
        // A leftover answer would mean that a question was not asked.
        EXPECT_TRUE(ui.answers.empty());
    }
}

// One path through query_save_changes. A result of 0 lets the caller go on, 1 stops it.
struct SaveQuestionCase {
    const char* name;
    bool modified;
    bool titled;
    std::optional<Answer> answer;
    std::optional<std::string> save_as;  // name chosen in the Save As dialog
    int result;
    // Answering No leaves the document marked as modified: the caller may go on, but nothing was
    // saved.
    int16_t modified_after;
    // The complete content of the folder afterwards, so a stray file fails the case as well.
    std::vector<std::string> files;
};

// Test names carry the case; print only that, not the bytes.
void PrintTo(const SaveQuestionCase& c, std::ostream* os) { *os << c.name; }

class SaveQuestion : public DocumentCommands,
                             public ::testing::WithParamInterface<SaveQuestionCase> {};

TEST_P(SaveQuestion, AnswersDecideWhetherTheCallerGoesOn)
{
    const SaveQuestionCase& c = GetParam();
    record_run();
    // record_run marks the document as modified, so the case that wants it unmodified undoes that
    // here.
    if (!c.modified) clear_modified(window);
    if (c.titled) name_document("CV5.esv");
    if (c.answer) ui.answers.push_back(*c.answer);
    if (c.save_as) ui.save_choices.push_back(choice(*c.save_as));

    EXPECT_EQ(query_save_changes(window), c.result);

    EXPECT_EQ(window.document.document_modified, c.modified_after);
    if (c.answer) {
        ASSERT_EQ(ui.messages.size(), 1u);
        const auto& asked = ui.messages.front();
        EXPECT_EQ(asked.text, c.titled ? "変更を CV5.esv に保存しますか?"
                                       : "変更を (無題) に保存しますか?");
        EXPECT_EQ(asked.title, "KURVO");
        EXPECT_EQ(asked.buttons, Buttons::YesNoCancel);
        EXPECT_EQ(asked.icon, Icon::Exclamation);
    } else {
        EXPECT_TRUE(ui.messages.empty());
    }
    // Directory order is unspecified, which does not matter while a case leaves at most one file.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, c.files);
    EXPECT_TRUE(ui.answers.empty());
}

// The last argument makes the case's name part of the test's name, where GoogleTest accepts
// letters, digits and underscores; hence names without spaces.
INSTANTIATE_TEST_SUITE_P(
    Document, SaveQuestion,
    ::testing::Values(
        SaveQuestionCase{"NotModifiedAsksNothing", false, false, {}, {}, 0, kFalse, {}},
        SaveQuestionCase{"CancelStops", true, false, Answer::Cancel, {}, 1, kTrue, {}},
        SaveQuestionCase{"NoDiscards", true, false, Answer::No, {}, 0, kTrue, {}},
        SaveQuestionCase{"YesUntitledThenSaveAsCancelledStops", true, false, Answer::Yes, {}, 1,
                         kTrue, {}},
        SaveQuestionCase{"YesUntitledThenSaveAsWrites", true, false, Answer::Yes,
                         std::string("CV.esv"), 0, kFalse, {"CV.esv"}},
        SaveQuestionCase{"YesTitledWritesUnderItsName", true, true, Answer::Yes, {}, 0, kFalse,
                         {"CV5.esv"}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(DocumentCommands, OpenAsksFirstThenReadsTheChosenFile)
{
    // In the first row a file is queued although the dialog must stay shut: if it opened, old.esv
    // would be read and the caption would change.
    const struct {
        const char* name;
        std::optional<Answer> answer;
        bool open_chosen;
        std::size_t open_dialogs;
        const char* caption;
    } cases[] = {
        {"cancel at the question", Answer::Cancel, true, 0, "KURVO - (無題)"},
        {"no, then a file", Answer::No, true, 1, "KURVO - old.esv"},
        {"no, then cancel", Answer::No, false, 1, "KURVO - (無題)"},
    };
    write_small_data_file(path_in_dir("old.esv"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row before may have read old.esv; emptying the store lets record_run leave exactly
        // three samples.
        clear_measurement(window);
        record_run();
        // An untitled document has no path, and the rows that open nothing expect it to be empty
        // still.
        window.document.document_path.clear();
        ui.open_initial_names.clear();
        ui.busy_history.clear();
        ui.answers = {*c.answer};
        ui.open_choices.clear();
        if (c.open_chosen) ui.open_choices.push_back(choice("old.esv"));
        // Repaint requests add up over the rows, so the check below compares with the count from
        // here.
        const int repaints = ui.repaint_requests;

        file_open(window);

        EXPECT_EQ(ui.open_initial_names.size(), c.open_dialogs);
        if (c.open_dialogs) {
            EXPECT_EQ(ui.open_initial_names.front(), "");
        }
        EXPECT_EQ(ui.caption, c.caption);
        const bool opened = std::string(c.caption) != "KURVO - (無題)";
        EXPECT_EQ(window.document.document_path, opened ? path_in_dir("old.esv") : "");
        // The busy state goes on and off around the reading and stays untouched when nothing is
        // read.
        EXPECT_EQ(ui.busy_history, (opened ? std::vector<bool>{true, false} : std::vector<bool>{}));
        EXPECT_EQ(ui.repaint_requests > repaints, opened);
        if (opened) {
            // The file's one sample, as it was saved.
            EXPECT_EQ(window.state.sample_count, 1);
            EXPECT_EQ(window.state.cycle_count, 0);
            EXPECT_EQ(window.document.document_modified, kFalse);
        } else {
            // The measurement stays as it was, still unsaved.
            EXPECT_EQ(window.state.sample_count, 3);
            EXPECT_EQ(window.state.x_samples[0], -80);
            EXPECT_EQ(window.document.document_modified, kTrue);
        }
    }
}

TEST_F(DocumentCommands, OpenOfAnUnmodifiedDocumentAsksNothing)
{
    write_small_data_file(path_in_dir("old.esv"));
    ui.open_choices.push_back(choice("old.esv"));
    file_open(window);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.caption, "KURVO - old.esv");
}

TEST_F(DocumentCommands, NewEmptiesTheStoreAndAnnotationsAndLeavesNothingToSave)
{
    record_run();
    name_document("CV3.esv");
    MeasurementState& s = window.state;
    s.operator_name = "山田";
    s.sample_name = "試料";
    s.run_start_text = "09:30";
    s.channel_text = "X0 Y1";
    s.comment_text = "覚え書き";
    ui.answers = {Answer::No};

    file_new_command(window);

    EXPECT_EQ(s.sample_count, 0);
    EXPECT_EQ(s.cycle_count, 0);
    EXPECT_EQ(ui.caption, "KURVO - (無題)");
    EXPECT_EQ(ui.state(Control::Panel3DStatusBar).caption, " ");
    EXPECT_EQ(s.operator_name, "");
    EXPECT_EQ(s.sample_name, "");
    EXPECT_EQ(s.run_start_text, "");
    EXPECT_EQ(s.channel_text, "");
    // The comment outlives New, unlike the four fields checked above.
    EXPECT_EQ(s.comment_text, "覚え書き");
    EXPECT_EQ(window.document.document_modified, kFalse);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(query_save_changes(window), 0);  // closing afterwards asks nothing
    // Still the one question that New asked.
    EXPECT_EQ(ui.messages.size(), 1u);
}

// New asks as the close does, and only when something is unsaved; Cancel,
// or a save that does not happen, keeps the measurement and its journal.
TEST_F(DocumentCommands, NewAsksFirstWhenSomethingIsUnsaved)
{
    // The checks hang on emptied: an emptied window has no samples, a closed journal and a cleared
    // flag, while a kept one has its three samples, the open journal and the flag. A Yes empties
    // the window only when a file has been written.
    const struct {
        const char* name;
        bool modified;
        bool titled;
        std::optional<Answer> answer;
        std::optional<std::string> save_as;  // chosen in the Save As dialog
        bool emptied;
        std::vector<std::string> written;
    } cases[] = {
        {"saved already: no question", false, true, {}, {}, true, {}},
        {"cancel", true, true, Answer::Cancel, {}, false, {}},
        {"no", true, true, Answer::No, {}, true, {}},
        {"yes, saved under its name", true, true, Answer::Yes, {}, true, {"CV3.esv"}},
        {"yes, untitled, Save As cancelled", true, false, Answer::Yes, {}, false, {}},
        {"yes, untitled, saved as", true, false, Answer::Yes, std::string("CV.esv"), true,
         {"CV.esv"}},
    };
    window.journal_folder = dir.path() / "journals";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear_measurement(window);
        // Leftovers would spoil the check on written files, and an old CV.esv would bring up the
        // question about replacing.
        for (const char* name : {"CV3.esv", "CV.esv"}) std::filesystem::remove(path_in_dir(name));
        record_run();
        // The journal is open at the start of a row, so that its closing can be seen.
        ASSERT_TRUE(window.journal.create(window.journal_folder));
        if (c.titled) name_document("CV3.esv");
        if (!c.modified) clear_modified(window);
        ui.messages.clear();
        ui.answers.clear();
        if (c.answer) ui.answers.push_back(*c.answer);
        ui.save_choices.clear();
        if (c.save_as) ui.save_choices.push_back(choice(*c.save_as));

        file_new_command(window);

        EXPECT_EQ(ui.messages.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(ui.messages[0].text,
                      std::string("変更を ") + (c.titled ? "CV3.esv" : "(無題)") + " に保存しますか?");
            EXPECT_EQ(ui.messages[0].buttons, Buttons::YesNoCancel);
        }
        EXPECT_EQ(window.state.sample_count, c.emptied ? 0 : 3);
        EXPECT_EQ(window.journal.is_open(), !c.emptied);
        EXPECT_EQ(window.document.document_modified, c.emptied ? kFalse : kTrue);
        for (const char* name : {"CV3.esv", "CV.esv"})
            EXPECT_EQ(std::filesystem::exists(path_in_dir(name)),
                      std::find(c.written.begin(), c.written.end(), name) != c.written.end())
                << name;
        // In the rows that keep the measurement the journal is still open here; it goes before the
        // next row creates its own.
        window.journal.discard();
    }
}

TEST_F(DocumentCommands, ResetCommentFieldsRebuildsTheSummary)
{
    // The name is there to vanish: a summary rebuilt from emptied fields shows just the commas.
    window.state.operator_name = "山田";
    reset_comment_fields(window);
    EXPECT_EQ(ui.state(Control::Panel3DStatusBar).caption, " , , , ");
}

TEST_F(DocumentCommands, ExitClosesTheMainWindow)
{
    file_exit(window);
    EXPECT_EQ(ui.close_requests, 1);
}

TEST_F(DocumentCommands, CommandsDuringASaveDoNothing)
{
    // 64 samples make two pieces of 32 lines, which gives the nested commands two chances to run.
    for (int i = 0; i < 64; ++i) add_sample(static_cast<int16_t>(i), 0);
    set_modified(window);
    name_document("CV1.esv");
    // One completed save takes this to 2; a nested one that got through would take it further.
    window.state.SampleNumber = 1;
    // Everything a command could take if it ran.
    ui.save_choices = {choice("second.esv")};
    ui.open_choices = {choice("other.esv")};
    ui.answers = {Answer::Yes};
    int pumps = 0;
    // A slow save: the message loop runs between the two pieces of 32 lines.
    clock.advance_on_each_read(std::chrono::milliseconds(20));
    // Plays a user who picks commands while the save lets messages through. The functions are
    // called directly, not through run_command, so the refusal has to come from the functions
    // themselves.
    ui.on_process_events = [&] {
        ++pumps;
        file_save(window);
        file_save_as(window);
        file_save_as_command(window);
        file_new_command(window);
        file_open(window);
        copy_samples_to_clipboard(window);
        file_exit(window);
        // 1 tells the caller to stop, so a close is held back in the middle of the save.
        EXPECT_EQ(query_save_changes(window), 1);
    };

    file_save(window);

    // Confirms that the nested commands were tried; without it the checks below could pass with
    // nothing run.
    EXPECT_EQ(pumps, 2);
    EXPECT_TRUE(ui.save_initial_names.empty());
    EXPECT_TRUE(ui.open_initial_names.empty());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.clipboard_writes, 0);
    EXPECT_EQ(ui.close_requests, 0);
    EXPECT_EQ(window.state.sample_count, 64);
    EXPECT_EQ(window.state.SampleNumber, 2);
    EXPECT_EQ(window.document.document_modified, kFalse);
    EXPECT_EQ(ui.caption, "KURVO - CV1.esv");
    EXPECT_FALSE(window.saving);
    // A line for each of the 64 samples and 20 others, 84 in all: the nested saves neither cut the
    // file short nor added to it.
    EXPECT_EQ(file_lines(path_in_dir("CV1.esv")).size(), 1u + 64 + 4 + 15);
    EXPECT_FALSE(std::filesystem::exists(path_in_dir("second.esv")));

    // Once the save is over the commands work again.
    ui.on_process_events = nullptr;
    clock.advance_on_each_read(std::chrono::microseconds(0));
    // The same call that was refused during the save now reaches the clipboard.
    copy_samples_to_clipboard(window);
    EXPECT_EQ(ui.clipboard_writes, 1);
}

}  // namespace
}  // namespace kurvo
