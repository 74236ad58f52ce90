#include "boards/simulated/simulated_board.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "base/profile.h"
#include "boards/simulated/board_setup_dialog.h"
#include "boards/simulated/board_windows.h"
#include "base/vector_registers.h"

namespace kurvo {

namespace {

constexpr int16_t kDefaultDeviceType = 1;
constexpr const char* kDriverName = "KURVO Simulated Board";
constexpr const char* kDriverVersion = "1.0";
constexpr int64_t kLargestCycleNumber = 32767;
constexpr const char* kCurrentRangeKey = "CurrentRange";

constexpr Converter kFactoryConverter{};
static_assert(kFactoryConverter.zero_code() == SimulatedBoard::kZeroCode &&
              kFactoryConverter.extent() == SimulatedBoard::kExtent &&
              kFactoryConverter.maximum() == SimulatedBoard::kMaximum);

int64_t floor_div(int64_t value, int64_t divisor)
{
    const int64_t quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

// A sweep register holds only what the converter can output, so that what
// is read back is what the board puts out.
int16_t output_code(const Converter& converter, int16_t code)
{
    return std::clamp<int16_t>(code, 0, converter.highest_code());
}

// A bijection of 64-bit numbers that scatters neighbours far apart; 0 stays 0.
uint64_t scattered(uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// -most .. +most codes, a function of the seed's offset, channel and tick
// alone. Seed 0 (offset 0) draws the noise the board has always drawn.
int noise_of(uint64_t offset, int16_t channel, int64_t tick, int most)
{
    const uint64_t z = scattered(static_cast<uint64_t>(tick) ^ offset ^
                                 (static_cast<uint64_t>(channel) + 1) * 0x9E3779B97F4A7C15ULL);
    return static_cast<int>(z % static_cast<uint64_t>(2 * most + 1)) - most;
}

int16_t fill(std::string_view text, char* buffer, int16_t size)
{
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(size));
    std::memcpy(buffer, text.data(), count);
    return static_cast<int16_t>(count);
}

// The integer at the start of an INI value, or the fallback when there is none.
int16_t leading_integer(std::string_view text, int16_t fallback)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        return text.front() == '-' ? INT16_MIN : INT16_MAX;
    }
    if (error != std::errc{} || end == text.data()) {
        return fallback;
    }
    return static_cast<int16_t>(std::clamp<long long>(value, INT16_MIN, INT16_MAX));
}

}  // namespace

SimulatedBoard::SimulatedBoard(const Clock& clock, std::filesystem::path config_folder,
                               uint64_t noise_seed)
    : clock_(clock),
      ini_file_(std::move(config_folder) / "analog.ini"),
      noise_offset_(scattered(noise_seed))
{
    load_setup();
}

void SimulatedBoard::load_setup()
{
    setup_ = read_board_setup(ini_file_);
    sweep_ = SweepGenerator(read_sweep_settings(ini_file_, setup_, factory_sweep(setup_)));
    tick_ = clock_tick();
    use_cell(setup_.cell);
}

void SimulatedBoard::use_cell(const CellChoice& cell)
{
    // The old cell runs up to now; the new one starts from its bulk solution.
    if (cell_) catch_up();
    setup_.cell = cell;
    cell_ = make_cell(cell, setup_.tick_us / 1.0e6);
    potentiostat_ = make_potentiostat(cell);
    cell_current_a_ = 0.0;
}

int64_t SimulatedBoard::clock_tick() const
{
    return floor_div(clock_.steady_now().count(), setup_.tick_us);
}

void SimulatedBoard::catch_up()
{
    const int64_t now = clock_tick();
    if (now <= tick_) return;
    int64_t ticks = now - tick_;
    tick_ = now;
    clear_upper_vector_registers();
    if (ticks > kExactTicks) {
        // A long gap, such as a suspended computer: the cell follows the
        // sweep in a bounded number of long implicit steps, which stay
        // stable and keep every concentration between none and the bulk,
        // and then takes the last ticks one by one as always.
        const int64_t crossed = ticks - kExactTicks;
        for (int64_t k = 0; k < kGapSteps; ++k) {
            const int64_t part = crossed * (k + 1) / kGapSteps - crossed * k / kGapSteps;
            if (part > 0) step(part);
        }
        ticks = kExactTicks;
    }
    // One cell step per driver tick, so readings do not depend on how the
    // time since the previous call is split.
    for (; ticks > 0; --ticks) {
        step(1);
        if (timed_channel_count_ > 0) keep_timed_reading(now - ticks + 1);
    }
}

