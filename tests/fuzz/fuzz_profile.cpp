// Arbitrary profile files read and written. The input is
//     section NUL key NUL value NUL file content
// (missing parts are empty). Reading must not crash and must fit its
// buffer. Writing the key must either be refused for a name the file cannot
// hold, leaving the file byte for byte, or succeed so that the key reads
// back as written and every other line of the file is still there, in
// order, with only the key's own line changed or new lines added. An
// operator's text, made one line and quoted as the annotation dialog does,
// must read back exactly as typed.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/profile.h"
#include "base/profile_text.h"

namespace {

namespace fs = std::filesystem;

void check(bool condition)
{
    if (!condition) std::abort();
}

const fs::path& profile_file()
{
    // Never destroyed, so that the clean-up at exit can still name it.
    static const fs::path* const file = [] {
        // A memory file system keeps the writer's sync cheap.
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm")
                                                           : fs::temp_directory_path();
        const fs::path folder = base / ("kurvo-fuzz-profile-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(profile_file().parent_path(), ignored);
        });
        return new fs::path(folder / "KURVO.INI");
    }();
    return *file;
}

std::string read_all(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string_view trim(std::string_view s)
{
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Line texts without their line ends and without a leading byte-order mark.
std::vector<std::string> lines_of(std::string_view content)
{
    if (content.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        content.remove_prefix(kByteOrderMark.size());
    std::vector<std::string> lines;
    while (!content.empty()) {
        const std::size_t newline = content.find('\n');
        std::string_view line = content.substr(0, newline);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        content.remove_prefix(newline == std::string_view::npos ? content.size() : newline + 1);
    }
    return lines;
}

bool holdable_names(std::string_view section, std::string_view key)
{
    if (section.find_first_of("\r\n]") != std::string_view::npos) return false;
    if (key.find_first_of("\r\n=") != std::string_view::npos) return false;
    const std::string_view k = trim(key);
    return k.empty() || (k.front() != ';' && k.front() != '[');
}

// What reading gives back for a value written as it is: on one line,
// without the blanks around it and without one pair of matching outer
// quotes, as the platform's reader does.
std::string as_read_back(std::string value)
{
    for (char& c : value)
        if (c == '\r' || c == '\n') c = ' ';
    std::string_view t = trim(value);
    if (t.size() >= 2 && (t.front() == '"' || t.front() == '\'') && t.back() == t.front())
        t = t.substr(1, t.size() - 2);
    return std::string(t);
}

void check_foreign_lines_kept(const std::vector<std::string>& before,
                              const std::vector<std::string>& after)
{
    std::size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    if (after.size() == before.size()) {
        // The key's line changed in place, or nothing changed.
        check(prefix + suffix + 1 >= before.size());
    } else {
        // One block added: the key, or a blank line, a heading and the key.
        check(after.size() > before.size() && after.size() <= before.size() + 3);
        check(prefix + suffix == before.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view parts[3];
    for (std::string_view& part : parts) {
        const std::size_t nul = input.find('\0');
        part = input.substr(0, nul);
        input.remove_prefix(nul == std::string_view::npos ? input.size() : nul + 1);
    }
    const std::string section(parts[0]), key(parts[1]), value(parts[2]);
    const std::string content(input);
    const fs::path& file = profile_file();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;

    const std::string read = kurvo::get_private_profile_string(section, key, "", 255, file);
    check(read.size() <= 254);

    const bool written = kurvo::write_private_profile_string(section, key, value, file);
    const std::string after = read_all(file);
    if (!holdable_names(section, key)) {
        check(!written);
        check(after == content);
        return 0;
    }
    check(written);
    const std::string wanted = as_read_back(value);
    check(kurvo::get_private_profile_string(section, key, "\x01", wanted.size() + 1, file) ==
          wanted);
    check(after.substr(0, kByteOrderMark.size()) == content.substr(0, kByteOrderMark.size()) ||
          content.substr(0, kByteOrderMark.size()) != kByteOrderMark);
    check_foreign_lines_kept(lines_of(content), lines_of(after));

    // Writing the same again changes nothing.
    check(kurvo::write_private_profile_string(section, key, value, file));
    check(read_all(file) == after);

    // A text typed by the operator, made fit for one line and quoted where
    // the reader would change it, reads back exactly.
    const std::string typed = kurvo::single_line(value);
    check(kurvo::write_private_profile_string(section, key, kurvo::profile_value_for(typed), file));
    check(kurvo::get_private_profile_string(section, key, "\x01", typed.size() + 1, file) == typed);
    return 0;
}
