#pragma once

#include <QRect>
#include <QWidget>

namespace kurvo::shell {

// Window and control places are designed in twips (1/1440 inch) and are
// converted at the screen's resolution: at 96 dpi 15 twips are a pixel.
inline int twips_to_pixels(int twips, int dpi) { return (twips * dpi + 720) / 1440; }

inline QRect twips_rect(const QWidget& on, int left, int top, int width, int height)
{
    const int dx = on.logicalDpiX();
    const int dy = on.logicalDpiY();
    return {twips_to_pixels(left, dx), twips_to_pixels(top, dy), twips_to_pixels(width, dx),
            twips_to_pixels(height, dy)};
}

}  // namespace kurvo::shell