void SimulatedBoard::step(int64_t ticks)
{
    const double start_v = electrode_volts();
    sweep_.advance(ticks);
    cell_current_a_ = cell_->advance(start_v, electrode_volts(),
                                     static_cast<double>(ticks * setup_.tick_us) / 1.0e6);
}

double SimulatedBoard::electrode_volts() const
{
    // The excitation is the generator's fine position (its accumulator in
    // 1/65535 code), as behind an output stage that smooths the converter's
    // steps; the cell does not see the staircase of output codes. Fed the
    // raw staircase (2.44 mV steps, one every 5 ticks at 0.5 V/s on the
    // factory converter), the current would jump at each step and sag
    // between them, and read just before a step its peak would come out some
    // 10 per cent low.
    const double code = static_cast<double>(sweep_.position_units()) /
                        static_cast<double>(SweepGenerator::kUnitsPerCode);
    const Converter& c = setup_.converter;
    return (std::clamp(code, 0.0, static_cast<double>(c.highest_code())) - c.zero_code()) *
           c.volts_per_code();
}

int16_t SimulatedBoard::reading(int16_t channel)
{
    catch_up();
    return code_at(channel, tick_);
}

int16_t SimulatedBoard::code_at(int16_t channel, int64_t tick) const
{
    double volts = 0.0;
    switch (channel) {
    case 0:
        volts = electrode_volts();
        break;
    case 1:
        // The cell's mean current over the last tick, as a converter behind
        // a one-tick filter reads it.
        volts = potentiostat_.current_output_v(cell_current_a_);
        break;
    case 2:
        volts = potentiostat_.amplitude_output_v(*cell_);
        break;
    case 3:
        volts = potentiostat_.phase_output_v(*cell_);
        break;
    default:
        return setup_.converter.zero_code();
    }
    return setup_.converter.code_of(volts, noise_of(noise_offset_, channel, tick, setup_.noise_codes));
}

int16_t SimulatedBoard::cycle_counter() const
{
    // An endless sweep outlives a 16-bit counter: it wraps from 32767 back
    // to 1, never to 0, so every new cycle still shows as a change.
    const int64_t cycle = sweep_.cycle();
    return static_cast<int16_t>(cycle == 0 ? 0 : (cycle - 1) % kLargestCycleNumber + 1);
}

void SimulatedBoard::keep_timed_reading(int64_t tick)
{
    // When full, the oldest reading gives way.
    const std::size_t kept = kTimedReadingsKept;
    const std::size_t at = (timed_first_ + timed_count_) % kept;
    if (timed_count_ == kept)
        timed_first_ = (timed_first_ + 1) % kept;
    else
        ++timed_count_;
    TimedReading& r = timed_[at];
    for (int16_t i = 0; i < 4; ++i)
        r.codes[i] = i < timed_channel_count_ ? code_at(timed_channels_[static_cast<std::size_t>(i)], tick)
                                              : int16_t{0};
    // What the output stage puts out, as the cell sees it.
    const int64_t highest = int64_t{setup_.converter.highest_code()} * SweepGenerator::kUnitsPerCode;
    r.output = static_cast<int32_t>(std::clamp<int64_t>(sweep_.position_units(), 0, highest));
    r.direction = sweep_.falling() ? int16_t{1} : int16_t{0};
    r.cycle = cycle_counter();
}

int32_t SimulatedBoard::GetAnalogueTimedReadings(const int16_t* channels, int16_t channel_count,
                                                 TimedReading* readings, int32_t capacity)
{
    // What the ticks until now read belongs to the channels asked for before.
    catch_up();
    std::array<int16_t, 4> asked{};
    const int16_t count = channels == nullptr ? int16_t{0} : std::clamp<int16_t>(channel_count, 0, 4);
    std::copy(channels, channels + count, asked.begin());
    if (count != timed_channel_count_ || asked != timed_channels_) {
        timed_channels_ = asked;
        timed_channel_count_ = count;
        timed_first_ = 0;
        timed_count_ = 0;
        return 0;
    }
    const std::size_t n =
        readings == nullptr ? 0 : std::min(timed_count_, static_cast<std::size_t>(std::max(capacity, 0)));
    for (std::size_t k = 0; k < n; ++k) readings[k] = timed_[(timed_first_ + k) % kTimedReadingsKept];
    timed_first_ = (timed_first_ + n) % kTimedReadingsKept;
    timed_count_ -= n;
    return static_cast<int32_t>(n);
}

SweepGenerator* SimulatedBoard::generator(int16_t number)
{
    return number == 0 ? &sweep_ : nullptr;
}

