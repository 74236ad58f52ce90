// Writes the application icon as PNG files for the desktop's icon theme:
// icon_export FOLDER writes FOLDER/<n>x<n>/apps/kurvo.png for each size.

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>

#include "shell/pictures.h"

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: icon_export FOLDER\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QString("%1/%2x%2/apps").arg(folder).arg(size);
        if (!QDir().mkpath(dir) ||
            !kurvo::shell::application_icon_pixmap(size).save(dir + "/kurvo.png")) {
            std::fprintf(stderr, "icon_export: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
