#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "state/pixel_cover.h"

// The measurement logic reaches the main window only through these small
// interfaces. The Qt shell implements them; tests script them.

namespace kurvo {

// Every control, menu item and timer of the main window that the logic touches.
enum class Control {
    // menus and their items
    IDM_FILE, IDM_FILENEW, IDM_FILEOPEN, IDM_FILESAVE, IDM_FILESAVEAS,
    IDM_FILEOVERLAY, IDM_FILEOVERLAYCLEAR, IDM_EXIT,
    IDM_EDIT, IDM_EDITCOPY, IDM_EDITCOPYPICTURE,
    IDM_VIEW, IDM_VIEWHORZEXPAND, IDM_VIEWHORZSHRINK, IDM_VIEWVERTEXPAND, IDM_VIEWVERTSHRINK,
    IDM_VIEWHOME, IDM_VIEWFIT,
    IDM_SETUP, IDM_SETUPSWEEP, ID_SETUP_RECORD, IDM_SETUPCOMMENT, IDM_SETUPMETHODOPEN,
    IDM_SETUPMETHODSAVE, IDM_TRIGGERFILE,
    IDM_CONTROL, IDM_CONTROLCONTINUE, IDM_CONTROLPAUSE, IDM_CONTROLHOLD, IDM_CONTROLSERIES,
    IDM_CONTROLTRIGGER,
    ID_ENV, ID_ENV_CHANNEL, ID_ENV_ADDASETUP, ID_ENV_VERSION,
    IDM_HLEP, IDM_HELPINDEX, ID_HELP_KEYWORD, ID_HELP_ANALOGUE, ID_HELP_HELP, IDM_HELPABOUT,
    // toolbar
    ToolBar, ReadyButton, ContinueButton, PauseButton, HoldButton, ClearButton, OptionButton,
    HorzExpandButton, HorzShrinkButton, VertExpandButton, VertShrinkButton, HomeButton,
    FitButton, XText, YText, StatusText,
    // plot, sweep pad, status bar
    Panel3DStatusBar, PanelSweepPad, Option3DUp, Option3DDown, Panel3DTimes,
    HScrollBar, VScrollBar,
    ImageBegin, ImageRest, ImageLow, ImageHigh,
    IntTimer,
};

struct Size {
    int width = 0;
    int height = 0;
};

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

class Controls {
public:
    virtual ~Controls() = default;
    virtual void set_enabled(Control control, bool enabled) = 0;
    virtual void set_visible(Control control, bool visible) = 0;
    // Captions are UTF-8.
    virtual void set_caption(Control control, const std::string& caption) = 0;
    // Scroll bar positions; option buttons and the hold button use -1 (set,
    // pressed in) and 0 (cleared); markers 1 (drawn light, so that the trace
    // shows through) and 0.
    virtual void set_value(Control control, int value) = 0;
    virtual int value(Control control) const = 0;
    virtual void set_range(Control control, int minimum, int maximum, int small_change,
                           int large_change) = 0;
    virtual void move(Control control, Rect place) = 0;
    virtual Size size(Control control) const = 0;
    // Draws a control again at once (the status bar during a save).
    virtual void refresh(Control control) = 0;

    virtual Size client_size() const = 0;
    virtual std::string window_caption() const = 0;
    virtual void set_window_caption(const std::string& caption) = 0;
    // Asks for the main window's paint handler to run.
    virtual void request_repaint() = 0;
    // Asks the main window to close; the close goes through the close query.
    virtual void close_window() = 0;
};

enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Icon { None, Exclamation };
enum class Answer { Ok, Yes, No, Cancel };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Modal: returns when the operator has answered.
    virtual Answer message_box(const std::string& text, const std::string& title, Buttons buttons,
                               Icon icon) = 0;
};

