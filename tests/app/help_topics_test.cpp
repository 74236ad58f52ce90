/*
 * Checks the way from a help request to the text it opens: a menu item or F1 press gives a context
 * number, the number gives an anchor, and the help document must contain that anchor. The window
 * tests drive a MainWindow built on fakes and compare the contexts the fake window recorded. The
 * document tests search the help source itself for anchors, links and phrases, so editing its
 * wording or markup can make them fail.
 */
#include "app/help_topics.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/window_lifecycle.h"
#include "boards/simulated/board_windows.h"
#include "state/main_window.h"
#include "state/settings.h"
#include "tests/support/fake_driver.h"
#include "tests/support/fake_window.h"
#include "tests/support/file_bytes.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

TEST(HelpTopics, EachTopLevelMenuHasItsContextAndEverythingElseTheContents)
{
    // Context 0 stands for the contents. An item inside a menu, such as IDM_FILENEW, also gives 0
    // here rather than its menu's number.
    const std::pair<Control, int> cases[] = {
        {Control::IDM_FILE, 8000},    {Control::IDM_EDIT, 8100},  {Control::IDM_VIEW, 8200},
        {Control::IDM_SETUP, 8300},   {Control::IDM_CONTROL, 8400}, {Control::ID_ENV, 8500},
        {Control::IDM_HLEP, 8600},    {Control::IDM_FILENEW, 0},  {Control::IDM_HELPINDEX, 0},
        {Control::ContinueButton, 0}, {Control::HScrollBar, 0},
    };
    for (const auto& [control, context] : cases)
        EXPECT_EQ(menu_help_context(control), context) << static_cast<int>(control);
}

// F1 on a highlighted item opens the item's own topic where it has one (the series too).
TEST(HelpTopics, TheHoldAndTheMethodFileItemsHaveTopicsOfTheirOwn)
{
    testing::TempDir dir;
    Settings settings{"kurvo", dir.path()};
    testing::FakeDriver driver;
    testing::FakeWindow ui;
    testing::ManualClock clock;
    MainWindow window{driver, settings, clock, ui.ports()};
    press_f1_on_menu_item(window, Control::IDM_CONTROL, Control::IDM_CONTROLHOLD);
    press_f1_on_menu_item(window, Control::IDM_CONTROL, Control::IDM_CONTROLSERIES);
    press_f1_on_menu_item(window, Control::IDM_SETUP, Control::IDM_SETUPMETHODOPEN);
    press_f1_on_menu_item(window, Control::IDM_SETUP, Control::IDM_SETUPMETHODSAVE);
    press_f1_on_menu_item(window, Control::IDM_CONTROL, Control::IDM_CONTROLCONTINUE);
    press_f1_on_menu_item(window, Control::IDM_SETUP, Control::IDM_SETUPSWEEP);
    // In the order pressed: hold and series have their own topics, and the two method file items
    // share 8310. Continue and sweep have none, so they fall back to their menus' 8400 and 8300.
    EXPECT_EQ(ui.help_contexts, (std::vector<int>{8410, 8420, 8310, 8310, 8400, 8300}));
}

TEST(HelpTopics, AReadableFileOpensAtTheTopicsAnchor)
{
    testing::TempDir dir;
    const std::string file = (dir.path() / "kurvo.HLP").string();
    std::ofstream(file) << "<html></html>";
    // The file holds no anchors at all, yet each context gets one: the name is built from the
    // number without looking into the file. Only 0 is special.
    const std::pair<int, std::string> cases[] = {
        {0, "contents"}, {8400, "context-8400"}, {1002, "context-1002"}, {9000, "context-9000"}};
    for (const auto& [context, anchor] : cases) {
        const HelpTopic topic = find_help_topic(file, context);
        EXPECT_TRUE(topic.found);
        EXPECT_EQ(topic.file, file);
        EXPECT_EQ(topic.anchor, anchor);
        EXPECT_EQ(topic.message, "");
    }
}

TEST(HelpTopics, AMissingHelpFileGivesAMessageThatNamesIt)
{
    testing::TempDir dir;
    const std::filesystem::path missing = dir.path() / "kurvo.HLP";
    // A folder of that name exists but cannot be read as a help file, so a mere existence check
    // would not pass this test.
    const std::filesystem::path folder = dir.path() / "folder.HLP";
    std::filesystem::create_directory(folder);
    for (const auto& path : {missing, folder}) {
        const HelpTopic topic = find_help_topic(path.string(), 8000);
        EXPECT_FALSE(topic.found) << path;
        EXPECT_EQ(topic.message, "ヘルプファイル " + path.string() +
                                     " を開けません。ファイルがプログラムと同じフォルダにあるか確認してください。");
    }
}

