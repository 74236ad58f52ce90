/*
 * Asks the driver on each call whether it holds a quiet time, and so steers reads and writes alike
 * to the driver or to state.QuietTime.
 */
#include "state/quiet_time.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "state/main_window.h"

namespace kurvo {

bool board_keeps_quiet_time(MainWindow& window)
{
    return window.driver.GetAnalogueSweepQuiet(0).has_value();
}

int32_t quiet_time_ms(MainWindow& window)
{
    if (const std::optional<int32_t> kept = window.driver.GetAnalogueSweepQuiet(0)) return *kept;
    const double ms = std::round(static_cast<double>(window.state.QuietTime) * 1000.0);
    // Clamped before the cast, since an out-of-range double has no defined int32_t value.
    return std::isfinite(ms) ? static_cast<int32_t>(std::clamp(ms, 0.0, double(kLongestQuietMs)))
                             : 0;
}

void set_quiet_time_ms(MainWindow& window, int32_t milliseconds)
{
    // The setting is in seconds: 1500 ms is stored as 1.5.
    if (board_keeps_quiet_time(window))
        window.driver.SetAnalogueSweepQuiet(0, milliseconds);
    else
        window.state.QuietTime = static_cast<float>(milliseconds / 1000.0);
}

}  // namespace kurvo
