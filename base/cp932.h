#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kurvo {

// UTF-8 to code page 932 (the Windows-31J mapping: U+FF5E becomes 0x81 0x60,
// half-width katakana are single bytes). A character without a code page 932
// form becomes "?".
std::string to_cp932(std::string_view utf8);

// The characters of a UTF-8 text that to_cp932 turns into "?", each once,
// in the order they first appear.
std::vector<std::string> characters_without_cp932(std::string_view utf8);

// Code page 932 back to UTF-8; used to check written files.
std::string from_cp932(std::string_view bytes);

// Code page 932 to UTF-8 for reading files: nothing when a byte sequence is
// not code page 932, so that a file in another encoding is refused instead
// of read as replacement characters.
std::optional<std::string> from_cp932_exact(std::string_view bytes);

}  // namespace kurvo
