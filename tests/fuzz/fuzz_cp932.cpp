// Arbitrary bytes through the code page 932 encoder and decoder: no crash,
// never longer than the input, control characters (line breaks, NUL) neither
// made nor lost, well-formed output, and encoding what was decoded from an
// encoding gives the same bytes again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/cp932.h"

namespace {

void check(bool condition)
{
    if (!condition) std::abort();
}

std::string controls_of(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) out += c;
    return out;
}

bool is_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool is_trail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

bool well_formed_cp932(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (!is_lead(c)) continue;
        if (i + 1 >= bytes.size() || !is_trail(static_cast<unsigned char>(bytes[i + 1])))
            return false;
        ++i;
    }
    return true;
}

bool well_formed_utf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const std::string encoded = kurvo::to_cp932(input);
    check(encoded.size() <= input.size());
    check(controls_of(encoded) == controls_of(input));
    check(well_formed_cp932(encoded));
    check(kurvo::to_cp932(kurvo::from_cp932(encoded)) == encoded);

    const std::string decoded = kurvo::from_cp932(input);
    check(well_formed_utf8(decoded));
    check(controls_of(decoded) == controls_of(input));
    return 0;
}
