#pragma once

#include <string>
#include <string_view>

namespace kurvo {

// UTF-8 to code page 932 (the Windows-31J mapping: U+FF5E becomes 0x81 0x60,
// half-width katakana are single bytes). A character without a code page 932
// form becomes "?".
std::string to_cp932(std::string_view utf8);

// Code page 932 back to UTF-8; used to check written files.
std::string from_cp932(std::string_view bytes);

}  // namespace kurvo
