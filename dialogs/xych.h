#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kurvo {

struct MainWindow;

// A drop-down list: its entries and the position of the selected one, -1
// when none is selected.
struct ChoiceList {
    std::vector<std::string> entries;
    int selected = -1;
};

// What the channel assignment dialog shows: one list per channel setting,
// the entry's position being the channel number.
struct XYChannelForm {
    ChoiceList ComboAD0;  // nInputChannel0, X
    ChoiceList ComboAD1;  // nInputChannel1, Y
    ChoiceList ComboAD2;  // nInputChannel2, Y1
    ChoiceList ComboAD3;  // nInputChannel3, Y2
    ChoiceList ComboDA0;  // nOutputChannel0
    // The instrument's current range, per volt of the current channel, as
    // the operator types it ("100 µA"); empty when not known. A range the
    // driver tells is shown and not edited.
    std::string TextCurrentRange;
    bool current_range_from_driver = false;
};

// The channel assignment dialog's logic: one function per operator action.
class FormXYChannel {
public:
    static constexpr int kHelpContext = 1001;

    XYChannelForm form;

    void open(MainWindow& window);
    // Refuses a current range it cannot read, with a message, and stays open.
    void ok(MainWindow& window);
    void cancel(MainWindow& window);
    void help(MainWindow& window);

    bool closed() const { return closed_; }

private:
    std::array<int16_t, 5> opened_with_{};  // each list's setting when the dialog opened
    bool closed_ = false;
};

// ID_ENV_CHANNEL: the dialog, modally.
void show_channel_dialog(MainWindow& window);

}  // namespace kurvo
