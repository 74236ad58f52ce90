/*
 * Picks the program's folders from environment variables, read anew on every call; the first
 * usable one in each function's order wins. Only paths are computed: no folder is created or
 * checked for existence.
 */
#include "base/user_folders.h"

#include <cstdlib>
#include <string>

namespace kurvo {
namespace {

std::filesystem::path environment_path(const char* name)
{
    // getenv gives null for an unset variable; returning an empty path makes unset and
    // set-but-empty alike to the callers' empty() tests.
    const char* value = std::getenv(name);
    return value != nullptr ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path folder_without_trailing_slash(std::filesystem::path folder)
{
    // Normalising keeps a final slash: "/run//user/" becomes "/run/user/", and the loop then
    // leaves "/run/user". The size test preserves the root "/".
    std::string text = folder.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

std::filesystem::path config_directory()
{
    // The override is taken as given, without a kurvo subfolder.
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

std::filesystem::path runtime_directory()
{
    // A relative runtime folder would differ from one program to the next.
    if (auto runtime = environment_path("XDG_RUNTIME_DIR"); runtime.is_absolute())
        return folder_without_trailing_slash(runtime);
    if (auto tmp = environment_path("TMPDIR"); !tmp.empty())
        return folder_without_trailing_slash(tmp);
    return "/tmp";
}

}  // namespace kurvo
