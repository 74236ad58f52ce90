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

void read_driver_current_range(MeasurementState& state, AnalogDriver& driver)
{
    const float answer = driver.GetAnalogueCurrentRange(state.nInputChannel1);
    // The driver's single precision as the decimal it stands for: 1e-4,
    // not 9.99999974737875e-05, so that currents and the data file's range
    // line come out as the instrument's range reads.
    const double range = leading_number(plain_number(answer));
    state.driver_current_range = usable_current_range(range).value_or(0.0);
}

}  // namespace kurvo
