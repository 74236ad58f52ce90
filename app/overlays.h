#pragma once

#include <optional>
#include <string>

#include "state/overlays.h"

namespace kurvo {

struct MainWindow;

// A saved data file as an overlay, or the reason, in Japanese, why it
// cannot be one.
struct OverlayRead {
    std::optional<Overlay> overlay;
    std::string error;
};
OverlayRead read_overlay(const std::string& path, const std::string& name);

// ファイル → 重ね描き: the files chosen are laid over the chart in their
// order. One message for each file that cannot be read, naming it, and one
// naming those beyond the eighth overlay.
void add_overlays_command(MainWindow& window);
// ファイル → 重ね描きの消去.
void clear_overlays_command(MainWindow& window);

}  // namespace kurvo
