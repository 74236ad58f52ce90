#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "app/plot_view.h"
#include "app/run_control.h"
#include "state/main_window.h"

namespace kurvo {
namespace {

// Volts beyond the output range of any board: the driver converts them to
// its lowest and highest output codes.
constexpr float kFarVolts = 1.0e6f;

void tell(MainWindow& window, const std::string& text)
{
    window.ui.messages.message_box(text, window.document.app_title, Buttons::Ok, Icon::None);
}

bool is_marker(Control control)
{
    return control == Control::ImageBegin || control == Control::ImageLow ||
           control == Control::ImageHigh || control == Control::ImageRest;
}

void set_potential(MainWindow& window, Control marker, int16_t code)
{
    MeasurementState& s = window.state;
    AnalogDriver& driver = window.driver;
    switch (marker) {
    case Control::ImageBegin: {
        // An end at the begin potential (「開始電位と同じ」) moves with it.
        const std::optional<int16_t> end = driver.GetAnalogueSweepEnd(0);
        const bool end_at_begin = end && *end == driver.GetAnalogueSweepBegin(0);
        s.begin_code = code;
        driver.SetAnalogueSweepBegin(0, code);
        if (end_at_begin) driver.SetAnalogueSweepEnd(0, driver.GetAnalogueSweepBegin(0));
        break;
    }
    case Control::ImageLow:
        s.low_code = code;
        driver.SetAnalogueSweepLow(0, code);
        break;
    case Control::ImageHigh:
        s.high_code = code;
        driver.SetAnalogueSweepHigh(0, code);
        break;
    case Control::ImageRest:
        s.rest_code = code;
        driver.SetAnalogueSweepRest(0, code);
        break;
    default:
        break;
    }
}

void set_begin(MainWindow& window, int16_t code)
{
    set_potential(window, Control::ImageBegin, code);
    open_sweep_settings(window);
}

}  // namespace

void drop_marker_on_plot(MainWindow& window, Control dragged, double x)
{
    if (!is_marker(dragged)) return;
    const MeasurementState& s = window.state;
    const double xi = std::round(x);
    const double code = std::round((xi - s.view.origin_x) / view_scale_x(s) + s.zero_code);
    // Far out at a strong shrink the drop point stands for a code the board
    // cannot output. Holding it at the end of the range would silently send
    // the cell the board's extreme potential, so the drop is refused instead.
    const double lowest = window.driver.ConvertAnalogueBinary(0, -kFarVolts);
    const double highest = window.driver.ConvertAnalogueBinary(0, kFarVolts);
    if (!(code >= -32768.0 && code <= 32767.0 && code >= lowest && code <= highest)) {
        tell(window, "その位置には設定できません。");
        return;
    }
    set_potential(window, dragged, static_cast<int16_t>(code));
    open_sweep_settings(window);
}

void drop_marker_on_marker(MainWindow& window, Control target, Control dragged)
{
    const MeasurementState& s = window.state;
    switch (target) {
    case Control::ImageHigh:
        if (dragged == Control::ImageBegin) set_begin(window, s.high_code);
        if (dragged == Control::ImageLow) tell(window, "掃引範囲を０には出来ません");
        break;
    case Control::ImageLow:
        if (dragged == Control::ImageBegin) set_begin(window, s.low_code);
        if (dragged == Control::ImageHigh) tell(window, "掃引範囲を０には出来ません");
        break;
    case Control::ImageRest:
        // The standby potential as the driver has it now, not the mirrored one.
        if (dragged == Control::ImageBegin)
            set_begin(window, window.driver.GetAnalogueSweepRest(0));
        if (dragged == Control::ImageLow || dragged == Control::ImageHigh)
            tell(window, "不思議なことをやるもんだ");
        break;
    default:
        break;
    }
}

void double_click_marker(MainWindow& window, Control marker)
{
    if (marker == Control::ImageBegin || marker == Control::ImageLow ||
        marker == Control::ImageHigh)
        open_sweep_settings(window);
}

}  // namespace kurvo
