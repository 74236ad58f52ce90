/*
 * Starts the program and runs Qt's event loop. Clock, board and settings are created before the
 * window that is handed them, so on return from main they are destroyed after it.
 */
#include <QApplication>
#include <QFileInfo>

#include "app/shell/kurvo_window.h"
#include "data/settings.h"
#include "driver/clock.h"
#include "driver/simulated_board.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const std::filesystem::path folder = kurvo::config_directory();

    kurvo::SystemClock clock;
    kurvo::SimulatedBoard board(clock, folder);
    kurvo::Settings settings(program.completeBaseName().toStdString(), folder);

    kurvo::shell::KurvoWindow window(board, settings, clock,
                                     program.absolutePath().toStdString());
    window.show();
    return app.exec();
}