template <typename T>
T SimulatedBoard::setting(int16_t number, T SweepSettings::*field)
{
    const SweepGenerator* sweep = generator(number);
    return sweep != nullptr ? sweep->settings.*field : T{0};
}

template <typename T>
int16_t SimulatedBoard::set_setting(int16_t number, T SweepSettings::*field, T value)
{
    SweepGenerator* sweep = generator(number);
    if (sweep == nullptr) {
        return -1;
    }
    // The time so far ran on the old settings.
    catch_up();
    sweep->settings.*field = value;
    write_sweep_settings(ini_file_, setup_, sweep->settings);
    return 0;
}

int16_t SimulatedBoard::GetAnalogueDeviceType(int16_t)
{
    const std::string text = get_private_profile_string(
        "Board", "DeviceType", std::to_string(kDefaultDeviceType), 32, ini_file_);
    return leading_integer(text, kDefaultDeviceType);
}

int16_t SimulatedBoard::SetupAnalogue(WindowHandle window)
{
    if (windows_ == nullptr) return -1;
    BoardSetupDialog dialog(ini_file_, open_, driver_check_);
    windows_->show_setup(dialog, window);
    // A setup confirmed before the board is opened applies at once; one
    // confirmed while open waits for the next start, as the program reads
    // the converter's scale only once.
    if (dialog.confirmed() && !open_ && !sweep_.active()) load_setup();
    return dialog.confirmed() ? int16_t{0} : int16_t{1};
}

int16_t SimulatedBoard::OpenAnalogue(int16_t)
{
    open_ = true;
    return 0;
}

int16_t SimulatedBoard::CloseAnalogue(int16_t)
{
    open_ = false;
    return 0;
}

int16_t SimulatedBoard::GetAnalogueZero(int16_t) { return setup_.converter.zero_code(); }
int16_t SimulatedBoard::GetAnalogueExtent(int16_t) { return setup_.converter.extent(); }
int16_t SimulatedBoard::GetAnalogueMaximum(int16_t) { return setup_.converter.maximum(); }
int16_t SimulatedBoard::GetAnalogueTimeTick(int16_t)
{
    return static_cast<int16_t>(setup_.tick_us);
}

int16_t SimulatedBoard::ConvertAnalogueBinary(int16_t, float volts)
{
    return setup_.converter.code_of(static_cast<double>(volts), 0);
}

float SimulatedBoard::ConvertAnalogueFloat(int16_t, int16_t code)
{
    return static_cast<float>(setup_.converter.volts_of(code));
}

int16_t SimulatedBoard::GetAnalogue(int16_t channel) { return reading(channel); }
int16_t SimulatedBoard::GetAnalogueNew(int16_t channel) { return reading(channel); }

int16_t SimulatedBoard::GetAnalogueSweepRest(int16_t g)
{
    return setting(g, &SweepSettings::rest);
}

int16_t SimulatedBoard::GetAnalogueSweepBegin(int16_t g)
{
    return setting(g, &SweepSettings::begin);
}

int16_t SimulatedBoard::GetAnalogueSweepLow(int16_t g)
{
    return setting(g, &SweepSettings::low);
}

int16_t SimulatedBoard::GetAnalogueSweepHigh(int16_t g)
{
    return setting(g, &SweepSettings::high);
}

uint16_t SimulatedBoard::GetAnalogueSweepRate(int16_t g)
{
    return setting(g, &SweepSettings::rate);
}

int16_t SimulatedBoard::GetAnalogueSweepTimes(int16_t g)
{
    return setting(g, &SweepSettings::times);
}

int16_t SimulatedBoard::GetAnalogueSweepDir(int16_t g)
{
    return setting(g, &SweepSettings::dir);
}

int16_t SimulatedBoard::SetAnalogueSweepRest(int16_t g, int16_t code)
{
    return set_setting(g, &SweepSettings::rest, output_code(setup_.converter, code));
}

int16_t SimulatedBoard::SetAnalogueSweepBegin(int16_t g, int16_t code)
{
    return set_setting(g, &SweepSettings::begin, output_code(setup_.converter, code));
}

int16_t SimulatedBoard::SetAnalogueSweepEnd(int16_t g, int16_t code)
{
    return set_setting(g, &SweepSettings::end, output_code(setup_.converter, code));
}

int16_t SimulatedBoard::SetAnalogueSweepLow(int16_t g, int16_t code)
{
    return set_setting(g, &SweepSettings::low, output_code(setup_.converter, code));
}

int16_t SimulatedBoard::SetAnalogueSweepHigh(int16_t g, int16_t code)
{
    return set_setting(g, &SweepSettings::high, output_code(setup_.converter, code));
}

