#include "formats/journal_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "formats/sample_limits.h"

namespace kurvo {
namespace {

constexpr char kMagic[8] = {'K', 'U', 'R', 'V', 'O', 'J', 'N', 'L'};
constexpr std::size_t kFileHeaderSize = 12;
constexpr std::size_t kRecordOverhead = 1 + 2 + 4;  // type, length, checksum

void put16(uint8_t* at, uint16_t v)
{
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint32_t get32(const uint8_t* at)
{
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 |
           uint32_t{at[3]} << 24;
}

uint32_t checksum(const uint8_t* data, std::size_t size)
{
    return static_cast<uint32_t>(crc32(0L, data, static_cast<uInt>(size)));
}

// Writes all of data; false on any failure.
bool write_all(int fd, const uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string encode_fields(const std::map<std::string, std::string>& fields)
{
    // Short values first: should a record ever be cut to fit, only the end
    // of a long annotation text goes, never a setting.
    constexpr std::size_t kShortValue = 64;
    std::string text;
    for (const bool short_pass : {true, false}) {
        for (const auto& [key, value] : fields) {
            if ((value.size() <= kShortValue) != short_pass) continue;
            // One field a line; a line break inside a value would start a
            // field of its own when read back.
            std::string clean = value;
            std::replace(clean.begin(), clean.end(), '\n', ' ');
            text += key + "=" + clean + "\n";
        }
    }
    return text;
}

std::map<std::string, std::string> decode_fields(const uint8_t* data, std::size_t size)
{
    std::map<std::string, std::string> fields;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
        start = end + 1;
    }
    return fields;
}

// Opens a journal for reading only if it is a regular file. Without
// blocking: a pipe or device named like a journal (or a link to one) would
// otherwise hold the window at startup for good.
int open_regular(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A journal read in pieces, so that reading a big store's journal never
// holds the whole file in memory at once.
class JournalBytes {
public:
    JournalBytes(int fd, std::size_t most) : fd_(fd), left_(most) {}

    // At least count bytes from the present place on, or false at the end.
    bool have(std::size_t count)
    {
        if (end_ - at_ >= count) return true;
        std::memmove(buffer_.data(), buffer_.data() + at_, end_ - at_);
        end_ -= at_;
        at_ = 0;
        while (end_ < count && left_ > 0) {
            const std::size_t room = std::min(buffer_.size() - end_, left_);
            const ssize_t n = ::pread(fd_, buffer_.data() + end_, room, offset_);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                left_ = 0;
                break;
            }
            end_ += static_cast<std::size_t>(n);
            left_ -= static_cast<std::size_t>(n);
            offset_ += n;
        }
        return end_ - at_ >= count;
    }
    const uint8_t* here() const { return buffer_.data() + at_; }
    void skip(std::size_t count) { at_ += count; }
    // Whether anything is left after the present place, read or not.
    bool more()
    {
        if (have(1)) return true;
        uint8_t byte = 0;
        return ::pread(fd_, &byte, 1, offset_) == 1;
    }

private:
    int fd_;
    std::size_t left_;
    off_t offset_ = 0;
    // Room for the largest record and the next read.
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(2 * (kRecordOverhead + 65535));
    std::size_t at_ = 0;
    std::size_t end_ = 0;
};

JournalContents read_from(int fd)
{
    JournalContents contents;
    // A journal holds at most the largest store's samples, 15 bytes each, and
    // a few records per run; anything much larger is not one of ours.
    constexpr std::size_t kLargestJournal =
        (16u << 20) + 16u * static_cast<std::size_t>(kLargestSampleCapacity);
    JournalBytes bytes(fd, kLargestJournal);

    if (!bytes.have(kFileHeaderSize) || std::memcmp(bytes.here(), kMagic, sizeof kMagic) != 0) {
        contents.status = JournalContents::Status::NotAJournal;
        return contents;
    }
    contents.version = get16(bytes.here() + 8);
    if (contents.version != kJournalVersion) {
        contents.status = JournalContents::Status::OtherVersion;
        return contents;
    }
    contents.status = JournalContents::Status::Read;
    bytes.skip(kFileHeaderSize);
    // Room for every sample the file can hold, taken at once.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        contents.samples.reserve(std::min<std::size_t>(static_cast<std::size_t>(info.st_size),
                                                       kLargestJournal) /
                                 (kRecordOverhead + 8));

    while (bytes.have(kRecordOverhead)) {
        const uint16_t length = get16(bytes.here() + 1);
        if (!bytes.have(kRecordOverhead + length)) break;
        const uint8_t* record = bytes.here();
        if (get32(record + 3 + length) != checksum(record, 3 + std::size_t{length})) break;
        const uint8_t* payload = record + 3;
        switch (static_cast<JournalRecord>(record[0])) {
        case JournalRecord::Sample:
            if (length == 8)
                contents.samples.push_back(
                    {static_cast<int16_t>(get16(payload)), static_cast<int16_t>(get16(payload + 2)),
                     static_cast<int16_t>(get16(payload + 4)),
                     static_cast<int16_t>(get16(payload + 6))});
            break;
        case JournalRecord::Cycle:
            // Stores of more than 32767 samples need the wide form.
            if (length == 2)
                contents.cycle_starts.push_back(static_cast<int16_t>(get16(payload)));
            else if (length == 4)
                contents.cycle_starts.push_back(static_cast<int32_t>(get32(payload)));
            break;
        case JournalRecord::Run:
            contents.run = decode_fields(payload, length);
            contents.stop.clear();
            break;
        case JournalRecord::Stop:
            contents.stop = decode_fields(payload, length);
            break;
        }
        bytes.skip(kRecordOverhead + length);
    }
    contents.damaged = bytes.more();
    return contents;
}

}  // namespace

