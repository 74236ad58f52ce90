#pragma once

#include <filesystem>

namespace kurvo {

// Per-user configuration folder: $KURVO_CONFIG_DIR when set, else
// $XDG_CONFIG_HOME/kurvo, else ~/.config/kurvo.
std::filesystem::path config_directory();

// Per-user state folder of the journals: $KURVO_CONFIG_DIR when set (tests
// keep everything there), else $XDG_STATE_HOME/kurvo, else
// ~/.local/state/kurvo.
std::filesystem::path journal_directory();

// Per-user runtime folder of the sockets: $XDG_RUNTIME_DIR when it is set to
// an absolute path, else the temporary folder ($TMPDIR, else /tmp), which
// other users may share. Normalised, without a trailing "/".
std::filesystem::path runtime_directory();

}  // namespace kurvo
