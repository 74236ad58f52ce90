#pragma once

#include <filesystem>
#include <string>

// Profile (INI) files that behave like the platform profile functions the
// program was designed around: sections and keys match case-insensitively,
// every other line of the file is kept as it is, a missing file reads as
// empty and is created by the first write.

namespace kurvo {

// Value of key in section, or default_value when the file, the section or
// the key is missing. Blanks around the value and one pair of quotes around
// it are dropped. The result holds at most buffer_size - 1 characters,
// as a caller's buffer of buffer_size would.
std::string get_private_profile_string(const std::string& section, const std::string& key,
                                       const std::string& default_value,
                                       std::size_t buffer_size,
                                       const std::filesystem::path& file);

// Stores value under key in section, adding the section or the key when
// missing. Returns false when the file could not be written.
bool write_private_profile_string(const std::string& section, const std::string& key,
                                  const std::string& value, const std::filesystem::path& file);

}  // namespace kurvo
