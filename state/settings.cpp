#include "state/settings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "base/number_text.h"
#include "base/profile.h"
#include "driver/analog_driver.h"
#include "state/measurement_state.h"

namespace kurvo {
namespace {

constexpr std::size_t kBufferSize = 255;

// Integral values are written exactly, without a point; every other value
// the program keeps is single precision, so 7 significant digits hold it.
// Integral values beyond the range of long are written in exponent form.
std::string setting_number_text(double value)
{
    constexpr double kLongLimit = 9.2e18;
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < kLongLimit)
        return number_text(static_cast<long>(value));
    if (std::isfinite(value) && value == std::trunc(value)) return number_text(value);
    return number_text(static_cast<float>(value));
}

}  // namespace

Settings::Settings(std::string program_name, std::filesystem::path folder)
    : program_name_(std::move(program_name)), folder_(std::move(folder))
{
}

std::filesystem::path Settings::file_path() const { return folder_ / (program_name_ + ".INI"); }

std::string Settings::read_ini_text(const std::string& key, const std::string& default_value) const
{
    std::string text =
        get_private_profile_string(program_name_, key, default_value, kBufferSize, file_path());
    // The text ends at its first zero character, as in a caller's buffer.
    text.resize(std::min(text.size(), text.find('\0')));
    return text;
}

double Settings::read_ini_number(const std::string& key, double default_value) const
{
    return leading_number(read_ini_text(key, setting_number_text(default_value)));
}

void Settings::write_ini_text(const std::string& key, const std::string& value) const
{
    write_private_profile_string(program_name_, key, value, file_path());
}

void Settings::write_ini_number(const std::string& key, double value) const
{
    write_ini_text(key, setting_number_text(value));
}

std::string set_help_file(const std::filesystem::path& program_directory,
                          const std::string& program_name)
{
    std::string directory = program_directory.string();
    if (directory.empty()) return program_name + ".HLP";  // no folder known: the current one
    while (!directory.empty() && directory.back() == '/') directory.pop_back();
    return directory + "/" + program_name + ".HLP";
}

void read_driver_ini_path(MeasurementState& state, AnalogDriver& driver)
{
    std::array<char, kBufferSize> buffer{};
    const int reported = driver.GetIniFileName(buffer.data(), static_cast<int16_t>(buffer.size()));
    // A driver reporting more than it can have placed must not make us read
    // past the buffer; a zero inside the count ends the path.
    const int count = std::clamp(reported, 0, static_cast<int>(buffer.size()));
    const auto end = std::find(buffer.begin(), buffer.begin() + count, '\0');
    state.ini_file_path.assign(buffer.begin(), end);
}

}  // namespace kurvo
