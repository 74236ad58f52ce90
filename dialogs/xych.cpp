#include "dialogs/xych.h"

#include <cstddef>
#include <string>

#include "state/main_window.h"

namespace kurvo {
namespace {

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
        if (value >= -1 && value < b.channels) {
            list.selected = value;
        } else {
            // A hand-edited settings file can hold a channel the list does
            // not offer. It is shown as one more entry, selected, and kept
            // unless the operator picks another.
            list.entries.push_back(b.prefix + std::to_string(value) + " (範囲外)");
            list.selected = b.channels;
        }
    }
}

void FormXYChannel::ok(MainWindow& window)
{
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

void FormXYChannel::cancel(MainWindow&) { closed_ = true; }

void FormXYChannel::help(MainWindow& window) { window.ui.help.show_help(kHelpContext); }

void show_channel_dialog(MainWindow& window)
{
    FormXYChannel dialog;
    dialog.open(window);
    window.ui.dialogs.show_modal(dialog);
}

}  // namespace kurvo
