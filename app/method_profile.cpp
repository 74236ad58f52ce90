/*
 * Builds the lines of a method file and reads single values back from one with strict checks. The
 * writer just collects text, while each read looks its key up in the file through raw(). The
 * readers build on one another, from text() through number() and integer() to flag(), and the
 * first failure is kept in error_. A caller may therefore read many values in a row, but must look
 * at error() before using them.
 */
#include "app/method_profile.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

#include "base/profile.h"

namespace kurvo {
namespace {

constexpr std::size_t kBufferSize = 4096;
// What a missing key reads as: no value of a profile line holds a line break.
const char* const kMissing = "\n";

bool valid_utf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 0xE3 shifted right by four is 0xE, so three bytes are
        // expected, and the two after it must have the form 10xxxxxx.
        const std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3
                                   : (byte >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

}  // namespace

void MethodWriter::comment(std::string_view text) { line("; " + std::string(text)); }

void MethodWriter::section(const char* name)
{
    // A blank line separates a section from what precedes it, but the text never starts with one.
    if (!text_.empty()) line("");
    line("[" + std::string(name) + "]");
}

void MethodWriter::value(const MethodKey& key, const std::string& value)
{
    line(std::string(key.name) + "=" + value);
}

void MethodWriter::line(const std::string& text) { text_ += text + "\n"; }

MethodReader::MethodReader(std::filesystem::path file) : file_(std::move(file)) {}

// A key with an empty value counts as present.
bool MethodReader::has(const MethodKey& key) const { return raw(key) != kMissing; }

std::string MethodReader::text(const MethodKey& key)
{
    std::string value = raw(key);
    if (value == kMissing) {
        if (error_.empty())
            error_ = "[" + std::string(key.section) + "] " + key.name + " がありません。";
        return {};
    }
    if (!valid_utf8(value)) {
        refuse(key, "", "UTF-8 の文字として読めません。");
        return {};
    }
    return value;
}

std::string MethodReader::number(const MethodKey& key)
{
    const std::string value = text(key);
    // Also true after an earlier key failed, so a later good value comes back empty too.
    if (!error_.empty()) return {};
    if (!exact_number(value)) refuse(key, value, "数値を書いてください。");
    return value;
}

int MethodReader::integer(const MethodKey& key, int lowest, int highest, const std::string& what)
{
    const std::string value = number(key);
    if (!error_.empty()) return 0;
    // Cannot be empty here: number() has refused whatever does not convert.
    const double v = *exact_number(value);
    // "2.0" passes as a whole number, "2.5" does not.
    if (v != std::trunc(v) || v < lowest || v > highest) {
        refuse(key, value, what);
        return 0;
    }
    return static_cast<int>(v);
}

bool MethodReader::flag(const MethodKey& key)
{
    return integer(key, 0, 1, "0 か 1 を書いてください。") == 1;
}

void MethodReader::refuse(const MethodKey& key, const std::string& value, const std::string& why)
{
    // The first refusal stands, so the message names the earliest problem in reading order.
    if (!error_.empty()) return;
    error_ = "[" + std::string(key.section) + "] " + key.name;
    if (!value.empty()) error_ += "=" + value;
    error_ += ": " + why;
}

std::string MethodReader::raw(const MethodKey& key) const
{
    return get_private_profile_string(key.section, key.name, kMissing, kBufferSize, file_);
}

std::optional<double> exact_number(std::string_view text)
{
    // from_chars accepts a minus sign but no plus, so "+0.5" is read as "0.5".
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "0.5V" stops at the V and is refused. from_chars also reads
    // "inf" and "nan", hence the test for a finite value.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace kurvo
