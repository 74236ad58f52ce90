/*
 * Refuses a driver library that someone other than the operator or root could replace or rewrite.
 * The path is resolved to the real file, then that file and the folders around it go through the
 * same owner and mode test. The first objection found is returned as a full sentence, and an empty
 * string means there was none.
 */
#include "driver/library_permissions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace kurvo {
namespace {

std::string named(const std::filesystem::path& library)
{
    return "アナログドライバ " + library.string();
}

// What is wrong with one file or folder, or nothing.
std::optional<std::string> who_may_change(const std::filesystem::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return "の状態を調べられません（" + std::string(std::strerror(errno)) + "）";
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        return "は他の利用者（uid " + std::to_string(info.st_uid) + "）の所有です";
    // Either bit is enough: mode 0775 is refused for its group write bit, while 0755 passes.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "はグループまたは他の利用者が書き換えられます";
    return std::nullopt;
}

}  // namespace

std::string library_permission_problem(const std::filesystem::path& library)
{
    const char* const refused = "。他の利用者が書き換えられるライブラリは読み込みません。";
    std::error_code error;
    const std::filesystem::path given = std::filesystem::absolute(library, error);
    const std::filesystem::path file = std::filesystem::canonical(given, error);
    if (error) return named(library) + " の場所を調べられません（" + error.message() + "）。";
    if (auto why = who_may_change(file)) return named(library) + " " + *why + refused;

    // Whoever may write a folder may put another file in the library's place.
    std::vector<std::filesystem::path> folders{file.parent_path()};
    const std::filesystem::path link_folder =
        std::filesystem::canonical(given.parent_path(), error);
    // For a link /a/x.so to /b/y.so both /b and /a are tested; for a plain file the two folders
    // are the same and one test does.
    if (!error && link_folder != folders.front()) folders.push_back(link_folder);
    for (const std::filesystem::path& folder : folders)
        if (auto why = who_may_change(folder))
            return named(library) + " のフォルダ " + folder.string() + " " + *why + refused;
    return {};
}

}  // namespace kurvo
