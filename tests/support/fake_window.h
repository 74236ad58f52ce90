/*
 * Takes the place of the whole window in tests: one object implements the port interfaces, and
 * ports() passes that same object for each of them. Calls from the program are recorded in public
 * fields, which the test reads afterwards. Answers of the operator and of the DDE companion are
 * queued beforehand and taken from the front, with a fallback when a queue is empty. Optional
 * callbacks run inside repaint requests, message boxes, dialogs and event pumps, so a test can act
 * while the program is in the middle of a call.
 */
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/posted_tasks.h"
#include "state/window_ports.h"

namespace kurvo::testing {

// Every window port in one scriptable, recording object.
class FakeWindow final : public Controls,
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
    struct ControlState {
        bool enabled = true;
        bool visible = true;
        std::string caption;
        int value = 0;
        int minimum = 0, maximum = 0, small_change = 0, large_change = 0;
        Rect place;
        Size size;
        int refreshes = 0;
    };
    struct Message {
        std::string text;
        std::string title;
        Buttons buttons;
        Icon icon;
    };
    // Filled by position in the surface methods below, so the order of the fields matters: {Line,
    // {}, 0, 1, 2, 3, 4} is a line from (1, 2) to (3, 4). Fields left out keep their defaults.
    struct DrawOp {
        enum Kind { Clear, Pen, Line, Fill, Text, Pixels } kind;
        Rgb colour{};
        int width = 0;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        std::string text{};
        TextAnchor anchor = TextAnchor::TopLeft;
        std::vector<std::pair<int, int>> points{};  // Pixels: those lit
    };

    FakeWindow()
    {
        controls[Control::ToolBar].size = {640, 41};
        controls[Control::Panel3DStatusBar].size = {640, 25};
        for (Control marker : {Control::ImageBegin, Control::ImageRest, Control::ImageLow,
                               Control::ImageHigh})
            controls[marker].size = {32, 32};
        controls[Control::PanelSweepPad].visible = false;
        controls[Control::IntTimer].enabled = false;
    }

    WindowPorts ports()
    {
        return WindowPorts{*this, *this, *this, *this, *this, *this, *this, *this, *this, *this};
    }

    // Controls
    void set_enabled(Control c, bool e) override { controls[c].enabled = e; }
    void set_visible(Control c, bool v) override { controls[c].visible = v; }
    void set_caption(Control c, const std::string& t) override { controls[c].caption = t; }
    // Stored as given: the range from set_range is not applied, and no change handler is called.
    void set_value(Control c, int v) override { controls[c].value = v; }
    int value(Control c) const override { return state(c).value; }
    void set_range(Control c, int mn, int mx, int sc, int lc) override
    {
        auto& s = controls[c];
        s.minimum = mn;
        s.maximum = mx;
        s.small_change = sc;
        s.large_change = lc;
    }
    void move(Control c, Rect r) override { controls[c].place = r; }
    Size size(Control c) const override { return state(c).size; }
    void refresh(Control c) override { ++controls[c].refreshes; }
    Size client_size() const override { return client; }
    std::string window_caption() const override { return caption; }
    void set_window_caption(const std::string& t) override { caption = t; }
    void request_repaint() override
    {
        // Counted first, so the callback already sees its own request. The callback runs before
        // this returns, so a repaint requested inside it nests.
        ++repaint_requests;
        if (on_repaint) on_repaint();
    }

    void close_window() override { ++close_requests; }

    // Reads without adding an entry, unlike the setters, whose operator[] creates one on first
    // use. A control never touched gives the shared default: enabled, visible, value 0. A
    // reference to that default does not follow a later set call; one to an existing entry does,
    // as map insertions leave entries in place.
    const ControlState& state(Control c) const
    {
        static const ControlState none;
        auto it = controls.find(c);
        return it == controls.end() ? none : it->second;
    }

    // MessageBoxes: answers come from `answers`; an OK-only box needs none.
    Answer message_box(const std::string& text, const std::string& title, Buttons buttons,
                       Icon icon) override
    {
        // Recorded before the callback and the answer, so the callback can look at this message
        // and still push the answer to it.
        messages.push_back({text, title, buttons, icon});
        if (while_message_open) while_message_open();
        // Returns without touching answers, so a scripted answer stays for the next real question.
        if (buttons == Buttons::Ok) return Answer::Ok;
        // The failure does not end the test; Cancel lets the program go on.
        if (answers.empty()) {
            ADD_FAILURE() << "unscripted question: " << text;
            return Answer::Cancel;
        }
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }

