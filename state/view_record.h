#pragma once

#include <cstdint>

namespace kurvo {

// Geometry of the X-Y plot in view units (pixels), x to the right, y downwards.
struct ViewRecord {
    int16_t plot_top = 0;
    int16_t plot_bottom = 0;
    int16_t plot_left = 0;  // never set: the plot starts at the left edge
    int16_t plot_right = 0;
    int16_t origin_x = 0;   // view x of 0 V on X
    int16_t origin_y = 0;   // view y of 0 V on Y
    int16_t zoom_x = 0;     // -8 ... 8, steps of sqrt(2)
    int16_t zoom_y = 0;
};

}  // namespace kurvo
