#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "base/profile.h"
#include "dialogs/comment.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/file_bytes.h"

namespace kurvo {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const fs::path kSharedIni = fs::path(KURVO_FIXTURES) / "driver_ini_shared_with_other_sections.ini";

using testing::file_bytes;

// Lines with their own line ends, so that a changed CR LF shows.
std::vector<std::string> lines_of(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size() - 1);
        lines.push_back(bytes.substr(start, end - start + 1));
        start = end + 1;
    }
    return lines;
}

class CommentDialog : public testing::MainWindowFixture {
protected:
    CommentDialog() { window.state.ini_file_path = ini.string(); }

    CommentForm opened()
    {
        CommentDlg dialog;
        dialog.open(window);
        return dialog.form;
    }
    void confirm(const CommentForm& typed)
    {
        CommentDlg dialog;
        dialog.open(window);
        dialog.form = typed;
        dialog.ok(window);
        EXPECT_TRUE(dialog.closed());
    }
    std::string system_value(const std::string& key) const
    {
        return get_private_profile_string("System", key, "(missing)", 1000, ini);
    }

    fs::path ini = dir.path() / "analog.ini";
};

TEST_F(CommentDialog, FirstOpeningShowsEmptyAnnotationAndTheDriverDefaults)
{
    const CommentForm f = opened();
    EXPECT_EQ(f.TextName, "");
    EXPECT_EQ(f.TextSample, "");
    EXPECT_EQ(f.TextComment, "");
    EXPECT_EQ(f.TextCPU, "Unknown CPU");
    EXPECT_EQ(f.TextInName, "Unknown Input Device");
    EXPECT_EQ(f.TextOutName, "Unknown Output Device");
    EXPECT_FALSE(fs::exists(ini));  // opening writes nothing

    // Keys of the same name in other sections are not ours.
    fs::copy_file(kSharedIni, ini);
    const CommentForm shared = opened();
    EXPECT_EQ(shared.TextCPU, "Old CPU");
    EXPECT_EQ(shared.TextInName, "Potentiostat 7");
    EXPECT_EQ(shared.TextOutName, "Function generator");
}

TEST_F(CommentDialog, ConfirmingUnchangedDefaultsWritesThemForTheNextOpening)
{
    confirm(opened());
    EXPECT_EQ(file_bytes(ini),
              "[System]\nCPU=Unknown CPU\nInName0=Unknown Input Device\n"
              "OutName0=Unknown Output Device\n");

    // From now on the file answers, not the defaults.
    write_private_profile_string("System", "CPU", "Lab PC 3", ini);
    EXPECT_EQ(opened().TextCPU, "Lab PC 3");
}

TEST_F(CommentDialog, ConfirmStoresTheAnnotationInMemoryAndTheNamesInTheDriverIni)
{
    const CommentForm typed{"田中", "Fe(CN)6 1 mM", "2回目", "Lab PC 3", "Potentiostat 8",
                            "Sweeper"};
    confirm(typed);
    EXPECT_EQ(window.state.operator_name, "田中");
    EXPECT_EQ(window.state.sample_name, "Fe(CN)6 1 mM");
    EXPECT_EQ(window.state.comment_text, "2回目");
    EXPECT_EQ(system_value("CPU"), "Lab PC 3");
    EXPECT_EQ(system_value("InName0"), "Potentiostat 8");
    EXPECT_EQ(system_value("OutName0"), "Sweeper");

    // The next opening shows all six again.
    const CommentForm again = opened();
    EXPECT_EQ(again.TextName, typed.TextName);
    EXPECT_EQ(again.TextComment, typed.TextComment);
    EXPECT_EQ(again.TextOutName, typed.TextOutName);
}

TEST_F(CommentDialog, CancelLeavesMemoryAndTheIniFileUntouched)
{
    window.state.operator_name = "A";
    window.state.sample_name = "B";
    window.state.comment_text = "C";
    for (bool file_exists : {false, true}) {
        SCOPED_TRACE(file_exists);
        if (file_exists) fs::copy_file(kSharedIni, ini);
        CommentDlg dialog;
        dialog.open(window);
        dialog.form = {"X", "Y", "Z", "cpu", "in", "out"};
        dialog.cancel(window);
        EXPECT_TRUE(dialog.closed());
        EXPECT_EQ(window.state.operator_name, "A");
        EXPECT_EQ(window.state.sample_name, "B");
        EXPECT_EQ(window.state.comment_text, "C");
        EXPECT_EQ(fs::exists(ini), file_exists);
        if (file_exists) {
            EXPECT_EQ(file_bytes(ini), file_bytes(kSharedIni));
        }
    }
}