    // FileDialogs: choices come from `open_choices` / `save_choices`; none means cancel.
    std::optional<FileChoice> show_open(const std::string& folder,
                                        const std::string& initial) override
    {
        // Noted before the choice is taken, so a cancelled dialog leaves its trace too.
        open_folders.push_back(folder);
        open_initial_names.push_back(initial);
        return take(open_choices);
    }
    std::optional<FileChoice> show_save_as(const std::string& folder,
                                           const std::string& initial) override
    {
        save_folders.push_back(folder);
        save_initial_names.push_back(initial);
        return take(save_choices);
    }
    // The method file dialogs: choices from `method_open_choices` / `method_save_choices`.
    std::optional<FileChoice> show_open_method(const std::string& folder,
                                               const std::string& initial) override
    {
        // The folders and names go into the same lists as for show_open, in order of the calls;
        // only the choices have a queue of their own.
        open_folders.push_back(folder);
        open_initial_names.push_back(initial);
        return take(method_open_choices);
    }
    std::optional<FileChoice> show_save_method(const std::string& folder,
                                               const std::string& initial) override
    {
        save_folders.push_back(folder);
        save_initial_names.push_back(initial);
        return take(method_save_choices);
    }
    // Each call takes the next of open_many_choices; none means cancel.
    std::vector<FileChoice> show_open_many(const std::string& folder) override
    {
        // Adds a folder but no initial name, so the two lists can drift apart: show_open_many
        // followed by show_open gives two folders and one name.
        open_folders.push_back(folder);
        if (open_many_choices.empty()) return {};
        auto v = open_many_choices.front();
        open_many_choices.pop_front();
        return v;
    }

    void set_text(const std::string& t) override { clipboard_text = t; ++clipboard_writes; }
    void set_busy(bool b) override { busy_history.push_back(b); }
    void process_events() override
    {
        // The callback comes before the posted tasks, so a task it posts is already queued when
        // run_posted is called.
        ++event_pumps;
        if (on_process_events) on_process_events();
        run_posted();
    }
    void post(std::function<void()> task) override { posted.post(std::move(task)); }
    void run_posted() { posted.run_all(); }

