/*
 * Maps menu items and toolbar buttons to the functions that carry them out. Those functions live
 * in other modules; this one adds the checks and follow-up calls around them, such as refusing a
 * save while a trigger waits and refreshing the current range after a step that may change it. A
 * source without a case does nothing. The headless run starts and ends its sweeps through the same
 * function, so a change here reaches it too.
 */
#include "app/commands.h"

#include "app/current_display.h"
#include "app/document.h"
#include "app/help_topics.h"
#include "app/method_file.h"
#include "app/overlays.h"
#include "app/run_control.h"
#include "app/run_hold.h"
#include "app/series_run.h"
#include "app/trigger.h"
#include "app/trigger_directory.h"
#include "app/zoom.h"
#include "base/version.h"
#include "dialogs/comment.h"
#include "dialogs/formkurv.h"
#include "dialogs/xych.h"
#include "state/main_window.h"

namespace kurvo {

void run_command(MainWindow& window, Control source)
{
    // The writer lets the message loop run; nothing may start a second save
    // or touch the store under it meanwhile.
    if (window.saving) return;

    // Where a menu item and a button share a command, their labels stand together, so a change
    // reaches both.
    switch (source) {
    case Control::IDM_FILENEW:
    case Control::ClearButton:
        file_new_command(window);
        break;
    case Control::IDM_FILEOPEN:
        file_open(window);
        break;
    case Control::IDM_FILESAVE:
        // Overwrite-save does what its caption says: save under the present
        // name, or ask for one when the document is untitled.
        if (!refuse_while_trigger_waits(window, "保存して")) file_save(window);
        break;
    case Control::IDM_FILESAVEAS:
        // The refusal is tested first: when it returns true, no file name is asked for and the
        // sample number is not moved on.
        if (!refuse_while_trigger_waits(window, "保存して")) file_save_as_command(window);
        break;
    case Control::IDM_FILEOVERLAY:
        add_overlays_command(window);
        break;
    case Control::IDM_FILEOVERLAYCLEAR:
        clear_overlays_command(window);
        break;
    case Control::IDM_EXIT:
        // Only asks the window to close; unsaved data is not asked about on this path before that
        // request.
        file_exit(window);
        break;
    case Control::IDM_EDITCOPY:
        copy_samples_to_clipboard(window);
        break;
    case Control::IDM_EDITCOPYPICTURE:
        copy_chart_picture(window);
        break;
    case Control::IDM_VIEWHORZEXPAND:
    case Control::HorzExpandButton:
        expand_horizontal_command(window);
        break;
    case Control::IDM_VIEWHORZSHRINK:
    case Control::HorzShrinkButton:
        shrink_horizontal_command(window);
        break;
    case Control::IDM_VIEWVERTEXPAND:
    case Control::VertExpandButton:
        expand_vertical_command(window);
        break;
    case Control::IDM_VIEWVERTSHRINK:
    case Control::VertShrinkButton:
        shrink_vertical_command(window);
        break;
    case Control::IDM_VIEWHOME:
    case Control::HomeButton:
        home_command(window);
        break;
    case Control::IDM_VIEWFIT:
    case Control::FitButton:
        fit_command(window);
        break;
    case Control::IDM_SETUPSWEEP:
        open_sweep_settings(window);
        break;
    case Control::ID_SETUP_RECORD:
        open_recording_settings(window);
        break;
    case Control::IDM_SETUPCOMMENT:
        show_comment_dialog(window);
        break;
    case Control::ID_ENV_CHANNEL:
        // The range is read again however the dialog ended, since its outcome is not looked at
        // here.
        show_channel_dialog(window);
        // The current channel or the operator's range may have changed.
        current_range_changed(window);
        break;
    case Control::IDM_CONTROLCONTINUE:
    case Control::ContinueButton:
        start_run(window);
        break;
    case Control::IDM_CONTROLPAUSE:
    case Control::PauseButton:
        // A running series is tested first, so the button ends the series; stop_run is reached
        // only when no series is running.
        if (series_running(window))
            stop_series(window);
        else
            stop_run(window);
        break;
    case Control::IDM_CONTROLSERIES:
        open_series_dialog(window);
        break;
    case Control::IDM_CONTROLHOLD:
    case Control::HoldButton:
        hold_or_resume(window);
        break;
    case Control::IDM_SETUPMETHODOPEN:
        // The outcome of the load is not looked at, so the range is read again even when nothing
        // was loaded.
        load_method_command(window);
        // A method file may set the board's current range.
        current_range_changed(window);
        break;
    case Control::IDM_SETUPMETHODSAVE:
        save_method_command(window);
        break;
    case Control::IDM_TRIGGERFILE:
        choose_trigger_directory(window);
        break;
    case Control::IDM_CONTROLTRIGGER:
        send_trigger(window);
        break;
    // This button shares its case with no menu item.
    case Control::OptionButton:
        toggle_driver_sweep(window);
        break;
    case Control::ID_ENV_ADDASETUP:
        // This and the next two cases go straight to the driver, which is given the main window's
        // handle.
        window.driver.SetupAnalogue(window.handle);
        break;
    case Control::ID_ENV_VERSION:
        window.driver.AboutAnalogue(window.handle);
        break;
    case Control::ID_HELP_ANALOGUE:
        window.driver.AnalogueWinHelp(window.handle);
        break;
    case Control::IDM_HELPINDEX:
    case Control::ID_HELP_KEYWORD:
    case Control::ID_HELP_HELP:
        // Each of them stands for F1 pressed in the main window.
        press_f1_in_main_window(window);
        break;
    case Control::IDM_HELPABOUT:
        window.ui.messages.message_box(kSoftwareName, window.document.app_title,
                                       Buttons::Ok, Icon::None);
        break;
    default:
        // ReadyButton has no command.
        break;
    }
}

}  // namespace kurvo
