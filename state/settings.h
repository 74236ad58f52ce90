#pragma once

#include <filesystem>
#include <string>

#include "base/user_folders.h"

namespace kurvo {

class AnalogDriver;
struct MeasurementState;

// The program's settings file: program name + ".INI" in the configuration
// folder, with one section named after the program.
class Settings {
public:
    Settings(std::string program_name, std::filesystem::path folder);

    const std::string& program_name() const { return program_name_; }
    std::filesystem::path file_path() const;

    std::string read_ini_text(const std::string& key, const std::string& default_value) const;
    double read_ini_number(const std::string& key, double default_value) const;
    void write_ini_text(const std::string& key, const std::string& value) const;
    void write_ini_number(const std::string& key, double value) const;

private:
    std::string program_name_;
    std::filesystem::path folder_;
};

// Help file path: the program's directory, one "/", program name + ".HLP".
std::string set_help_file(const std::filesystem::path& program_directory,
                          const std::string& program_name);

// Fills ini_file_path from the driver.
void read_driver_ini_path(MeasurementState& state, AnalogDriver& driver);

}  // namespace kurvo
