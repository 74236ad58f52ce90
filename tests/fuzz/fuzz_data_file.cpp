// The data file reader on arbitrary bytes (first byte even) and on files the
// writer made from a measurement the input describes (first byte odd):
//     flags, sample count (2 bytes), cycle start gaps..., 0, x y codes...,
//     operator NUL sample
// Arbitrary bytes must not crash and give a consistent file when read. A
// written file must read back as exactly what was written: every sample
// once with the value of its text, each cycle at its first sample, the
// columns, the annotation, the resolution rows and the current range; opened
// and saved again unchanged, it must give the same bytes.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/headless_window.h"
#include "app/load_data_file.h"
#include "app/sample_store.h"
#include "app/write_data_file.h"
#include "base/cp932.h"
#include "base/number_text.h"
#include "base/profile_text.h"
#include "base/version.h"
#include "boards/simulated/simulated_board.h"
#include "formats/data_file_reader.h"
#include "state/current_range.h"
#include "state/main_window.h"
#include "state/settings.h"
#include "tests/support/file_bytes.h"
#include "tests/support/manual_clock.h"

namespace {

namespace fs = std::filesystem;

void check(bool condition)
{
    if (!condition) std::abort();
}

void check_consistent(const kurvo::DataFile& file)
{
    check(file.columns == 2 || file.columns == 4);
    check(file.samples.size() <= static_cast<std::size_t>(kurvo::kLargestSampleCapacity));
    std::size_t last = 0;
    for (const kurvo::DataCycle& c : file.cycles) {
        check(c.first >= last && c.first <= file.samples.size());
        last = c.first;
    }
    std::size_t covered = 0;
    for (const kurvo::SamplePart& part : kurvo::sample_parts(file)) {
        check(part.first == covered && part.end >= part.first);
        covered = part.end;
    }
    check(covered == file.samples.size());
}

// One program, kept from input to input.
struct Program {
    Program()
    {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm")
                                                           : fs::temp_directory_path();
        folder = base / ("kurvo-fuzz-data-file-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(program().folder, ignored);
        });
        board = new kurvo::SimulatedBoard(clock, folder);
        settings = new kurvo::Settings("kurvo", folder);
        window = new kurvo::MainWindow(*board, *settings, clock, headless.ports());
        window->document.app_title = "KURVO";
        window->journal_folder = folder;
        kurvo::create_sample_store(window->state);
        window->state.zero_code = board->GetAnalogueZero(0);
        window->state.volts_per_output_code = kurvo::SimulatedBoard::kVoltsPerCode;
    }
    static Program& program();

    fs::path folder;
    kurvo::testing::ManualClock clock;
    kurvo::HeadlessWindow headless;
    // Never destroyed: the clean-up at exit runs after static destructors.
    kurvo::SimulatedBoard* board;
    kurvo::Settings* settings;
    kurvo::MainWindow* window;
};

Program& Program::program()
{
    static Program* const p = new Program;
    return *p;
}
Program& program() { return Program::program(); }

