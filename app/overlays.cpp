/*
 * Reads saved data files into overlays kept in the window, and removes them again.
 * add_overlays_command passes each chosen file to read_overlay, which hands back either an overlay
 * or a reason, and collects the failures while the busy state is on. Messages appear only once
 * that state is off and the view has been laid out anew.
 */
#include "app/overlays.h"

#include <vector>

#include "app/file_dialog.h"
#include "app/plot_view.h"
#include "formats/data_file_reader.h"
#include "state/main_window.h"

namespace kurvo {

OverlayRead read_overlay(const std::string& path, const std::string& name)
{
    DataFileReadResult read = read_data_file(path);
    if (!read.file) return {std::nullopt, read.error};
    const DataFile& file = *read.file;
    // A file that reads well but holds no sample is refused here, so an overlay made by this
    // function has at least one point.
    if (file.samples.empty()) return {std::nullopt, "サンプルが 1 つもありません。"};
    Overlay overlay;
    overlay.name = name;
    overlay.sweep_rate_v_per_s = file.comment.sweep_rate_v_per_s;
    overlay.current_range_a_per_v = file.comment.current_range_a_per_v;
    overlay.x_v.reserve(file.samples.size());
    overlay.y_v.reserve(file.samples.size());
    for (const DataSample& sample : file.samples) {
        overlay.x_v.push_back(static_cast<float>(sample.x));
        overlay.y_v.push_back(static_cast<float>(sample.y));
    }
    return {std::move(overlay), {}};
}

void add_overlays_command(MainWindow& window)
{
    if (window.saving) return;
    const std::string folder = file_dialog_folder(window.file_dialog).string();
    const std::vector<FileChoice> chosen = window.ui.files.show_open_many(folder);
    if (chosen.empty()) return;
    window.file_dialog.chosen_path = chosen.back().path;

    const auto tell = [&window](const std::string& text) {
        window.ui.messages.message_box(text, window.document.app_title, Buttons::Ok,
                                       Icon::Exclamation);
    };
    std::string left_out;
    window.ui.busy.set_busy(true);
    std::vector<std::string> unreadable;
    for (const FileChoice& choice : chosen) {
        // Checked before reading, so files past the limit are never opened. An unreadable file
        // uses up no place: with two places left and four files chosen, of which the first fails,
        // the second and third are added and the fourth is listed as left out.
        if (window.overlays.size() == kMostOverlays) {
            left_out += "\n" + choice.title;
            continue;
        }
        OverlayRead read = read_overlay(choice.path, choice.title);
        if (read.overlay)
            window.overlays.push_back(std::move(*read.overlay));
        else
            unreadable.push_back("ファイル " + choice.title + " は重ね描きできません。\n" +
                                 read.error);
    }
    window.ui.busy.set_busy(false);
    relayout_view(window);
    for (const std::string& text : unreadable) tell(text);
    if (!left_out.empty())
        tell("重ね描きできるのは " + std::to_string(kMostOverlays) +
             " ファイルまでです。次のファイルは重ね描きしません:" + left_out);
}

void clear_overlays_command(MainWindow& window)
{
    if (window.overlays.empty()) return;
    window.overlays.clear();
    // The new layout clears the surface and asks for a repaint, which then finds no overlays to
    // draw.
    relayout_view(window);
}

}  // namespace kurvo
