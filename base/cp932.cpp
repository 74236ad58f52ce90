#include "base/cp932.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kurvo {
namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid()) iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return handle_; }

private:
    iconv_t handle_;
};

bool is_ascii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Length of the well-formed UTF-8 sequence at the start of text, 0 when the
// bytes there are not one.
std::size_t utf8_sequence_length(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

// Length of the code page 932 character at the start of text: a lead byte
// takes the byte after it with it when that one can be a trail byte.
std::size_t cp932_sequence_length(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text.front());
    const bool lead_byte = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    if (!lead_byte || text.size() < 2) return 1;
    const auto trail = static_cast<unsigned char>(text[1]);
    const bool trail_byte = (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC);
    return trail_byte ? 2 : 1;
}

// Converts text, putting `replacement` in place of every character that is
// malformed or has no form in the target; never fails.
std::string convert(std::string_view text, const char* to, const char* from,
                    std::string_view replacement,
                    std::size_t (*skip)(std::string_view rest))
{
    std::string out;
    const Converter converter(to, from);
    if (!converter.valid()) {
        // Without the platform's converter only ASCII survives.
        for (std::size_t at = 0; at < text.size(); at += skip(text.substr(at))) {
            const auto c = static_cast<unsigned char>(text[at]);
            if (c < 0x80) out += text[at];
            else out += replacement;
        }
        return out;
    }

    std::string buffer(4 * text.size() + 16, '\0');
    char* in = const_cast<char*>(text.data());  // iconv's signature; input is not written
    std::size_t in_left = text.size();
    while (in_left > 0) {
        char* put = buffer.data();
        std::size_t out_left = buffer.size();
        const std::size_t done = iconv(converter.get(), &in, &in_left, &put, &out_left);
        out.append(buffer.data(), static_cast<std::size_t>(put - buffer.data()));
        if (done != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) continue;
        // Malformed or unmappable input (EILSEQ), or a sequence cut off at
        // the end (EINVAL): one replacement for the character, then go on.
        const std::size_t step = skip(std::string_view(in, in_left));
        out += replacement;
        in += step;
        in_left -= step;
    }
    return out;
}

// A well-formed character without a code page 932 form is skipped whole;
// any other byte that stops the conversion is skipped alone.
std::size_t skip_utf8(std::string_view rest)
{
    return std::max<std::size_t>(1, utf8_sequence_length(rest));
}

}  // namespace

std::optional<std::string> from_cp932_exact(std::string_view bytes)
{
    if (is_ascii(bytes)) return std::string(bytes);
    const Converter converter("UTF-8", "CP932");
    if (!converter.valid()) return std::nullopt;
    // No code page 932 character takes more than 3 bytes of UTF-8 per byte
    // (a half-width katakana: 1 byte becomes 3), so one pass fits.
    std::string out(3 * bytes.size(), '\0');
    char* in = const_cast<char*>(bytes.data());  // iconv's signature; input is not written
    std::size_t in_left = bytes.size();
    char* put = out.data();
    std::size_t out_left = out.size();
    if (iconv(converter.get(), &in, &in_left, &put, &out_left) == static_cast<std::size_t>(-1))
        return std::nullopt;
    out.resize(out.size() - out_left);
    return out;
}

std::string to_cp932(std::string_view utf8)
{
    if (is_ascii(utf8)) return std::string(utf8);
    return convert(utf8, "CP932", "UTF-8", "?", skip_utf8);
}

std::vector<std::string> characters_without_cp932(std::string_view utf8)
{
    std::vector<std::string> lost;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t length = skip_utf8(utf8.substr(at));
        const std::string character(utf8.substr(at, length));
        at += length;
        if (is_ascii(character) || to_cp932(character) != "?") continue;
        if (std::find(lost.begin(), lost.end(), character) == lost.end()) lost.push_back(character);
    }
    return lost;
}

std::string from_cp932(std::string_view bytes)
{
    if (is_ascii(bytes)) return std::string(bytes);
    return convert(bytes, "UTF-8", "CP932", "\xEF\xBF\xBD", cp932_sequence_length);
}

}  // namespace kurvo
