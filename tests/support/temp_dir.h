/*
 * Ties a directory on disk to one object's lifetime: failing to create it throws, failing to
 * delete it is ignored.
 */
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace kurvo::testing {

// A fresh folder below the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir()
    {
        std::random_device seed;
        // Two random draws keep the folders of tests running at once apart.
        path_ = std::filesystem::temp_directory_path() /
                ("kurvo-test-" + std::to_string(seed()) + std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir()
    {
        std::error_code ignored;
        // Without owner write permission on the folder its entries could not be removed;
        // subfolders keep their own permissions.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy's destructor would delete the folder while the original still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace kurvo::testing