TEST_F(CommentDialog, ValuesLongerThan254CharactersReadBackCut)
{
    const std::string long_text(300, 'x');
    // Written by hand ...
    std::ofstream(ini, std::ios::binary) << "[System]\nCPU=" << long_text << "\n";
    EXPECT_EQ(opened().TextCPU, std::string(254, 'x'));

    // ... or typed: the file keeps the whole text, the dialog shows 254.
    CommentForm typed = opened();
    typed.TextInName = long_text;
    confirm(typed);
    EXPECT_EQ(system_value("InName0"), long_text);
    EXPECT_EQ(opened().TextInName, std::string(254, 'x'));

    // The quotes that keep a blank at the end take none of the 254.
    typed.TextCPU = std::string(299, 'x') + " ";
    confirm(typed);
    EXPECT_EQ(opened().TextCPU, std::string(254, 'x'));

    // A cut never splits a character: 84 three-byte characters fill 252 bytes.
    std::string japanese;
    for (int i = 0; i < 100; ++i) japanese += "装";
    typed.TextOutName = japanese;
    confirm(typed);
    EXPECT_EQ(opened().TextOutName, japanese.substr(0, 252));
}

// The driver's INI file is shared with the driver and maybe other programs:
// whatever is typed changes nothing but the three keys of [System].
TEST_F(CommentDialog, NoTypedTextChangesAnotherLineOfTheIniFile)
{
    struct Case {
        std::string typed;
        std::string cpu_line;  // what the file then holds for CPU
        std::string reads_back;
    } cases[] = {
        {"x\r\n[Other]\r\nCPU=evil", "CPU=x [Other] CPU=evil\r\n", "x [Other] CPU=evil"},
        {"x\n\nOther=changed", "CPU=x  Other=changed\r\n", "x  Other=changed"},
        {"\rInName0=evil", "CPU=\" InName0=evil\"\r\n", " InName0=evil"},
        {"[System]", "CPU=[System]\r\n", "[System]"},
        {"a=b=c", "CPU=a=b=c\r\n", "a=b=c"},
        {"; not a comment", "CPU=; not a comment\r\n", "; not a comment"},
        {"nul\0[x]"s, "CPU=nul [x]\r\n", "nul [x]"},
        {"", "CPU=\r\n", ""},
        {std::string(400, 'L'), "CPU=" + std::string(400, 'L') + "\r\n", std::string(254, 'L')},
    };
    const std::vector<std::string> original = lines_of(file_bytes(kSharedIni));
    constexpr std::size_t kCpuLine = 5;
    ASSERT_EQ(original[kCpuLine], "CPU = Old CPU \r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cpu_line);
        fs::remove(ini);
        fs::copy_file(kSharedIni, ini);
        CommentForm typed = opened();
        typed.TextCPU = c.typed;
        confirm(typed);

        std::vector<std::string> expected = original;
        expected[kCpuLine] = c.cpu_line;
        EXPECT_EQ(lines_of(file_bytes(ini)), expected);
        EXPECT_EQ(opened().TextCPU, c.reads_back);
    }
}

// The profile reader trims blanks around a value and drops one pair of
// matching outer quotes; what the operator typed must still read back.
TEST_F(CommentDialog, BlanksAndQuotesAtTheEndsReadBackAsTyped)
{
    const std::string texts[] = {
        "  leading blanks", "trailing blanks  ", " both ", "\ttab", "\"quoted\"", "'single'",
        "\" \"", "\"", "'", "5\" drive", "it's", "\"half", "\"mixed'", "装置 ", "",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE("[" + text + "]");
        CommentForm typed = opened();
        typed.TextCPU = text;
        typed.TextInName = text;
        typed.TextOutName = text;
        confirm(typed);
        const CommentForm again = opened();
        EXPECT_EQ(again.TextCPU, text);
        EXPECT_EQ(again.TextInName, text);
        EXPECT_EQ(again.TextOutName, text);
    }
}

TEST_F(CommentDialog, LineBreaksInTheAnnotationBecomeBlanksOtherTextStaysAsTyped)
{
    CommentForm typed = opened();
    typed.TextName = "  Tanaka\r\nTaro ";
    typed.TextSample = "KCl\n0.1 M";
    typed.TextComment = "\"as is\"";
    confirm(typed);
    EXPECT_EQ(window.state.operator_name, "  Tanaka Taro ");
    EXPECT_EQ(window.state.sample_name, "KCl 0.1 M");
    EXPECT_EQ(window.state.comment_text, "\"as is\"");
}

