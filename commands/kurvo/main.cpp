#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include "app/run_journal.h"
#include "base/clock.h"
#include "boards/simulated/board_choice.h"
#include "boards/simulated/simulated_board.h"
#include "boards/simulated_qt/qt_board_windows.h"
#include "driver/driver_choice.h"
#include "driver/library_trial.h"
#include "shell/kurvo_window.h"
#include "shell/qt_settings.h"
#include "shell/qt_translations.h"
#include "shell/termination_signals.h"
#include "state/settings.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const auto qt_texts = kurvo::shell::install_japanese_qt_texts();
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const std::filesystem::path folder = kurvo::config_directory();
    kurvo::shell::keep_qt_settings_in(folder);

    // A driver library is tried by the check program beside this one first.
    const std::filesystem::path driver_check =
        std::filesystem::path(program.absolutePath().toStdString()) / kurvo::kDriverCheckProgram;
    kurvo::SystemClock clock;
    // Each start draws other noise on the simulated board.
    kurvo::DriverChoice board =
        kurvo::open_board_driver(clock, folder, driver_check, kurvo::seed_from(clock));
    if (!board.problem.empty())
        QMessageBox::warning(nullptr, "KURVO", QString::fromStdString(board.problem));
    // A loaded driver shows its own windows; the simulated board shows them here.
    kurvo::shell::QtBoardWindows board_windows;
    if (auto* simulated = dynamic_cast<kurvo::SimulatedBoard*>(board.driver.get()))
        simulated->set_windows(&board_windows);
    kurvo::Settings settings(program.completeBaseName().toStdString(), folder);

    kurvo::shell::KurvoWindow window(*board.driver, settings, clock,
                                     program.absolutePath().toStdString());
    board_windows.set_help([&window](int context) { window.show_help(context); });
    // Logging out, shutting down or Ctrl+C: an orderly close that cannot
    // ask, then the end the signal asked for, from whatever dialog is open.
    kurvo::shell::TerminationSignals termination([&window](int signal_number) {
        window.close_on_signal();
        kurvo::shell::end_by_signal(signal_number);
    });
    window.show();
    QTimer::singleShot(0, &window, [&window] { kurvo::offer_recovery(window.logic()); });
    return app.exec();
}