JournalWriter::~JournalWriter()
{
    if (fd_ >= 0) {
        flush();
        ::close(fd_);
    }
}

bool JournalWriter::create(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::string name = (folder / "run-XXXXXX.journal").string();
    const int fd = ::mkostemps(name.data(), 8, O_CLOEXEC);
    if (fd < 0) return false;
    // Held until this program closes the journal, so that another program
    // never takes it for one left behind by a crash.
    uint8_t header[kFileHeaderSize] = {};
    std::memcpy(header, kMagic, sizeof kMagic);
    put16(header + 8, kJournalVersion);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !write_all(fd, header, sizeof header)) {
        ::close(fd);
        std::filesystem::remove(name, error);
        return false;
    }
    fd_ = fd;
    path_ = name;
    used_ = 0;
    lost_ = false;
    return true;
}

void JournalWriter::append(JournalRecord type, const uint8_t* payload, uint16_t length)
{
    if (fd_ < 0) return;
    const std::size_t size = kRecordOverhead + length;
    if (used_ + size > buffer_.size()) flush();
    if (size > buffer_.size()) {
        lost_ = true;
        return;
    }
    uint8_t* at = buffer_.data() + used_;
    at[0] = static_cast<uint8_t>(type);
    put16(at + 1, length);
    std::memcpy(at + 3, payload, length);
    put32(at + 3 + length, checksum(at, 3 + std::size_t{length}));
    used_ += size;
}

void JournalWriter::append_sample(int16_t x, int16_t y, int16_t extra1, int16_t extra2)
{
    uint8_t payload[8];
    put16(payload, static_cast<uint16_t>(x));
    put16(payload + 2, static_cast<uint16_t>(y));
    put16(payload + 4, static_cast<uint16_t>(extra1));
    put16(payload + 6, static_cast<uint16_t>(extra2));
    append(JournalRecord::Sample, payload, sizeof payload);
}

void JournalWriter::append_cycle(int32_t first_sample)
{
    uint8_t payload[4];
    put32(payload, static_cast<uint32_t>(first_sample));
    append(JournalRecord::Cycle, payload, sizeof payload);
}

void JournalWriter::append_text(JournalRecord type,
                                const std::map<std::string, std::string>& fields)
{
    std::string text = encode_fields(fields);
    // A record holds at most 64 KiB less its overhead; the fields are a few
    // hundred bytes, so only absurd annotation texts are cut.
    text.resize(std::min<std::size_t>(text.size(), buffer_.size() - kRecordOverhead));
    append(type, reinterpret_cast<const uint8_t*>(text.data()),
           static_cast<uint16_t>(text.size()));
}

void JournalWriter::flush()
{
    if (fd_ < 0 || used_ == 0) return;
    // A failed write keeps the run going: the journal is a safety net, and
    // the data are still in memory.
    if (!write_all(fd_, buffer_.data(), used_)) lost_ = true;
    used_ = 0;
}

bool JournalWriter::sync()
{
    flush();
    if (fd_ < 0) return false;
    if (::fdatasync(fd_) != 0) lost_ = true;
    return !lost_;
}

void JournalWriter::discard()
{
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    used_ = 0;
    std::error_code error;
    std::filesystem::remove(path_, error);
    path_.clear();
}

JournalContents read_journal(const std::filesystem::path& path)
{
    const int fd = open_regular(path);
    if (fd < 0) return {};
    JournalContents contents = read_from(fd);
    ::close(fd);
    return contents;
}

std::vector<std::filesystem::path> abandoned_journals(const std::filesystem::path& folder)
{
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::filesystem::path& p = entry.path();
        if (p.extension() != ".journal" || p.filename().string().rfind("run-", 0) != 0) continue;
        const int fd = open_regular(p);
        if (fd < 0) continue;
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        if (free) found.emplace_back(entry.last_write_time(error), p);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::filesystem::path> paths;
    for (auto& [time, p] : found) paths.push_back(std::move(p));
    return paths;
}

JournalClaim::JournalClaim(JournalClaim&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_))
{
}

JournalClaim& JournalClaim::operator=(JournalClaim&& other) noexcept
{
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

bool JournalClaim::take(const std::filesystem::path& path)
{
    release();
    const int fd = open_regular(path);
    if (fd < 0) return false;
    // Locked, the file must still be the one of that name: another program
    // may have recovered and deleted it between the opening and the lock.
    struct stat held {};
    struct stat named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 ||
        ::stat(path.c_str(), &named) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    return true;
}

JournalContents JournalClaim::read() const
{
    if (fd_ < 0) return {};
    return read_from(fd_);
}

void JournalClaim::remove()
{
    if (fd_ < 0) return;
    std::error_code error;
    std::filesystem::remove(path_, error);
    release();
}

void JournalClaim::release()
{
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

}  // namespace kurvo
