// Run journals as a crash may leave them, read and recovered. The input
// either is the file itself (first byte even) or describes records that are
// written with good checksums, some of them spoiled on purpose:
//     repeated: type, length, [payload], spoil flag
// Reading must keep exactly the good records before the first bad one, a
// cut-off journal must read as a prefix of the whole one, and recovering any
// journal into the store must keep the store and the cycle table in their
// arrays with every cycle start pointing at a held sample.

#include <zlib.h>

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/headless_window.h"
#include "app/run_journal.h"
#include "app/sample_store.h"
#include "boards/simulated/simulated_board.h"
#include "formats/journal_file.h"
#include "state/main_window.h"
#include "state/settings.h"
#include "tests/support/manual_clock.h"

namespace {

namespace fs = std::filesystem;

void check(bool condition)
{
    if (!condition) std::abort();
}

const fs::path& folder()
{
    // Never destroyed, so that the clean-up at exit can still name it.
    static const fs::path* const path = [] {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm")
                                                           : fs::temp_directory_path();
        auto* p = new fs::path(base / ("kurvo-fuzz-journal-" + std::to_string(::getpid())));
        fs::create_directories(*p);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(folder(), ignored);
        });
        return p;
    }();
    return *path;
}

void put_le(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

struct Expected {
    std::vector<kurvo::JournalContents::Sample> samples;
    std::vector<int32_t> cycle_starts;
    bool damaged = false;
};

int16_t le16(const std::string& s, std::size_t at)
{
    return static_cast<int16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

int32_t le32(const std::string& s, std::size_t at)
{
    uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v |= uint32_t{static_cast<uint8_t>(s[at + i])} << (8 * i);
    return static_cast<int32_t>(v);
}

// A journal of good records, spoiled where the input says so.
std::string built_journal(const uint8_t* data, std::size_t size, Expected& expected)
{
    std::string file = "KURVOJNL";
    put_le(file, kurvo::kJournalVersion, 2);
    put_le(file, 0, 2);
    std::size_t at = 0;
    while (at + 2 <= size) {
        static constexpr char kTypes[] = {'R', 'S', 'C', 'T', 'S', 'S', 'x'};
        const char type = kTypes[data[at] % sizeof kTypes];
        std::size_t length = data[at + 1];
        if (type == 'S' && length % 2 == 0) length = 8;
        // Cycle starts come in the narrow and the wide form.
        if (type == 'C' && length % 2 == 0) length = length % 4 == 0 ? 4 : 2;
        at += 2;
        std::string payload;
        for (std::size_t i = 0; i < length; ++i) payload += at < size ? static_cast<char>(data[at++]) : 'p';
        const bool spoil = at < size && data[at++] == 0xEE;

        std::string record(1, type);
        put_le(record, static_cast<uint32_t>(length), 2);
        record += payload;
        uint32_t crc = static_cast<uint32_t>(
            crc32(0L, reinterpret_cast<const Bytef*>(record.data()), static_cast<uInt>(record.size())));
        if (spoil) crc ^= 1;
        put_le(record, crc, 4);
        file += record;
        if (expected.damaged) continue;
        if (spoil) {
            expected.damaged = true;
            continue;
        }
        if (type == 'S' && length == 8)
            expected.samples.push_back({le16(payload, 0), le16(payload, 2), le16(payload, 4),
                                        le16(payload, 6)});
        if (type == 'C' && length == 2) expected.cycle_starts.push_back(le16(payload, 0));
        if (type == 'C' && length == 4) expected.cycle_starts.push_back(le32(payload, 0));
    }
    return file;
}

void write_file(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool same_samples(const std::vector<kurvo::JournalContents::Sample>& a,
                  const std::vector<kurvo::JournalContents::Sample>& b, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].extra1 != b[i].extra1 ||
            a[i].extra2 != b[i].extra2)
            return false;
    return true;
}

// The operator answers Yes to the recovery question.
class SaysYes final : public kurvo::MessageBoxes {
public:
    kurvo::Answer message_box(const std::string&, const std::string&, kurvo::Buttons buttons,
                              kurvo::Icon) override
    {
        return buttons == kurvo::Buttons::Ok ? kurvo::Answer::Ok : kurvo::Answer::Yes;
    }
};

void recover(const std::string& bytes)
{
    const fs::path journals = folder() / "journals";
    fs::remove_all(journals);
    fs::create_directories(journals);
    write_file(journals / "run-fuzz.journal", bytes);

    kurvo::testing::ManualClock clock;
    kurvo::SimulatedBoard board{clock, folder()};
    kurvo::Settings settings{"kurvo", folder()};
    kurvo::HeadlessWindow quiet;
    SaysYes yes;
    kurvo::WindowPorts ports{quiet, yes, quiet, quiet, quiet, quiet, quiet, quiet, quiet, quiet};
    kurvo::MainWindow window{board, settings, clock, ports};
    window.journal_folder = journals;
    kurvo::create_sample_store(window.state);
    kurvo::offer_recovery(window);

    const kurvo::MeasurementState& s = window.state;
    check(s.sample_count >= 0 && s.sample_count <= s.sample_capacity);
    check(s.cycle_count >= 0 && s.cycle_count <= s.cycle_capacity);
    check(s.x_samples.size() == 8193 && s.cycle_starts.size() == 513);
    for (int i = 0; i < s.cycle_count; ++i)
        check(s.cycle_starts[static_cast<std::size_t>(i)] >= 0 &&
              s.cycle_starts[static_cast<std::size_t>(i)] <= s.sample_count);
    // The settings are what the dialogs would have let in.
    check(std::isfinite(s.xDelta) && std::isfinite(s.yDelta) && std::isfinite(s.TimeInterval) &&
          std::isfinite(s.standby_potential_v));
    for (const std::string* text : {&s.operator_name, &s.sample_name, &s.comment_text,
                                    &s.run_start_text, &s.channel_text})
        check(text->find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
    window.journal.discard();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const fs::path path = folder() / "read.journal";
    Expected expected;
    const bool raw = data[0] % 2 == 0;
    const std::string bytes = raw ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1)
                                  : built_journal(data + 1, size - 1, expected);
    write_file(path, bytes);
    const kurvo::JournalContents whole = kurvo::read_journal(path);

    if (!raw) {
        check(whole.status == kurvo::JournalContents::Status::Read);
        check(whole.damaged == expected.damaged);
        check(whole.samples.size() == expected.samples.size());
        check(same_samples(whole.samples, expected.samples, expected.samples.size()));
        check(whole.cycle_starts == expected.cycle_starts);
    }

    // A journal cut off anywhere reads as a beginning of the whole one.
    const std::size_t cut = bytes.size() / 2 + data[0] % 7;
    if (cut < bytes.size()) {
        write_file(path, bytes.substr(0, cut));
        const kurvo::JournalContents part = kurvo::read_journal(path);
        if (whole.status == kurvo::JournalContents::Status::Read &&
            part.status == kurvo::JournalContents::Status::Read) {
            check(part.samples.size() <= whole.samples.size());
            check(same_samples(part.samples, whole.samples, part.samples.size()));
            check(part.cycle_starts.size() <= whole.cycle_starts.size());
        }
    }

    recover(bytes);
    return 0;
}
