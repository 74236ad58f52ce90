#pragma once

#include <cstddef>
#include <cstdint>

#include "state/measurement_state.h"

namespace kurvo {

// A full store of four columns, as the recording tick leaves it: the store
// every save benchmark writes, so that their figures compare.
inline void fill_full_store(MeasurementState& s)
{
    s.WithExtChannel = 1;
    for (int i = 0; i < s.sample_capacity; ++i) {
        const auto at = static_cast<std::size_t>(i);
        s.x_samples[at] = static_cast<int16_t>(1000 + i % 2000);
        s.y_samples[at] = static_cast<int16_t>(3000 - i % 1500);
        s.extra1_samples[at] = static_cast<int16_t>(i % 4096);
        s.extra2_samples[at] = static_cast<int16_t>(4095 - i % 4096);
        if (i % 1024 == 0)
            s.cycle_starts[static_cast<std::size_t>(s.cycle_count++)] = static_cast<int16_t>(i);
    }
    s.sample_count = s.sample_capacity;
}

}  // namespace kurvo
