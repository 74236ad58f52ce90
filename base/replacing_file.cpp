#include "base/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace kurvo {

namespace {

constexpr std::size_t kBufferLimit = 64 * 1024;
constexpr unsigned kNameAttempts = 100;
// A temporary file not written for this long belongs to a write that was
// killed: a live one is written again within moments.
constexpr time_t kStaleSeconds = 60;

// ".kurvo-" and eight lowercase hexadecimal digits and ".tmp", as
// open_temporary names them.
bool is_temporary_name(const std::string& name)
{
    constexpr std::string_view kPrefix = ".kurvo-";
    constexpr std::string_view kSuffix = ".tmp";
    constexpr std::size_t kDigits = 8;
    if (name.size() != kPrefix.size() + kDigits + kSuffix.size()) return false;
    if (name.compare(0, kPrefix.size(), kPrefix) != 0 ||
        name.compare(kPrefix.size() + kDigits, kSuffix.size(), kSuffix) != 0)
        return false;
    for (std::size_t i = kPrefix.size(); i < kPrefix.size() + kDigits; ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f'))) return false;
    return true;
}

// Follows a symbolic link, so that the link stays and its file is replaced.
std::string resolved_target(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return path;
    return resolved;
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& path) : target_(resolved_target(path))
{
    // Filled up to the limit before each write; reserved once, not grown.
    buffer_.reserve(kBufferLimit + 4096);
    struct stat info {};
    const bool exists = ::stat(target_.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        open_in_place();
        return;
    }
    // The rename below would replace a file whatever its permissions; a file
    // the operator protected is refused as a direct create would refuse it,
    // and left untouched.
    if (exists) {
        const int probe = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        if (probe < 0) {
            fail(errno);
            return;
        }
        ::close(probe);
    }
    const int refused = open_temporary();
    if (exists && (refused == EACCES || refused == EPERM)) {
        // The folder takes no new file, but the file itself may be written.
        // Written in place, the old content is gone from the first byte on:
        // a failure halfway (a full disk) leaves the file cut short.
        open_in_place();
        return;
    }
    if (refused != 0) {
        fail(refused);
        return;
    }
    // The replacement keeps the permissions the old file had.
    if (exists && ::fchmod(fd_, info.st_mode & 07777) != 0) fail(errno);
}

ReplacingFile::~ReplacingFile()
{
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

void ReplacingFile::open_in_place()
{
    // Opened without waiting: a pipe that nobody reads would otherwise hold
    // the window for good. It is refused at once instead; the writes then
    // wait as usual.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd_ < 0) {
        fail(errno);
        return;
    }
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) fail(errno);
}

int ReplacingFile::open_temporary()
{
    // Short and of fixed length, so that a target name near the file
    // system's limit still leaves room for it.
    const std::filesystem::path folder = std::filesystem::path(target_).parent_path();
    for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, ".kurvo-%08x.tmp",
                      (static_cast<unsigned>(::getpid()) << 8 | attempt) & 0xFFFFFFFFu);
        const std::string path = (folder / name).string();
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            temporary_ = path;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

void ReplacingFile::remove_stale_temporaries() const
{
    // The file system's own time of the new temporary file is "now", so no
    // clock is read and a server's clock that runs apart does no harm.
    struct stat own {};
    if (temporary_.empty() || fd_ < 0 || ::fstat(fd_, &own) != 0) return;
    const std::filesystem::path folder = std::filesystem::path(temporary_).parent_path();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::filesystem::path& path = entry.path();
        if (!is_temporary_name(path.filename().string()) || path == temporary_) continue;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid() || own.st_mtim.tv_sec - info.st_mtim.tv_sec <= kStaleSeconds)
            continue;
        ::unlink(path.c_str());
    }
}

void ReplacingFile::write(std::string_view bytes)
{
    if (!ok()) return;
    buffer_.append(bytes);
    // Whole pieces only, so that no write ends inside a page the next one
    // has to fill again: that costs the kernel a tenth more.
    if (buffer_.size() >= kBufferLimit) write_out(buffer_.size() / kBufferLimit * kBufferLimit);
}

void ReplacingFile::write_out(std::size_t length)
{
    std::size_t done = 0;
    while (ok() && done < length) {
        const ssize_t written = ::write(fd_, buffer_.data() + done, length - done);
        if (written < 0) {
            if (errno != EINTR) fail(errno);
            continue;
        }
        done += static_cast<std::size_t>(written);
    }
    buffer_.erase(0, length);
}

bool ReplacingFile::commit()
{
    if (ok()) write_out(buffer_.size());
    // A full disk may show only when the data reach it.
    if (ok() && !temporary_.empty() && ::fsync(fd_) != 0) fail(errno);
    if (fd_ >= 0) {
        const int closed = ::close(fd_);
        fd_ = -1;
        if (closed != 0) fail(errno);
    }
    if (ok() && !temporary_.empty() && ::rename(temporary_.c_str(), target_.c_str()) != 0)
        fail(errno);
    committed_ = ok();
    return committed_;
}

void ReplacingFile::fail(int error)
{
    if (error_ == 0) error_ = error != 0 ? error : EIO;
}

}  // namespace kurvo
