#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

// The colours of the curves laid beside each other: the saved runs over the
// live trace in the window and on the clipboard, and the cycles of the peak
// analysis's figure. None is the live trace's red or the grid's teal, and
// each stands out on white paper.

namespace kurvo {

struct TraceColour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

inline constexpr std::array<TraceColour, 8> kTracePalette = {{
    {0x1b, 0x5e, 0x9f},  // blue
    {0x2e, 0x8b, 0x57},  // green
    {0x8e, 0x44, 0xad},  // purple
    {0x7f, 0x6a, 0x00},  // olive
    {0xc2, 0x18, 0x7a},  // magenta
    {0x55, 0x55, 0x55},  // grey
    {0x8b, 0x5a, 0x2b},  // brown
    {0xe0, 0x8a, 0x00},  // amber, last: the nearest to the live red
}};

// The colour of the n-th curve; the palette repeats after eight.
inline TraceColour trace_colour(std::size_t n) { return kTracePalette[n % kTracePalette.size()]; }

// "#1b5e9f", as SVG writes it.
inline std::string svg_colour(TraceColour c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
    return text;
}

}  // namespace kurvo
