/*
 * Keeps the simulated board's setup and sweep in an INI file: Board and Cell entries become a
 * BoardSetup, Sweep entries a SweepSettings. Potentials and the rate are stored in volts and volts
 * per second but held as codes, so the sweep functions need the BoardSetup whose converter and
 * tick those codes belong to. Reading reports no errors: an unusable entry gives way to a default
 * or is clamped. Writing returns false if an entry failed.
 */
#include "boards/simulated/board_setup.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "base/profile.h"

namespace kurvo {
namespace {

constexpr std::size_t kBuffer = 255;

std::optional<double> read_number(const std::filesystem::path& ini, const std::string& section,
                                  const std::string& key)
{
    const std::string text = get_private_profile_string(section, key, "", kBuffer, ini);
    const char* first = text.data();
    const char* last = text.data() + text.size();
    while (first != last && (*first == ' ' || *first == '\t')) ++first;
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped first.
    // Text after the number is ignored: "0.5 V" reads as 0.5.
    if (first != last && *first == '+') ++first;
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value);
    // from_chars also parses "inf" and "nan"; they count as absent, because callers round and cast
    // the result to integers.
    if (error != std::errc{} || end == first || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Gives the shortest text that reads back as the same double, with a point as decimal sign
// whatever the locale; 32 characters hold the longest such text.
std::string number(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

template <typename Choices>
int one_of(std::optional<double> value, const Choices& choices, int fallback)
{
    if (!value) return fallback;
    for (int choice : choices)
        if (*value == choice) return choice;
    return fallback;
}

// A fractional value gives the fallback, but a whole one out of range moves to the nearer limit.
// Clamping comes before the cast, which would be undefined for a double beyond int.
int within(std::optional<double> value, int lowest, int highest, int fallback)
{
    if (!value || *value != std::trunc(*value)) return fallback;
    return static_cast<int>(std::clamp(*value, double(lowest), double(highest)));
}

// Unlike within, this rounds fractions: 2.6 becomes 3, and 40000 becomes 32767.
int16_t whole(std::optional<double> value, int16_t fallback)
{
    if (!value) return fallback;
    return static_cast<int16_t>(std::clamp(std::round(*value), -32768.0, 32767.0));
}

double ticks_per_second(const BoardSetup& setup) { return 1.0e6 / setup.tick_us; }

uint16_t rate_code_of(const BoardSetup& setup, double volts_per_second)
{
    // Code 65535 stands for one converter code per tick, the fastest rate; anything faster is
    // clamped to it. With a 1000 µs tick and 0.0025 V per code, 0.2 V/s is 80 codes a second or
    // 0.08 a tick, stored as 5243.
    const double code = std::round(volts_per_second / setup.converter.volts_per_code() /
                                   ticks_per_second(setup) * 65535.0);
    return static_cast<uint16_t>(std::clamp(code, 0.0, 65535.0));
}

}  // namespace

BoardSetup read_board_setup(const std::filesystem::path& ini)
{
    BoardSetup setup;
    const BoardSetup factory;
    setup.device_type = whole(read_number(ini, "Board", "DeviceType"), factory.device_type);
    setup.converter.bits = one_of(read_number(ini, "Board", "Resolution"), kResolutionChoices,
                                  factory.converter.bits);
    setup.converter.range_mv = one_of(read_number(ini, "Board", "RangeMillivolts"),
                                      kRangeChoicesMv, factory.converter.range_mv);
    setup.tick_us = within(read_number(ini, "Board", "TickMicroseconds"), kShortestTickUs,
                           kLongestTickUs, factory.tick_us);
    setup.noise_codes =
        within(read_number(ini, "Board", "Noise"), 0, kMostNoiseCodes, factory.noise_codes);

    const std::string cell = get_private_profile_string("Board", "Cell", "", kBuffer, ini);
    // An unknown or empty key leaves the default cell in place. The choice must come before the
    // parameters are read, since it replaces the whole list of them.
    for (const CellChoice& choice : cell_choices())
        if (choice.key == cell) setup.cell = choice;
    for (CellParameter& p : setup.cell.parameters) {
        const auto value = read_number(ini, "Cell", p.key);
        // A parameter outside its limits keeps the cell's own value instead of being clamped.
        if (value && *value >= p.minimum && *value <= p.maximum) p.value = *value;
    }
    return setup;
}

bool write_board_setup(const std::filesystem::path& ini, const BoardSetup& setup)
{
    bool written = true;
    const auto put = [&](const std::string& section, const std::string& key,
                         const std::string& value) {
        // The write stands before the && so that a failed entry doesn't stop the later ones from
        // being written.
        written = write_private_profile_string(section, key, value, ini) && written;
    };
    put("Board", "DeviceType", std::to_string(setup.device_type));
    put("Board", "Resolution", std::to_string(setup.converter.bits));
    put("Board", "RangeMillivolts", std::to_string(setup.converter.range_mv));
    put("Board", "TickMicroseconds", std::to_string(setup.tick_us));
    put("Board", "Noise", std::to_string(setup.noise_codes));
    put("Board", "Cell", setup.cell.key);
    for (const CellParameter& p : setup.cell.parameters) put("Cell", p.key, number(p.value));
    return written;
}

bool write_cell_parameter(const std::filesystem::path& ini, const CellParameter& p)
{
    return write_private_profile_string("Cell", p.key, number(p.value), ini);
}

SweepSettings read_sweep_settings(const std::filesystem::path& ini, const BoardSetup& setup,
                                  const SweepSettings& defaults)
{
    const Converter& c = setup.converter;
    const auto potential = [&](const char* key, int16_t fallback) {
        const auto volts = read_number(ini, "Sweep", key);
        // The stored volts are converted with the present converter, so a changed resolution or
        // range alters the code and not the potential asked for.
        return volts ? c.code_of(*volts, 0) : fallback;
    };
    SweepSettings s = defaults;
    s.rest = potential("Standby", defaults.rest);
    s.begin = potential("Begin", defaults.begin);
    s.end = potential("End", defaults.end);
    s.low = potential("Low", defaults.low);
    s.high = potential("High", defaults.high);
    if (const auto rate = read_number(ini, "Sweep", "Rate")) s.rate = rate_code_of(setup, *rate);
    s.times = whole(read_number(ini, "Sweep", "Count"), defaults.times);
    s.dir = whole(read_number(ini, "Sweep", "Direction"), defaults.dir);
    if (const auto quiet = read_number(ini, "Sweep", "Quiet"); quiet && *quiet >= 0.0)
        s.quiet_ms = static_cast<int32_t>(std::min(std::round(*quiet * 1000.0), double(INT32_MAX)));
    return s;
}

bool write_sweep_settings(const std::filesystem::path& ini, const BoardSetup& setup,
                          const SweepSettings& s)
{
    const Converter& c = setup.converter;
    // The inverse of rate_code_of. Rounding to a code shows here: in the example there, 5243 comes
    // back as about 0.200008 V/s.
    const double volts_per_second =
        s.rate / 65535.0 * ticks_per_second(setup) * c.volts_per_code();
    bool written = true;
    const auto put = [&](const char* key, const std::string& value) {
        written = write_private_profile_string("Sweep", key, value, ini) && written;
    };
    put("Standby", number(c.volts_of(s.rest)));
    put("Begin", number(c.volts_of(s.begin)));
    put("End", number(c.volts_of(s.end)));
    put("Low", number(c.volts_of(s.low)));
    put("High", number(c.volts_of(s.high)));
    put("Rate", number(volts_per_second));
    put("Count", std::to_string(s.times));
    put("Direction", std::to_string(s.dir));
    put("Quiet", number(s.quiet_ms / 1000.0));
    return written;
}

SweepSettings factory_sweep(const BoardSetup& setup)
{
    const Converter& c = setup.converter;
    SweepSettings s;
    s.rest = c.code_of(0.0, 0);
    s.begin = c.code_of(0.0, 0);
    s.end = c.code_of(0.0, 0);
    s.low = c.code_of(-1.0, 0);
    s.high = c.code_of(1.0, 0);
    s.rate = rate_code_of(setup, 0.2);
    s.times = 3;
    s.dir = 0;
    return s;
}

std::string describe(const BoardSetup& setup)
{
    std::string text = std::to_string(setup.converter.bits);
    text += " ビット, ±";
    text += number(setup.converter.range_mv / 1000.0);
    text += " V, 割り込み周期 ";
    text += std::to_string(setup.tick_us);
    text += " µs, ";
    text += setup.cell.label;
    return text;
}

}  // namespace kurvo
