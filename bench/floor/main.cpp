// The floor for KURVO's whole-process figures: an empty Qt main window with
// the same Japanese menu bar and a 50 ms timer that does nothing, built in
// the same tree with the same flags.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include "shell/menu_tree.h"
#include "state/main_window.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("KURVO - (無題)");
    QMenu* menu = nullptr;
    for (const kurvo::shell::MenuEntry& entry : kurvo::shell::menu_tree()) {
        if (entry.is_menu)
            menu = window.menuBar()->addMenu(QString::fromUtf8(entry.caption));
        else if (!entry.caption)
            menu->addSeparator();
        else
            menu->addAction(QString::fromUtf8(entry.caption))->setShortcut(entry.shortcut);
    }
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [] {});
    timer.start(kurvo::kTimerIntervalMs);
    window.resize(960, 720 + window.menuBar()->sizeHint().height());
    window.show();
    return app.exec();
}
