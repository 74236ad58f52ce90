/*
 * Fits text to a profile entry: single_line flattens it, then profile_value_for quotes what the
 * reader would otherwise strip.
 */
#include "base/profile_text.h"

namespace kurvo {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
bool is_quote(char c) { return c == '"' || c == '\''; }

}  // namespace

std::string single_line(std::string_view text)
{
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The LF that follows gives the one blank, so "a\r\nb" becomes "a b".
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        line += c == '\r' || c == '\n' || c == '\0' ? ' ' : c;
    }
    return line;
}

std::string profile_value_for(std::string_view text)
{
    const bool blank_at_an_end = !text.empty() && (is_blank(text.front()) || is_blank(text.back()));
    // A lone quote is no pair and stays bare.
    const bool quoted = text.size() >= 2 && is_quote(text.front()) && text.back() == text.front();
    if (!blank_at_an_end && !quoted) return std::string(text);
    // Quotes inside need no escaping: the reader drops only the outermost pair.
    std::string value = "\"";
    value += text;
    value += '"';
    return value;
}

}  // namespace kurvo