int16_t SimulatedBoard::SetAnalogueSweepRate(int16_t g, uint16_t rate_code)
{
    return set_setting(g, &SweepSettings::rate, rate_code);
}

int16_t SimulatedBoard::SetAnalogueSweepTimes(int16_t g, int16_t times)
{
    return set_setting(g, &SweepSettings::times, times);
}

int16_t SimulatedBoard::SetAnalogueSweepDir(int16_t g, int16_t dir)
{
    return set_setting(g, &SweepSettings::dir, dir);
}

int16_t SimulatedBoard::StartAnalogueSweep(int16_t g)
{
    SweepGenerator* sweep = generator(g);
    if (sweep == nullptr) {
        return -1;
    }
    catch_up();
    sweep->start();
    return 0;
}

int16_t SimulatedBoard::StopAnalogueSweep(int16_t g)
{
    SweepGenerator* sweep = generator(g);
    if (sweep == nullptr) {
        return -1;
    }
    catch_up();
    sweep->stop();
    return 0;
}

int16_t SimulatedBoard::PauseAnalogueSweep(int16_t g, int16_t hold)
{
    SweepGenerator* sweep = generator(g);
    if (sweep == nullptr) {
        return -1;
    }
    catch_up();
    sweep->hold(hold != 0);
    return 0;
}

int16_t SimulatedBoard::IsActiveAnalogueSweep(int16_t g)
{
    SweepGenerator* sweep = generator(g);
    if (sweep == nullptr) {
        return 0;
    }
    catch_up();
    return sweep->active() ? int16_t{-1} : int16_t{0};
}

int16_t SimulatedBoard::GetAnalogueSweepCurrentDir(int16_t g)
{
    SweepGenerator* sweep = generator(g);
    if (sweep == nullptr) {
        return 0;
    }
    catch_up();
    return sweep->falling() ? int16_t{1} : int16_t{0};
}

int16_t SimulatedBoard::GetAnalogueSweepCurrentTimes(int16_t g)
{
    SweepGenerator* sweep = generator(g);
    if (sweep == nullptr) {
        return 0;
    }
    catch_up();
    return cycle_counter();
}

int16_t SimulatedBoard::GetDriverName(char* buffer, int16_t size)
{
    return fill(kDriverName, buffer, size);
}

int16_t SimulatedBoard::GetDriverVersion(char* buffer, int16_t size)
{
    return fill(kDriverVersion, buffer, size);
}

int16_t SimulatedBoard::GetIniFileName(char* buffer, int16_t size)
{
    return fill(ini_file_.string(), buffer, size);
}

int16_t SimulatedBoard::AboutAnalogue(WindowHandle window)
{
    if (windows_ == nullptr) return -1;
    windows_->show_about("AD/DA バージョン情報",
                         std::string(kDriverName) + "\nバージョン " + kDriverVersion + "\n\n" +
                             describe(setup_),
                         window);
    return 0;
}

int16_t SimulatedBoard::AnalogueWinHelp(WindowHandle window)
{
    if (windows_ == nullptr) return -1;
    windows_->show_help(kBoardHelpContext, window);
    return 0;
}

std::optional<int16_t> SimulatedBoard::GetAnalogueSweepEnd(int16_t g)
{
    return setting(g, &SweepSettings::end);
}

std::optional<int32_t> SimulatedBoard::GetAnalogueSweepQuiet(int16_t g)
{
    return setting(g, &SweepSettings::quiet_ms);
}

int16_t SimulatedBoard::SetAnalogueSweepQuiet(int16_t g, int32_t milliseconds)
{
    if (milliseconds < 0) return -1;
    return set_setting(g, &SweepSettings::quiet_ms, milliseconds);
}

std::optional<float> SimulatedBoard::GetAnalogueCurrentRange(int16_t)
{
    return static_cast<float>(parameter_value(setup_.cell, kCurrentRangeKey));
}

int16_t SimulatedBoard::SetAnalogueCurrentRange(int16_t, float microamps_per_volt)
{
    for (CellParameter& p : setup_.cell.parameters) {
        if (p.key != kCurrentRangeKey) continue;
        const double value = microamps_per_volt;
        if (!(value >= p.minimum && value <= p.maximum)) return -1;
        // The readings so far were taken on the old range.
        catch_up();
        p.value = value;
        potentiostat_ = make_potentiostat(setup_.cell);
        write_cell_parameter(ini_file_, p);
        return 0;
    }
    return -1;
}

}  // namespace kurvo
