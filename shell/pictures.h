#pragma once

#include <QIcon>
#include <QPixmap>

#include "state/window_ports.h"

namespace kurvo::shell {

// Toolbar glyph of a picture button, 24 x 24.
QPixmap button_glyph(Control button);

// Sweep pad marker, 32 x 32 on black.
QPixmap marker_picture(Control marker);

// The application icon: a chart sheet with a red zigzag and an instrument,
// designed at 32 x 32 and drawn at any square size.
QPixmap application_icon_pixmap(int size);
QIcon application_icon();

}  // namespace kurvo::shell
