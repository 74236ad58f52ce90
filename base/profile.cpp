#include "base/profile.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/replacing_file.h"

namespace kurvo {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// One line of the file with its own line end ("\r\n", "\n", or nothing for
// a last line without one), so that untouched lines are written back as
// they were.
struct Line {
    std::string text;
    std::string end;
};

struct ProfileText {
    std::string byte_order_mark;
    std::vector<Line> lines;
};

std::string_view trim(std::string_view s)
{
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

bool same_name(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&](char x, char y) { return lower(x) == lower(y); });
}

std::optional<std::string_view> section_of(std::string_view line)
{
    const std::string_view t = trim(line);
    if (t.empty() || t.front() != '[') return std::nullopt;
    const std::size_t close = t.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trim(t.substr(1, close - 1));
}

struct Entry {
    std::string_view key;
    std::string_view value;
};

std::optional<Entry> entry_of(std::string_view line)
{
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == ';') return std::nullopt;
    const std::size_t equals = t.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return Entry{trim(t.substr(0, equals)), trim(t.substr(equals + 1))};
}

ProfileText parse(std::string content)
{
    ProfileText profile;
    std::string_view rest(content);
    if (rest.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        profile.byte_order_mark = kByteOrderMark;
        rest.remove_prefix(kByteOrderMark.size());
    }
    while (!rest.empty()) {
        const std::size_t newline = rest.find('\n');
        std::string_view text = rest.substr(0, newline);
        std::string_view end;
        if (newline != std::string_view::npos) {
            end = "\n";
            if (!text.empty() && text.back() == '\r') {
                text.remove_suffix(1);
                end = "\r\n";
            }
            rest.remove_prefix(newline + 1);
        } else {
            // A file cut off inside a CR LF: the CR is the line's end, not
            // part of its text, and is completed when a line follows.
            if (!text.empty() && text.back() == '\r') {
                text.remove_suffix(1);
                end = "\r";
            }
            rest = {};
        }
        profile.lines.push_back({std::string(text), std::string(end)});
    }
    return profile;
}

enum class ReadResult { Missing, Read, Failed };

ReadResult read_profile(const fs::path& file, ProfileText& profile)
{
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) return ReadResult::Missing;
    // Only a regular file is read: a device such as /dev/zero never ends.
    if (ec || status.type() != fs::file_type::regular) return ReadResult::Failed;

    std::ifstream in(file, std::ios::binary);
    if (!in) return ReadResult::Failed;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) return ReadResult::Failed;
    profile = parse(std::move(content).str());
    return ReadResult::Read;
}

// Where a key is, or where it would go: the first matching key line of any
// section of that name, else after the last key line of the first such
// section (after its heading when it has none).
struct Location {
    std::optional<std::size_t> key_line;
    std::optional<std::size_t> insert_at;
};

Location locate(const ProfileText& profile, std::string_view section, std::string_view key)
{
    Location where;
    bool in_section = false;
    bool in_first_section = false;
    for (std::size_t i = 0; i < profile.lines.size(); ++i) {
        const std::string& text = profile.lines[i].text;
        if (const auto name = section_of(text)) {
            in_section = same_name(*name, section);
            in_first_section = in_section && !where.insert_at;
            if (in_first_section) where.insert_at = i + 1;
            continue;
        }
        if (!in_section) continue;
        const auto entry = entry_of(text);
        if (!entry) continue;
        if (in_first_section) where.insert_at = i + 1;
        if (same_name(entry->key, key)) {
            where.key_line = i;
            return where;
        }
    }
    return where;
}

// One pair of matching outer quotes is dropped, as the platform function
// does, so that a value can keep blanks at its ends.
std::string_view unquoted(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Cuts to what a buffer of buffer_size holds with its terminating zero,
// without splitting a UTF-8 character.
std::string cut_to_buffer(std::string value, std::size_t buffer_size)
{
    const std::size_t room = buffer_size == 0 ? 0 : buffer_size - 1;
    if (value.size() <= room) return value;
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
    value.resize(cut);
    return value;
}

std::string serialise(const ProfileText& profile)
{
    std::string out = profile.byte_order_mark;
    for (const Line& line : profile.lines) {
        out += line.text;
        out += line.end;
    }
    return out;
}

bool replace_file(const fs::path& file, std::string_view content)
{
    std::error_code ec;
    const fs::path folder = file.parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (ec) return false;
    ReplacingFile out(file.string());
    out.write(content);
    return out.commit();
}

bool holds_line_break(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

std::string get_private_profile_string(const std::string& section, const std::string& key,
                                       const std::string& default_value,
                                       std::size_t buffer_size, const fs::path& file)
{
    ProfileText profile;
    if (read_profile(file, profile) != ReadResult::Read)
        return cut_to_buffer(default_value, buffer_size);
    const Location where = locate(profile, trim(section), trim(key));
    if (!where.key_line) return cut_to_buffer(default_value, buffer_size);
    const std::string& text = profile.lines[*where.key_line].text;
    return cut_to_buffer(std::string(unquoted(entry_of(text)->value)), buffer_size);
}

bool write_private_profile_string(const std::string& section, const std::string& key,
                                  const std::string& value, const fs::path& file)
{
    // A name the file could not hold on its line would never be found again.
    if (holds_line_break(section) || section.find(']') != std::string::npos) return false;
    if (holds_line_break(key) || key.find('=') != std::string::npos) return false;
    const std::string_view wanted_key = trim(key);
    if (!wanted_key.empty() && (wanted_key.front() == ';' || wanted_key.front() == '['))
        return false;

    // A value stays on its own line: line breaks in it become blanks.
    std::string one_line = value;
    std::replace_if(
        one_line.begin(), one_line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');

    ProfileText profile;
    // A file that exists but cannot be read is not replaced: its other
    // entries would be lost.
    if (read_profile(file, profile) == ReadResult::Failed) return false;

    const std::string new_end =
        !profile.lines.empty() && profile.lines.front().end == "\r\n" ? "\r\n" : "\n";

    const Location where = locate(profile, trim(section), wanted_key);
    if (where.key_line) {
        Line& line = profile.lines[*where.key_line];
        line.text = std::string(entry_of(line.text)->key) + "=" + one_line;
    } else if (where.insert_at) {
        const auto at = static_cast<std::ptrdiff_t>(*where.insert_at);
        profile.lines.insert(profile.lines.begin() + at,
                             Line{std::string(wanted_key) + "=" + one_line, new_end});
    } else {
        if (!profile.lines.empty() && !trim(profile.lines.back().text).empty())
            profile.lines.push_back({"", new_end});
        // Built piecewise: GCC 12 misreports "[" + std::string at -O2 (-Wrestrict).
        std::string heading = "[";
        heading += trim(section);
        heading += ']';
        profile.lines.push_back({heading, new_end});
        profile.lines.push_back({std::string(wanted_key) + "=" + one_line, new_end});
    }
    // A last line without a line end gets one only when a line now follows;
    // a CR left without its LF is completed then.
    for (std::size_t i = 0; i + 1 < profile.lines.size(); ++i) {
        std::string& end = profile.lines[i].end;
        if (end.empty()) end = new_end;
        if (end == "\r") end = "\r\n";
    }
    return replace_file(file, serialise(profile));
}

}  // namespace kurvo
