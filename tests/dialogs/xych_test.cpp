/*
 * Checks how the channel dialog carries settings between the window's state and its form. Five
 * tests play the operator directly: they set window.state, call open() to fill the form, edit its
 * lists or text, call ok() or cancel(), and compare the state. Two go through the menu command
 * instead, where the edits are made in the ui.on_channel_dialog callback while the dialog is
 * shown. The two tables of member pointers let one loop cover the five channels, so their shared
 * order fixes the order of the value lists too.
 */
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "dialogs/xych.h"
#include "tests/support/main_window_fixture.h"

namespace kurvo {
namespace {

using Lists = std::vector<ChoiceList XYChannelForm::*>;
// Runs parallel to kSettings: index i names the list for the setting at index i there. The four AD
// lists come before the DA list, which the first test relies on with i < 4.
const Lists kLists = {&XYChannelForm::ComboAD0, &XYChannelForm::ComboAD1,
                      &XYChannelForm::ComboAD2, &XYChannelForm::ComboAD3,
                      &XYChannelForm::ComboDA0};
const std::vector<int16_t MeasurementState::*> kSettings = {
    &MeasurementState::nInputChannel0, &MeasurementState::nInputChannel1,
    &MeasurementState::nInputChannel2, &MeasurementState::nInputChannel3,
    &MeasurementState::nOutputChannel0};

class ChannelDialog : public testing::MainWindowFixture {
protected:
    // Takes one value per setting in kSettings order. The loop runs over kSettings, so a vector
    // shorter than five would be read past its end.
    void set_channels(const std::vector<int16_t>& values)
    {
        for (std::size_t i = 0; i < kSettings.size(); ++i) window.state.*kSettings[i] = values[i];
    }
    std::vector<int16_t> channels() const
    {
        std::vector<int16_t> values;
        for (auto setting : kSettings) values.push_back(window.state.*setting);
        return values;
    }
};

TEST_F(ChannelDialog, OpensWithEveryChannelListedAndTheStoredOneSelected)
{
    const std::vector<std::string> inputs = {"ADﾁｬﾝﾈﾙ0", "ADﾁｬﾝﾈﾙ1", "ADﾁｬﾝﾈﾙ2", "ADﾁｬﾝﾈﾙ3"};
    const std::vector<std::string> outputs = {"DAﾁｬﾝﾈﾙ0", "DAﾁｬﾝﾈﾙ1"};
    const std::vector<std::vector<int16_t>> cases = {
        {0, 1, 2, 3, 0},      // a first start
        {3, 3, -1, 0, 1},     // X and Y on one channel, Y1 unassigned
        {-1, -1, -1, -1, -1}, // nothing selected anywhere
    };
    for (const auto& values : cases) {
        set_channels(values);
        FormXYChannel dialog;
        dialog.open(window);
        for (std::size_t i = 0; i < kLists.size(); ++i) {
            SCOPED_TRACE(i);
            const ChoiceList& list = dialog.form.*kLists[i];
            EXPECT_EQ(list.entries, i < 4 ? inputs : outputs);
            // The position in a list equals the channel number, because the entries count up from
            // channel 0; -1 means that no entry is selected.
            EXPECT_EQ(list.selected, values[i]);
        }
        EXPECT_FALSE(dialog.closed());
    }
}

TEST_F(ChannelDialog, ConfirmStoresEachListsPositionAndCancelStoresNothing)
{
    // Has to differ from -1, which is itself a pick: it clears a list's selection.
    constexpr int kUntouched = -2;
    struct Case {
        const char* name;
        std::vector<int16_t> stored;
        std::vector<int> picked;  // position per list, kUntouched to leave it
        bool confirm;
        std::vector<int16_t> expected;
    } cases[] = {
        {"unchanged lists store what they showed", {0, 1, 2, 3, 1},
         {kUntouched, kUntouched, kUntouched, kUntouched, kUntouched}, true, {0, 1, 2, 3, 1}},
        {"-1 stays -1 unless an entry is picked", {-1, -1, 2, 3, -1},
         {kUntouched, 2, kUntouched, kUntouched, 1}, true, {-1, 2, 2, 3, 1}},
        {"X and Y may share a channel", {0, 1, 2, 3, 0}, {3, 3, 0, 0, kUntouched}, true,
         {3, 3, 0, 0, 0}},
        {"a list without a selection stores -1", {0, 1, 2, 3, 1},
         {-1, kUntouched, kUntouched, kUntouched, -1}, true, {-1, 1, 2, 3, -1}},
        {"cancel keeps every value", {0, 1, 2, 3, 0}, {3, 2, 1, 0, 1}, false, {0, 1, 2, 3, 0}},
        {"cancel keeps -1", {-1, 1, 2, 3, -1}, {0, kUntouched, kUntouched, kUntouched, 0}, false,
         {-1, 1, 2, 3, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_channels(c.stored);
        FormXYChannel dialog;
        dialog.open(window);
        // In the second case only lists 1 and 4 are changed, so {-1, -1, 2, 3, -1} becomes {-1, 2,
        // 2, 3, 1} on confirming.
        for (std::size_t i = 0; i < kLists.size(); ++i)
            if (c.picked[i] != kUntouched) (dialog.form.*kLists[i]).selected = c.picked[i];
        if (c.confirm) dialog.ok(window);
        else dialog.cancel(window);
        EXPECT_TRUE(dialog.closed());
        EXPECT_EQ(channels(), c.expected);
    }
}

// Numbers no list offers, from a hand-edited settings file.
TEST_F(ChannelDialog, StoredChannelOutsideTheListIsShownAndKeptUntilAnotherIsPicked)
{
    // The same 2 is inside the four AD entries but outside the two DA entries, so ComboAD2 stays
    // as it is and ComboDA0 gains a third entry.
    set_channels({7, -5, 2, 32767, 2});
    FormXYChannel dialog;
    dialog.open(window);
    const XYChannelForm& f = dialog.form;
    ASSERT_EQ(f.ComboAD0.entries.size(), 5u);
    EXPECT_EQ(f.ComboAD0.entries[4], "ADﾁｬﾝﾈﾙ7 (範囲外)");
    EXPECT_EQ(f.ComboAD0.selected, 4);
    EXPECT_EQ(f.ComboAD1.entries.back(), "ADﾁｬﾝﾈﾙ-5 (範囲外)");
    EXPECT_EQ(f.ComboAD1.selected, 4);
    EXPECT_EQ(f.ComboAD2.entries.size(), 4u);  // a channel in the list adds nothing
    EXPECT_EQ(f.ComboAD3.entries.back(), "ADﾁｬﾝﾈﾙ32767 (範囲外)");
    ASSERT_EQ(f.ComboDA0.entries.size(), 3u);
    EXPECT_EQ(f.ComboDA0.entries[2], "DAﾁｬﾝﾈﾙ2 (範囲外)");
    EXPECT_EQ(f.ComboDA0.selected, 2);

    dialog.form.ComboAD1.selected = 0;  // the operator picks a real channel for Y only
    dialog.ok(window);
    // The extra entry at position 4 is stored as the channel it stands for, 7, and not as 4. The
    // -5 gives way to the 0 that was picked.
    EXPECT_EQ(channels(), (std::vector<int16_t>{7, 0, 2, 32767, 2}));
}

TEST_F(ChannelDialog, MenuItemShowsTheDialogModallyAndLeavesTheThresholdsAlone)
{
    window.state.x_delta_codes = 41;
    window.state.y_delta_codes = 42;
    // Runs while run_command() shows the dialog. If it were not called, the expectations inside
    // would be skipped silently; the checks of dialogs_shown and of the changed channels below
    // rule that out.
    ui.on_channel_dialog = [this](FormXYChannel& dialog) {
        EXPECT_EQ(dialog.form.ComboAD0.selected, 0);  // opened before it is shown
        dialog.help(window);
        EXPECT_FALSE(dialog.closed());  // help keeps the dialog open
        dialog.form.ComboAD0.selected = 2;
        dialog.form.ComboAD1.selected = 3;
        dialog.ok(window);
    };
    run_command(window, Control::ID_ENV_CHANNEL);
    EXPECT_EQ(ui.dialogs_shown, std::vector<std::string>{"FormXYChannel"});
    EXPECT_EQ(ui.help_contexts, std::vector<int>{1001});
    EXPECT_EQ(channels(), (std::vector<int16_t>{2, 3, 2, 3, 0}));
    // The thresholds follow at the next recording confirmation or start;
    // the settings file at shutdown.
    EXPECT_EQ(window.state.x_delta_codes, 41);
    EXPECT_EQ(window.state.y_delta_codes, 42);
    EXPECT_FALSE(std::filesystem::exists(settings.file_path()));
    EXPECT_TRUE(driver.calls.empty());

    // Closed at once, as by its close box: nothing changes.
    ui.on_channel_dialog = nullptr;
    run_command(window, Control::ID_ENV_CHANNEL);
    EXPECT_EQ(channels(), (std::vector<int16_t>{2, 3, 2, 3, 0}));
}

TEST_F(ChannelDialog, TheCurrentRangeIsTypedWithItsUnitOrLeftEmptyWhenNotKnown)
{
    // The stored value is in amperes per volt, so "100 µA" gives 1e-4, with or without a typed
    // "/V". A blank field stores 0.0, which stands for a range that is not known.
    struct Case {
        const char* typed;
        double stored;
    };
    const Case cases[] = {{"100 µA", 1e-4}, {"2.5mA/V", 2.5e-3}, {"1e-9", 1e-9}, {"  ", 0.0},
                          {"", 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        window.state.CurrentRange = 5e-5;
        FormXYChannel dialog;
        dialog.open(window);
        EXPECT_EQ(dialog.form.TextCurrentRange, "50 µA/V");
        EXPECT_FALSE(dialog.form.current_range_from_driver);
        dialog.form.TextCurrentRange = c.typed;
        dialog.ok(window);
        EXPECT_TRUE(dialog.closed());
        // The tolerance is relative, so for the blank fields it shrinks to zero and exactly 0.0 is
        // required.
        EXPECT_NEAR(window.state.CurrentRange, c.stored, c.stored * 1e-12);
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ChannelDialog, ARangeThatCannotBeReadIsRefusedAndTheDialogStaysWithTheChannels)
{
    window.state.CurrentRange = 1e-4;
    FormXYChannel dialog;
    dialog.open(window);
    // Picked before the refusals, so the loop can show that a bad range holds back the channels as
    // well.
    dialog.form.ComboAD1.selected = 3;
    // A voltage unit, no number, a negative value and zero. A typed 0 is refused although an empty
    // field is stored as 0.0.
    for (const char* typed : {"100 µV", "much", "-1 mA", "0"}) {
        SCOPED_TRACE(typed);
        // Without this the messages of earlier rounds would add up, and the count of one below
        // would fail from the second round on.
        ui.messages.clear();
        dialog.form.TextCurrentRange = typed;
        dialog.ok(window);
        EXPECT_FALSE(dialog.closed());
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text,
                  std::string("電流レンジ「") + typed +
                      "」を読めません。電流チャンネル 1 V あたりの電流を「100 µA」のように"
                      "入力してください。わからないときは空欄にします。");
        EXPECT_EQ(window.state.CurrentRange, 1e-4);
        EXPECT_EQ(window.state.nInputChannel1, 1);  // nothing stored yet
    }
    dialog.form.TextCurrentRange = "10 µA";
    dialog.ok(window);
    EXPECT_TRUE(dialog.closed());
    EXPECT_EQ(window.state.nInputChannel1, 3);
}

TEST_F(ChannelDialog, ARangeTheDriverTellsIsShownKeptOverTheOperatorsAndAskedAgainAfterwards)
{
    driver.current_range = 100.0f;  // µA/V
    run_command(window, Control::ID_ENV_CHANNEL);  // closed at once: the driver is asked
    // The driver reports µA/V and the state holds A/V: 100 × 1e-6 = 1e-4.
    ASSERT_EQ(window.state.driver_current_range, 1e-4);
    window.state.CurrentRange = 5e-5;
    ui.on_channel_dialog = [this](FormXYChannel& dialog) {
        EXPECT_TRUE(dialog.form.current_range_from_driver);
        EXPECT_EQ(dialog.form.TextCurrentRange, "100 µA/V");
        // With a range from the driver, ok() does not refuse this text: unlike in the test above,
        // no message appears and the dialog closes.
        dialog.form.TextCurrentRange = "garbage the field does not take";
        dialog.form.ComboAD1.selected = 2;
        // Meanwhile the board changed its range (a method file, its setup).
        driver.current_range = 2000.0f;
        dialog.ok(window);
        EXPECT_TRUE(dialog.closed());
    };
    run_command(window, Control::ID_ENV_CHANNEL);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(window.state.CurrentRange, 5e-5);  // the operator's stays for another board
    EXPECT_EQ(window.state.nInputChannel1, 2);
    // The new 2000 µA/V, though the dialog showed 100: the range is asked for again on confirming,
    // and the readout pattern follows it into mA.
    EXPECT_EQ(window.state.driver_current_range, 2e-3);
    EXPECT_EQ(window.state.y_readout_pattern, " #0.000 mA");
}

}  // namespace
}  // namespace kurvo
