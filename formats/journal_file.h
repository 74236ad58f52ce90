#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// The run journal: an append-only file that holds every recorded sample of
// the runs since the last save, so that a crash loses at most the last
// second of a measurement.
//
// Layout: "KURVOJNL", a 16-bit format version and two reserved bytes, then
// records of one type byte, a 16-bit payload length, the payload and a
// CRC-32 of the three. Numbers are little-endian. A reader keeps every
// complete record with a good checksum up to the first one that is not.

namespace kurvo {

constexpr uint16_t kJournalVersion = 1;

enum class JournalRecord : uint8_t {
    Run = 'R',     // key=value lines: what the data file's header needs
    Sample = 'S',  // x, y, extra 1, extra 2 codes
    Cycle = 'C',   // a cycle start: the index of its first sample, 16 or 32 bits
    Stop = 'T',    // key=value lines: the run's stop time
};

// One journal file, created for this program and locked while it is open so
// that no other program takes it for an abandoned one. Appends go to a
// buffer allocated with the writer; flush() hands them to the system
// without waiting for the disk, sync() waits.
class JournalWriter {
public:
    JournalWriter() = default;
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // Creates a new journal with a unique name in folder; false when it
    // cannot (the run then goes on without one).
    bool create(const std::filesystem::path& folder);
    bool is_open() const { return fd_ >= 0; }
    const std::filesystem::path& path() const { return path_; }

    void append_sample(int16_t x, int16_t y, int16_t extra1, int16_t extra2);
    void append_cycle(int32_t first_sample);
    void append_text(JournalRecord type, const std::map<std::string, std::string>& fields);

    bool has_pending() const { return used_ > 0; }
    void flush();
    // Waits for the disk; true when everything appended since create() is
    // on it.
    bool sync();
    // Something appended since create() did not reach the file.
    bool lost() const { return lost_; }
    // Closes and deletes the journal: its data are saved or discarded.
    void discard();

private:
    void append(JournalRecord type, const uint8_t* payload, uint16_t length);

    int fd_ = -1;
    std::filesystem::path path_;
    std::array<uint8_t, 64 * 1024> buffer_{};
    std::size_t used_ = 0;
    bool lost_ = false;  // a record did not reach the file
};

struct JournalContents {
    enum class Status { Read, Missing, NotAJournal, OtherVersion };
    Status status = Status::Missing;
    uint16_t version = 0;
    bool damaged = false;  // something after the last good record was lost

    struct Sample {
        int16_t x, y, extra1, extra2;
    };
    std::vector<Sample> samples;
    std::vector<int32_t> cycle_starts;
    std::map<std::string, std::string> run;  // the newest run's fields
    std::map<std::string, std::string> stop;
};

JournalContents read_journal(const std::filesystem::path& path);

// Journals in folder that no running program holds, oldest first. Only
// regular files count; nothing else named like a journal is opened.
std::vector<std::filesystem::path> abandoned_journals(const std::filesystem::path& folder);

// A journal left behind, held by this program while it offers or recovers
// it: another program sharing the folder then neither offers it nor
// deletes it until this one lets it go.
class JournalClaim {
public:
    JournalClaim() = default;
    ~JournalClaim() { release(); }
    JournalClaim(JournalClaim&& other) noexcept;
    JournalClaim& operator=(JournalClaim&& other) noexcept;
    JournalClaim(const JournalClaim&) = delete;
    JournalClaim& operator=(const JournalClaim&) = delete;

    // Takes the journal at path if it is a regular file that no program
    // holds; false otherwise, and then nothing is held.
    bool take(const std::filesystem::path& path);
    bool held() const { return fd_ >= 0; }
    const std::filesystem::path& path() const { return path_; }

    JournalContents read() const;
    // Deletes the journal and lets it go.
    void remove();
    // Lets it go; the file stays.
    void release();

private:
    int fd_ = -1;
    std::filesystem::path path_;
};

}  // namespace kurvo
