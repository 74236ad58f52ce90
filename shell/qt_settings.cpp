/*
 * Sets the user-scope folder for both QSettings formats; QSettings objects that exist already keep
 * their path, so this must come first.
 */
#include "shell/qt_settings.h"

#include <QSettings>
#include <QString>

namespace kurvo::shell {

void keep_qt_settings_in(const std::filesystem::path& config_folder)
{
    const QString folder = QString::fromStdString(config_folder.string());
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, folder);
}

}  // namespace kurvo::shell
