#include "base/user_folders.h"

#include <cstdlib>

namespace kurvo {
namespace {

std::filesystem::path environment_path(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::filesystem::path(value) : std::filesystem::path();
}

}  // namespace

std::filesystem::path config_directory()
{
    if (auto own = environment_path("KURVO_CONFIG_DIR"); !own.empty()) return own;
    if (auto xdg = environment_path("XDG_CONFIG_HOME"); !xdg.empty()) return xdg / "kurvo";
    return environment_path("HOME") / ".config" / "kurvo";
}

std::filesystem::path journal_directory()
{
    if (auto own = environment_path("KURVO_CONFIG_DIR"); !own.empty()) return own;
    if (auto state = environment_path("XDG_STATE_HOME"); !state.empty()) return state / "kurvo";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / ".local" / "state" / "kurvo";
}

}  // namespace kurvo