struct FileChoice {
    std::string path;   // full path as chosen
    std::string title;  // the file's name without its directory
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Modal; nullopt when cancelled. The dialog opens in folder (empty: the
    // dialog's own choice) with initial_name put into its file name.
    virtual std::optional<FileChoice> show_open(const std::string& folder,
                                                const std::string& initial_name) = 0;
    virtual std::optional<FileChoice> show_save_as(const std::string& folder,
                                                   const std::string& initial_name) = 0;
    // The same for method files.
    virtual std::optional<FileChoice> show_open_method(const std::string& folder,
                                                       const std::string& initial_name) = 0;
    virtual std::optional<FileChoice> show_save_method(const std::string& folder,
                                                       const std::string& initial_name) = 0;
    // Open for one or more existing files; empty when cancelled.
    virtual std::vector<FileChoice> show_open_many(const std::string& folder) = 0;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Empties the clipboard and puts plain text (UTF-8) on it.
    virtual void set_text(const std::string& text) = 0;
};

class BusyPointer {
public:
    virtual ~BusyPointer() = default;
    virtual void set_busy(bool busy) = 0;
};

class EventPump {
public:
    virtual ~EventPump() = default;
    // Lets the message loop run once: pending paints, clicks and timer ticks.
    virtual void process_events() = 0;
    // Runs task from the message loop once the present handler has returned,
    // in the order posted.
    virtual void post(std::function<void()> task) = 0;
};

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Which point of a text's box stands at the position given for it.
enum class TextAnchor { TopLeft, TopRight, BottomCentre, BottomRight, MiddleLeft, MiddleRight };

// The plot's drawing surface. Coordinates are view units (pixels) in double
// precision: positions far outside the window are clipped by the surface.
class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;
    virtual void clear() = 0;
    virtual void set_pen(Rgb colour, int width) = 0;
    virtual void line(double x1, double y1, double x2, double y2) = 0;
    virtual void fill_rect(double x1, double y1, double x2, double y2, Rgb colour) = 0;
    // Every pixel the cover holds lit in the colour, above what was drawn
    // before: the trace of a big store, reduced to its pixels.
    virtual void pixels(const PixelCover& cover, Rgb colour) = 0;
    // One line of UTF-8 text in the window's font, above every line drawn
    // before or after it until the next clear. Laid out once here: the
    // frame's labels, never the trace.
    virtual void text(double x, double y, const std::string& utf8, TextAnchor anchor,
                      Rgb colour) = 0;
    // Empties the clipboard and puts on it a picture of that part of the
    // surface as drawn so far.
    virtual void copy_picture(double left, double top, double right, double bottom) = 0;
};

class Sweep;
class FormKurvoDlg;
class FormXYChannel;
class CommentDlg;
class SeriesDialog;

// The four modal settings dialogs and the series dialog. The logic object
// holds the dialog's form and one function per operator action; the window
// shows the form, reports each action to it and closes when the logic says so.
class SettingsDialogs {
public:
    virtual ~SettingsDialogs() = default;
    virtual void show_modal(Sweep& dialog) = 0;
    virtual void show_modal(FormKurvoDlg& dialog) = 0;
    virtual void show_modal(FormXYChannel& dialog) = 0;
    virtual void show_modal(CommentDlg& dialog) = 0;
    virtual void show_modal(SeriesDialog& dialog) = 0;
};

// The program's help viewer.
class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    // Opens the help file at a context number; 0 opens its contents.
    virtual void show_help(int context) = 0;
};

// How a command ended: done, rejected by the companion, not answered within
// the caller's time-out, or lost with the connection.
enum class DdeResult { Ok, Rejected, TimedOut, Failed };

// How an attempt to open a conversation ended.
enum class DdeOpen {
    Ok,
    NoCompanion,      // nothing listens under the service's name
    HeldByOtherUser,  // the name belongs to another user's program
    Failed,           // anything else
};

// The conversation held by the window's hidden DDE control with a companion
// application. Nothing here waits: a command is sent, and its answer is
// asked for again until it has come; the caller keeps the time-out.
class DdeLink {
public:
    virtual ~DdeLink() = default;
    // Ends the conversation, if one is held.
    virtual void terminate() = 0;
    // Opens a conversation with service and topic.
    virtual DdeOpen initiate(const std::string& service, const std::string& topic) = 0;
    // Sends one command; its acknowledgement is collected by answer().
    virtual void send(const std::string& command) = 0;
    // The acknowledgement of the command sent last, or nullopt while it has
    // not come yet.
    virtual std::optional<DdeResult> answer() = 0;
};

// Everything of the window that the logic uses, in one place.
struct WindowPorts {
    Controls& controls;
    MessageBoxes& messages;
    FileDialogs& files;
    Clipboard& clipboard;
    BusyPointer& busy;
    EventPump& events;
    DrawingSurface& surface;
    SettingsDialogs& dialogs;
    HelpViewer& help;
    DdeLink& dde;
};

}  // namespace kurvo