    // DrawingSurface
    void clear() override { draw_ops.push_back({DrawOp::Clear}); }
    void set_pen(Rgb c, int w) override { draw_ops.push_back({DrawOp::Pen, c, w}); }
    void line(double x1, double y1, double x2, double y2) override
    {
        // The colour and width stay at their defaults here; those in force are in the last Pen
        // entry before this one.
        draw_ops.push_back({DrawOp::Line, {}, 0, x1, y1, x2, y2});
    }
    void fill_rect(double x1, double y1, double x2, double y2, Rgb c) override
    {
        draw_ops.push_back({DrawOp::Fill, c, 0, x1, y1, x2, y2});
    }
    void pixels(const PixelCover& cover, Rgb c) override
    {
        DrawOp op{DrawOp::Pixels, c};
        cover.each_lit([&op](int x, int y) { op.points.emplace_back(x, y); });
        draw_ops.push_back(std::move(op));
    }
    void text(double x, double y, const std::string& t, TextAnchor a, Rgb c) override
    {
        draw_ops.push_back({DrawOp::Text, c, 0, x, y, x, y, t, a});
    }
    void copy_picture(double left, double top, double right, double bottom) override
    {
        // Kept out of draw_ops, so copying does not count as drawing; the kind Fill only fills the
        // field here.
        picture_copies.push_back({DrawOp::Fill, {}, 0, left, top, right, bottom});
    }
    // The texts drawn since the last clear, in order.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> found;
        for (const auto& op : draw_ops) {
            // Text A, Clear, Text B gives just B.
            if (op.kind == DrawOp::Clear) found.clear();
            if (op.kind == DrawOp::Text) found.push_back(op.text);
        }
        return found;
    }
    // Counts over the whole of draw_ops, unlike texts(): Line, Clear, Line gives 2. Each
    // comparison adds 0 or 1.
    int lines_drawn() const
    {
        int n = 0;
        for (const auto& op : draw_ops) n += op.kind == DrawOp::Line;
        return n;
    }

    // SettingsDialogs: each dialog is handed to its script, which plays the
    // operator; without a script the dialog closes at once, as by its close box.
    void show_modal(Sweep& d) override { play(on_sweep_dialog, d, "Sweep"); }
    void show_modal(FormKurvoDlg& d) override { play(on_recording_dialog, d, "FormKurvoDlg"); }
    void show_modal(FormXYChannel& d) override { play(on_channel_dialog, d, "FormXYChannel"); }
    void show_modal(CommentDlg& d) override { play(on_comment_dialog, d, "CommentDlg"); }
    void show_modal(SeriesDialog& d) override { play(on_series_dialog, d, "SeriesDialog"); }

    // HelpViewer
    void show_help(int context) override { help_contexts.push_back(context); }

    // DdeLink: a companion that accepts when dde_available (else the
    // conversation fails as dde_refusal says) and answers each command with
    // the next of dde_results (Ok when none is scripted), or not at all
    // while dde_silent.
    void terminate() override { ++dde_terminations; }
    DdeOpen initiate(const std::string& service, const std::string& topic) override
    {
        // Recorded for a refused conversation as well, in the form service|topic.
        dde_initiations.push_back(service + "|" + topic);
        return dde_available ? DdeOpen::Ok : dde_refusal;
    }
    void send(const std::string& command) override { dde_commands.push_back(command); }
    std::optional<DdeResult> answer() override
    {
        // Counts silent polls too. Answers are tied to polls and not to send(): two polls after
        // one command take two results.
        ++dde_answer_polls;
        // Leaves dde_results as it is, so scripted results are still there once dde_silent is
        // cleared.
        if (dde_silent) return std::nullopt;
        if (dde_results.empty()) return DdeResult::Ok;
        DdeResult r = dde_results.front();
        dde_results.pop_front();
        return r;
    }

    std::map<Control, ControlState> controls;
    Size client{640, 480};
    std::string caption = "KURVO";
    int repaint_requests = 0;
    int close_requests = 0;
    std::function<void()> on_repaint;

    std::vector<Message> messages;
    std::deque<Answer> answers;
    std::function<void()> while_message_open;

    // An empty optional scripts a cancel between two choices: {a, nullopt, b} picks a, cancels,
    // then picks b. An empty queue cancels as well.
    std::deque<std::optional<FileChoice>> open_choices;
    std::deque<std::optional<FileChoice>> save_choices;
    std::deque<std::optional<FileChoice>> method_open_choices;
    std::deque<std::optional<FileChoice>> method_save_choices;
    std::deque<std::vector<FileChoice>> open_many_choices;
    std::vector<std::string> open_initial_names;
    std::vector<std::string> save_initial_names;
    std::vector<std::string> open_folders;  // the folder each dialog opened in
    std::vector<std::string> save_folders;

    std::string clipboard_text;
    int clipboard_writes = 0;
    std::vector<bool> busy_history;
    int event_pumps = 0;
    std::function<void()> on_process_events;
    PostedTasks posted;
    std::vector<DrawOp> draw_ops;
    std::vector<DrawOp> picture_copies;  // the areas copied, as corners

    std::vector<std::string> dialogs_shown;
    std::function<void(Sweep&)> on_sweep_dialog;
    std::function<void(FormKurvoDlg&)> on_recording_dialog;
    std::function<void(FormXYChannel&)> on_channel_dialog;
    std::function<void(CommentDlg&)> on_comment_dialog;
    std::function<void(SeriesDialog&)> on_series_dialog;

    std::vector<int> help_contexts;

    // With these defaults initiate() fails with NoCompanion; dde_refusal is ignored once
    // dde_available is set.
    bool dde_available = false;
    DdeOpen dde_refusal = DdeOpen::NoCompanion;
    bool dde_silent = false;
    int dde_terminations = 0;
    int dde_answer_polls = 0;
    std::vector<std::string> dde_initiations;
    std::vector<std::string> dde_commands;
    std::deque<DdeResult> dde_results;

private:
    // Dialog is deduced from both arguments, so a script paired with the wrong dialog does not
    // compile. The name is noted even without a script.
    template <typename Dialog>
    void play(const std::function<void(Dialog&)>& script, Dialog& dialog, const char* name)
    {
        dialogs_shown.push_back(name);
        if (script) script(dialog);
    }

    static std::optional<FileChoice> take(std::deque<std::optional<FileChoice>>& q)
    {
        if (q.empty()) return std::nullopt;
        auto v = q.front();
        q.pop_front();
        return v;
    }
};

}  // namespace kurvo::testing
