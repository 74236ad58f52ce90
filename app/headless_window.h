/*
 * Lets the program's logic run with no window by having one object implement every interface it
 * expects of one. Most calls do nothing or return a fixed value. What has an effect is the
 * caption, the recorded messages, the queue of posted tasks and the file choice set by the caller.
 * Questions and dialogs return at once, so a run never waits for an operator.
 */
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/posted_tasks.h"
#include "state/window_ports.h"

namespace kurvo {

// Window ports for a run without a window (the headless run, the
// benchmarks): nothing is shown, every message is answered OK and every
// question Yes, and kept, and Save As chooses the file given beforehand.
class HeadlessWindow final : public Controls,
                             public MessageBoxes,
                             public FileDialogs,
                             public Clipboard,
                             public BusyPointer,
                             public EventPump,
                             public DrawingSurface,
                             public SettingsDialogs,
                             public HelpViewer,
                             public DdeLink {
public:
    // The same object fills all ten places, so a message or task arriving through one port is
    // found in this object afterwards. It has to outlive the use of the ports.
    WindowPorts ports()
    {
        return WindowPorts{*this, *this, *this, *this, *this, *this, *this, *this, *this, *this};
    }

    // What Save As is to choose: the full path and the file's name.
    std::optional<FileChoice> save_choice;
    // The texts of the messages shown so far.
    std::vector<std::string> messages;

    void set_enabled(Control, bool) override {}
    void set_visible(Control, bool) override {}
    void set_caption(Control, const std::string&) override {}
    void set_value(Control, int) override {}
    // set_value keeps nothing, so this reads 0 whatever was set before; logic that reads a control
    // back sees 0.
    int value(Control) const override { return 0; }
    void set_range(Control, int, int, int, int) override {}
    void move(Control, Rect) override {}
    // Fixed sizes, here and in client_size, that move does not change: a layout computed from them
    // comes out the same in each run.
    Size size(Control) const override { return {32, 32}; }
    void refresh(Control) override {}
    Size client_size() const override { return {960, 720}; }
    std::string window_caption() const override { return caption_; }
    void set_window_caption(const std::string& caption) override { caption_ = caption; }
    void request_repaint() override {}
    void close_window() override {}
    // The text is recorded before the answer is given, title and icon are dropped. Any button set
    // other than Ok gets Yes, even one that also offers No or Cancel.
    Answer message_box(const std::string& text, const std::string&, Buttons buttons,
                       Icon) override
    {
        messages.push_back(text);
        return buttons == Buttons::Ok ? Answer::Ok : Answer::Yes;
    }
    std::optional<FileChoice> show_open(const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    // The choice is not used up: a second Save As gets the same file unless the caller sets
    // another. Left unset, it returns nothing, like the open dialogs.
    std::optional<FileChoice> show_save_as(const std::string&, const std::string&) override
    {
        return save_choice;
    }
    std::optional<FileChoice> show_open_method(const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    std::optional<FileChoice> show_save_method(const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    std::vector<FileChoice> show_open_many(const std::string&) override { return {}; }
    void set_text(const std::string&) override {}
    void set_busy(bool) override {}
    // A turn of the message loop: what was posted runs now.
    void process_events() override { posted_.run_all(); }
    // Only queues the task; it runs at a later process_events, not inside this call.
    void post(std::function<void()> task) override { posted_.post(std::move(task)); }
    void clear() override {}
    void set_pen(Rgb, int) override {}
    void line(double, double, double, double) override {}
    void fill_rect(double, double, double, double, Rgb) override {}
    void pixels(const PixelCover&, Rgb) override {}
    void text(double, double, const std::string&, TextAnchor, Rgb) override {}
    void copy_picture(double, double, double, double) override {}
    // Returns with the dialog object untouched, so settings have to be changed by other means than
    // showing the dialog.
    void show_modal(Sweep&) override {}
    void show_modal(FormKurvoDlg&) override {}
    void show_modal(FormXYChannel&) override {}
    void show_modal(CommentDlg&) override {}
    void show_modal(SeriesDialog&) override {}
    void show_help(int) override {}
    void terminate() override {}
    DdeOpen initiate(const std::string&, const std::string&) override
    {
        return DdeOpen::NoCompanion;
    }
    void send(const std::string&) override {}
    // Gives a result on the first call, so a caller that asks until it has one does not loop.
    std::optional<DdeResult> answer() override { return DdeResult::Failed; }

private:
    std::string caption_ = "KURVO";
    PostedTasks posted_;
};

}  // namespace kurvo