class Input {
public:
    Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t left() const { return at_ < size_ ? size_ - at_ : 0; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    int16_t code() { return static_cast<int16_t>(byte() | byte() << 8); }
    std::string rest() { return std::string(reinterpret_cast<const char*>(data_) + at_, size_ - std::min(at_, size_)); }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

double written_value(kurvo::AnalogDriver& board, int16_t channel, int16_t code)
{
    return std::strtod(kurvo::plain_number(board.ConvertAnalogueFloat(channel, code)).c_str(),
                       nullptr);
}

void round_trip(Input in)
{
    Program& p = program();
    kurvo::MeasurementState& s = p.window->state;
    kurvo::clear_measurement(*p.window);
    const uint8_t flags = in.byte();
    s.WithExtChannel = flags & 1;
    s.TriggerEvent = flags & 2 ? kurvo::kTrue : kurvo::kFalse;
    // The operator's current range, 1 fA/V to 2 kA/V (beyond the usable
    // ranges at the top), or none.
    const int range_code = flags >> 3;
    s.CurrentRange =
        flags & 4 ? std::pow(10.0, range_code % 19 - 15) * (1 + range_code / 19) : 0.0;
    // No more samples than the input describes: a long file of zeros
    // would only slow the search down.
    const int count = static_cast<int>(
        std::min<std::size_t>((in.byte() | in.byte() << 8) % 8193, in.left() / 4));

    std::vector<int> starts;
    for (int at = 0, gap; (gap = in.byte()) != 0 && starts.size() < 512;) {
        at += gap - 1;
        if (at >= count) break;
        starts.push_back(at);
        ++at;
    }
    s.sample_count = static_cast<int32_t>(count);
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        s.x_samples[at] = in.code();
        s.y_samples[at] = in.code();
        s.extra1_samples[at] = static_cast<int16_t>(s.x_samples[at] ^ 0x5A5);
        s.extra2_samples[at] = static_cast<int16_t>(s.y_samples[at] + 7);
    }
    s.cycle_count = static_cast<int16_t>(starts.size());
    for (std::size_t k = 0; k < starts.size(); ++k)
        s.cycle_starts[k] = static_cast<int32_t>(starts[k]);
    const std::string text = in.rest();
    const std::size_t nul = text.find('\0');
    // As the annotation dialog stores them: one line each.
    s.operator_name = kurvo::single_line(text.substr(0, nul));
    s.sample_name = nul == std::string::npos ? "" : kurvo::single_line(text.substr(nul + 1));

    const fs::path path = p.folder / "CV.esv";
    check(kurvo::write_data_file(*p.window, path.string()));
    const kurvo::DataFileReadResult read = kurvo::read_data_file(path);
    check(read.file.has_value());
    const kurvo::DataFile& file = *read.file;
    check_consistent(file);

    check(file.columns == (s.WithExtChannel == 1 ? 4 : 2));
    check(file.samples.size() == static_cast<std::size_t>(count));
    kurvo::AnalogDriver& board = *p.board;
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const kurvo::DataSample& got = file.samples[at];
        check(got.x == written_value(board, s.nInputChannel0, s.x_samples[at]));
        check(got.y == written_value(board, s.nInputChannel1, s.y_samples[at]));
        if (file.columns == 4) {
            check(got.extra1 == written_value(board, s.nInputChannel2, s.extra1_samples[at]));
            check(got.extra2 == written_value(board, s.nInputChannel3, s.extra2_samples[at]));
        }
    }
    check(file.cycles.size() == starts.size());
    for (std::size_t k = 0; k < starts.size(); ++k) {
        check(file.cycles[k].number == static_cast<int>(k + 1));
        check(file.cycles[k].first == static_cast<std::size_t>(starts[k]));
    }
    check(file.comment.operator_name == kurvo::from_cp932(kurvo::to_cp932(s.operator_name)));
    check(file.comment.sample_name == kurvo::from_cp932(kurvo::to_cp932(s.sample_name)));
    check(file.comment.software == kurvo::kSoftwareName);
    check(file.comment.x_resolution_v.has_value() == (s.TriggerEvent != 0));
    check(file.comment.time_resolution_s.has_value() == (s.TriggerEvent == 0));
    const auto range = kurvo::current_range(s);
    check(file.comment.current_range_a_per_v.has_value() == range.has_value());
    if (range)
        check(*file.comment.current_range_a_per_v ==
              std::strtod(kurvo::plain_number(static_cast<float>(*range)).c_str(), nullptr));

    // Opened and saved again unchanged, it is the same file.
    check(kurvo::load_data_file(*p.window, path.string()).empty());
    const fs::path again = p.folder / "again.esv";
    check(kurvo::write_data_file(*p.window, again.string()));
    check(kurvo::testing::file_bytes(again) == kurvo::testing::file_bytes(path));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    if (data[0] % 2 == 0) {
        const kurvo::DataFileReadResult read = kurvo::parse_data_file(
            std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
        check(read.file.has_value() != !read.error.empty());
        if (read.file) check_consistent(*read.file);
        return 0;
    }
    round_trip(Input(data + 1, size - 1));
    return 0;
}
