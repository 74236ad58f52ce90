#pragma once

#include <filesystem>

namespace kurvo::shell {

// What Qt itself remembers for the program (the file dialogs' history and
// view) is kept in the program's own configuration folder, beside its
// settings, instead of the user's shared Qt settings. Call it before the
// first window is made.
void keep_qt_settings_in(const std::filesystem::path& config_folder);

}  // namespace kurvo::shell
