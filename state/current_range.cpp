#include "state/current_range.h"

#include "base/current_unit.h"
#include "base/number_text.h"
#include "driver/analog_driver.h"
#include "state/measurement_state.h"

namespace kurvo {

std::optional<double> current_range(const MeasurementState& state)
{
    if (auto driver = usable_current_range(state.driver_current_range)) return driver;
    return usable_current_range(state.CurrentRange);
}

std::optional<double> stored_current_range(const MeasurementState& state)
{
    if (state.opened.header) return state.opened.header->comments.current_range_a_per_v;
    return current_range(state);
}

void read_driver_current_range(MeasurementState& state, AnalogDriver& driver)
{
    // The board tells microamperes per volt at single precision; taken as
    // the decimal it stands for (100, not 99.9999999), so that currents
    // and the data file's range line come out as the range reads.
    const std::optional<float> micro = driver.GetAnalogueCurrentRange(0);
    const double range = micro ? leading_number(plain_number(*micro)) / 1e6 : 0.0;
    state.driver_current_range = usable_current_range(range).value_or(0.0);
}

}  // namespace kurvo
