/*
 * Lets the operator assign input and output channels and enter the current range. One table ties
 * each list to its setting, and both opening and OK walk it, so a list's index there is also its
 * index in opened_with_. Opening must come first: on an unfilled form OK would store -1 for every
 * channel.
 */
#include "dialogs/xych.h"

#include <cstddef>
#include <string>

#include "base/current_unit.h"
#include "state/main_window.h"

namespace kurvo {
namespace {

// Pointers to members, so one loop serves lists and settings alike. A row added to the table needs
// room in opened_with_ too.
struct Binding {
    ChoiceList XYChannelForm::*list;
    int16_t MeasurementState::*setting;
    const char* prefix;
    int channels;
};

constexpr const char* kInputPrefix = "ADﾁｬﾝﾈﾙ";
constexpr const char* kOutputPrefix = "DAﾁｬﾝﾈﾙ";

// In the order the lists are filled.
constexpr Binding kBindings[] = {
    {&XYChannelForm::ComboAD0, &MeasurementState::nInputChannel0, kInputPrefix, 4},
    {&XYChannelForm::ComboAD1, &MeasurementState::nInputChannel1, kInputPrefix, 4},
    {&XYChannelForm::ComboAD2, &MeasurementState::nInputChannel2, kInputPrefix, 4},
    {&XYChannelForm::ComboAD3, &MeasurementState::nInputChannel3, kInputPrefix, 4},
    {&XYChannelForm::ComboDA0, &MeasurementState::nOutputChannel0, kOutputPrefix, 2},
};

}  // namespace

void FormXYChannel::open(MainWindow& window)
{
    for (std::size_t i = 0; i < std::size(kBindings); ++i) {
        const Binding& b = kBindings[i];
        ChoiceList& list = form.*b.list;
        const int16_t value = window.state.*b.setting;
        opened_with_[i] = value;
        list.entries.clear();
        for (int channel = 0; channel < b.channels; ++channel)
            list.entries.push_back(b.prefix + std::to_string(channel));
        // -1 is a valid setting and leaves the list with nothing selected.
        if (value >= -1 && value < b.channels) {
            list.selected = value;
        } else {
            // A hand-edited settings file can hold a channel the list does
            // not offer. It is shown as one more entry, selected, and kept
            // unless the operator picks another.
            list.entries.push_back(b.prefix + std::to_string(value) + " (範囲外)");
            // With four channels and a stored 7, the extra entry sits at position 4; OK sees a
            // position that is no channel and writes the 7 back.
            list.selected = b.channels;
        }
    }
    const MeasurementState& s = window.state;
    const auto from_driver = usable_current_range(s.driver_current_range);
    // The driver's range wins over the stored one, which is only consulted when the driver gives
    // none that is usable.
    const auto range = from_driver ? from_driver : usable_current_range(s.CurrentRange);
    form.current_range_from_driver = from_driver.has_value();
    form.TextCurrentRange = range ? current_range_text(*range) : "";
}

void FormXYChannel::ok(MainWindow& window)
{
    // This comes before the channel loop, so a refused range leaves the channel settings unwritten
    // as well.
    if (!form.current_range_from_driver) {
        const std::string& typed = form.TextCurrentRange;
        const bool blank = typed.find_first_not_of(" \t") == std::string::npos;
        const auto range = parse_current_range(typed);
        if (!blank && !range) {
            window.ui.messages.message_box(
                "電流レンジ「" + typed +
                    "」を読めません。電流チャンネル 1 V あたりの電流を「100 µA」のように"
                    "入力してください。わからないときは空欄にします。",
                window.document.app_title, Buttons::Ok, Icon::None);
            return;
        }
        // A blank box is accepted and stored as 0.0.
        window.state.CurrentRange = range.value_or(0.0);
    }
    for (std::size_t i = 0; i < std::size(kBindings); ++i) {
        const Binding& b = kBindings[i];
        const int selected = (form.*b.list).selected;
        int16_t& setting = window.state.*b.setting;
        if (selected < 0)
            setting = -1;
        else if (selected < b.channels)
            setting = static_cast<int16_t>(selected);
        else
            setting = opened_with_[i];
    }
    cancel(window);
}

// Nothing needs undoing, because open changes only the dialog; ok also closes through here.
void FormXYChannel::cancel(MainWindow&) { closed_ = true; }

void FormXYChannel::help(MainWindow& window) { window.ui.help.show_help(kHelpContext); }

void show_channel_dialog(MainWindow& window)
{
    FormXYChannel dialog;
    dialog.open(window);
    window.ui.dialogs.show_modal(dialog);
}

}  // namespace kurvo