TEST(HelpTopics, TheThreeHelpItemsOpenTheContentsAsF1InTheMainWindowDoes)
{
    for (Control item : {Control::IDM_HELPINDEX, Control::ID_HELP_KEYWORD, Control::ID_HELP_HELP}) {
        // Everything is rebuilt for each item, so the recorded contexts start empty and the exact
        // list below holds.
        testing::TempDir dir;
        Settings settings{"kurvo", dir.path()};
        testing::FakeDriver driver;
        testing::FakeWindow ui;
        testing::ManualClock clock;
        MainWindow window{driver, settings, clock, ui.ports()};
        startup(window);
        run_command(window, item);
        press_f1_in_main_window(window);
        press_f1_in_menu(window, Control::IDM_CONTROL);
        // One entry per request: the menu command, F1 in the main window, then F1 in the open
        // menu.
        EXPECT_EQ(ui.help_contexts, (std::vector<int>{0, 0, 8400})) << static_cast<int>(item);
        EXPECT_TRUE(ui.messages.empty());
    }
}

std::string help_document()
{
    return testing::file_bytes(KURVO_HELP_SOURCE);
}

// Collects the first capture group of every match, so a pattern needs at least one group; repeated
// matches merge. The strings are copies and stay valid after a temporary pattern is gone.
std::set<std::string> matches(const std::string& text, const std::regex& pattern)
{
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it)
        found.insert((*it)[1]);
    return found;
}

TEST(HelpDocument, HasATopicForEveryContextAndNoLinkGoesNowhere)
{
    const std::string html = help_document();
    ASSERT_FALSE(html.empty());
    // The backslash before the last quote keeps the raw string open, since a bracket directly
    // followed by a quote would end it. The regex still matches a plain quote.
    const std::set<std::string> anchors = matches(html, std::regex(R"(<a name="([^"]+)\")"));
    // This list is kept by hand: a new help context is checked only once it is added here.
    std::vector<int> contexts = {8000, 8100, 8200, 8300, 8400, 8500, 8600, 1000, 1001, 1002,
                                 2000, kBoardHelpContext, kMethodFileHelpContext,
                                 kHoldHelpContext, kSeriesHelpContext, 1003, 1004};
    EXPECT_TRUE(anchors.count("contents"));
    for (int context : contexts)
        EXPECT_TRUE(anchors.count(find_help_topic(KURVO_HELP_SOURCE, context).anchor)) << context;
    for (const std::string& target : matches(html, std::regex(R"(href="#([^"]+)\")")))
        EXPECT_TRUE(anchors.count(target)) << target;
}

// The acquisition records on a change once the X and Y changes, each in its
// own thresholds, add up to 2; the help must not promise one threshold.
TEST(HelpDocument, ChangeBasedRecordingIsDescribedAsTheAcquisitionDoesIt)
{
    const std::string html = help_document();
    const std::size_t topic = html.find("<a name=\"context-1000\"");
    ASSERT_NE(topic, std::string::npos);
    // Searching from the topic's anchor skips the same term in any earlier topic. The ASSERT after
    // it matters because substr throws when start is npos.
    const std::size_t start = html.find("<dt>測定値が変化したとき記録</dt>", topic);
    ASSERT_NE(start, std::string::npos);
    const std::string entry = html.substr(start, html.find("</dd>", start) - start);
    EXPECT_NE(entry.find("和が 2 以上になったとき"), std::string::npos) << entry;
    EXPECT_NE(entry.find("域値の 2 倍"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("域値 [V] 以上変わったとき"), std::string::npos) << entry;
}

TEST(HelpDocument, ContentsWalkThroughAMeasurementFromTheSweepToTheSavedFile)
{
    const std::string html = help_document();
    // The contents are taken as everything before the first menu topic's anchor.
    const std::string contents = html.substr(0, html.find("<a name=\"context-8000\""));
    // The steps in the order an operator takes them.
    const char* steps[] = {"掃引", "開始", "測定機器のｽｲｯﾁを入れてください!",
                           "測定機器のスイッチを切ってください!", "名前を付けて保存", "CV12.esv"};
    std::size_t at = 0;
    for (const char* step : steps) {
        // Each search starts where the previous step was found, so a step that appears only
        // earlier in the text fails.
        const std::size_t found = contents.find(step, at);
        ASSERT_NE(found, std::string::npos) << step;
        at = found;
    }
}

}  // namespace
}  // namespace kurvo
