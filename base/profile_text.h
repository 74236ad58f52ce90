#pragma once

#include <string>
#include <string_view>

namespace kurvo {

// Operator's text made fit for one line of a profile file: each line break
// (CR LF, CR or LF) and each zero character becomes one blank, so that the
// text can neither end its line nor be cut short by a reader's buffer.
std::string single_line(std::string_view text);

// What to write for a one-line text so that the profile reader, which trims
// blanks around a value and drops one pair of matching outer quotes, gives
// the text back unchanged: a text with a blank or tab at either end, or one
// wrapped in matching quotes itself, goes inside one more pair of double
// quotes; every other text is written as it is.
std::string profile_value_for(std::string_view text);

}  // namespace kurvo