// The operator name and the sample go into the data files in code page 932,
// where a character it has not becomes "?".
TEST_F(CommentDialog, CharactersTheDataFileCannotHoldAreNamedBeforeStoring)
{
    const std::string question =
        "次の文字はデータファイルの文字コード (シフト JIS) にないため、データファイルには"
        "「?」として保存されます。\n"
        "測定者氏名: 「ü」「✓」\n"
        "測定試料: 「é」\n"
        "\nこのまま設定しますか? [いいえ] を押すと入力に戻ります。";
    CommentDlg dialog;
    dialog.open(window);
    dialog.form.TextName = "Müller✓ü";
    dialog.form.TextSample = "café";
    dialog.form.TextComment = "✓ only in memory";
    dialog.form.TextCPU = "Lab PC ✓";  // the driver's INI file keeps it
    ui.answers = {Answer::No};
    dialog.ok(window);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, question);
    EXPECT_EQ(ui.messages[0].buttons, Buttons::YesNo);
    EXPECT_FALSE(dialog.closed());
    EXPECT_EQ(dialog.field_to_change, &CommentForm::TextName);
    EXPECT_EQ(window.state.operator_name, "");
    EXPECT_FALSE(fs::exists(ini));

    // The operator changes the name; only the sample is asked about now.
    dialog.form.TextName = "Mueller";
    ui.answers = {Answer::Yes};
    dialog.ok(window);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text,
              "次の文字はデータファイルの文字コード (シフト JIS) にないため、データファイルには"
              "「?」として保存されます。\n測定試料: 「é」\n"
              "\nこのまま設定しますか? [いいえ] を押すと入力に戻ります。");
    EXPECT_TRUE(dialog.closed());
    EXPECT_EQ(dialog.field_to_change, nullptr);
    EXPECT_EQ(window.state.operator_name, "Mueller");
    EXPECT_EQ(window.state.sample_name, "café");  // kept as typed; the file gets "caf?"
    EXPECT_EQ(system_value("CPU"), "Lab PC ✓");

    // Texts the file can hold are stored without a question.
    confirm({"田中 ﾀﾅｶ ①", "Fe(CN)6 1 mM ～ α", "✓", "", "", ""});
    EXPECT_EQ(ui.messages.size(), 2u);
}

TEST_F(CommentDialog, ADriverIniThatCannotBeWrittenLosesOnlyTheNames)
{
    const std::string places[] = {"", dir.path().string()};  // none named; a folder
    for (const std::string& place : places) {
        SCOPED_TRACE(place);
        window.state.ini_file_path = place;
        const fs::path here = fs::current_path();
        const auto before = std::distance(fs::directory_iterator(here), {});
        CommentForm typed = opened();
        EXPECT_EQ(typed.TextCPU, "Unknown CPU");
        typed.TextName = "A";
        typed.TextCPU = "lost";
        confirm(typed);
        EXPECT_EQ(window.state.operator_name, "A");
        EXPECT_EQ(opened().TextCPU, "Unknown CPU");
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(std::distance(fs::directory_iterator(here), {}), before);
    }
}

TEST_F(CommentDialog, MenuItemShowsTheDialogThenTheAnnotationSummary)
{
    ui.on_comment_dialog = [this](CommentDlg& dialog) {
        EXPECT_EQ(dialog.form.TextCPU, "Unknown CPU");  // opened before it is shown
        dialog.help(window);
        EXPECT_FALSE(dialog.closed());
        dialog.form.TextName = "A";
        dialog.form.TextSample = "B";
        dialog.ok(window);
    };
    const int repaints = ui.repaint_requests;
    run_command(window, Control::IDM_SETUPCOMMENT);
    EXPECT_EQ(ui.dialogs_shown, std::vector<std::string>{"CommentDlg"});
    EXPECT_EQ(ui.help_contexts, std::vector<int>{2000});
    EXPECT_EQ(control(Control::Panel3DStatusBar).caption, " A, B, , ");
    EXPECT_GT(ui.repaint_requests, repaints);

    // However it closes, the summary is shown again: after a run has
    // started it carries the run's texts too.
    window.state.run_start_text = "12-20-2026 07:00:00～";
    window.state.channel_text = "AD #0,#1- DA #0";
    ui.on_comment_dialog = [this](CommentDlg& dialog) {
        dialog.form.TextName = "changed";
        dialog.cancel(window);
    };
    run_command(window, Control::IDM_SETUPCOMMENT);
    EXPECT_EQ(control(Control::Panel3DStatusBar).caption,
              " A, B, 12-20-2026 07:00:00～, AD #0,#1- DA #0");
}

}  // namespace
}  // namespace kurvo
