/*
 * Builds an SVG document as text. Each drawing call appends one element to body_, and str wraps
 * what has gathered in the header and closing tag without changing it, so it can be called at any
 * point. Elements are painted in call order, later ones over earlier ones. The text measuring
 * functions work without a writer and estimate widths from the kind of character alone, since no
 * font is at hand.
 */
#include "analysis/svg_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace kurvo {
namespace {

// Two decimals are far below a pixel; to_chars keeps the point a point
// under every locale.
std::string coordinate(double value)
{
    // An infinity or NaN would be written as a word that SVG cannot read as a number.
    if (!std::isfinite(value)) value = 0;
    std::array<char, 32> text{};
    const auto result =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 2);
    // Fixed notation with two decimals always has a point, so trimming zeros stops there at the
    // latest: 12.50 becomes 12.5, and 100.00 becomes "100." and then 100.
    std::string out(text.data(), result.ptr);
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    // Small negative values round to this: -0.001 gives "-0.00", which is trimmed to "-0".
    if (out == "-0") out = "0";
    return out;
}

// Built piecewise: GCC 12 misreports " " + std::string at -O2 (-Wrestrict).
std::string attribute(std::string_view name, std::string_view text)
{
    std::string out = " ";
    out += name;
    out += "=\"";
    out += xml_escaped(text);
    out += '"';
    return out;
}

std::string attribute(std::string_view name, double value)
{
    const std::string text = coordinate(value);
    return attribute(name, text);
}

// Estimated width of a narrow character as a share of the font size; the others count as a full
// size.
constexpr double kNarrowShare = 0.62;
constexpr std::string_view kEllipsis = "\u2026";

// The length of the UTF-8 sequence that starts with this byte.
std::size_t sequence_length(unsigned char lead)
{
    // Tested from the highest lead down, so each test needs only a lower bound. The result is at
    // least 1 even for a stray byte, which keeps characters moving forward.
    if (lead < 0x80) return 1;
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;  // a stray continuation byte
}

// Half-width katakana, U+FF61 to U+FF9F: EF BD A1 to EF BE 9F.
bool half_width(std::string_view sequence)
{
    if (sequence.size() != 3 || static_cast<unsigned char>(sequence[0]) != 0xEF) return false;
    // The range crosses a second byte, so the third has a lower bound after BD and an upper one
    // after BE.
    const auto second = static_cast<unsigned char>(sequence[1]);
    const auto third = static_cast<unsigned char>(sequence[2]);
    return (second == 0xBD && third >= 0xA1) || (second == 0xBE && third <= 0x9F);
}

// The characters of a UTF-8 text, each as its bytes.
std::vector<std::string_view> characters(std::string_view utf8)
{
    std::vector<std::string_view> out;
    for (std::size_t k = 0; k < utf8.size();) {
        // A sequence cut off at the end of the text is shortened to the bytes that are left.
        const std::size_t length =
            std::min(sequence_length(static_cast<unsigned char>(utf8[k])), utf8.size() - k);
        out.push_back(utf8.substr(k, length));
        k += length;
    }
    return out;
}

// Anything longer than one byte counts as full width unless it is half-width katakana, so at size
// 10 an "e" takes 6.2 and an "é" takes 10.
double character_width(std::string_view sequence, double size)
{
    return sequence.size() == 1 || half_width(sequence) ? kNarrowShare * size : size;
}

}  // namespace

double text_width(std::string_view utf8, double size)
{
    double width = 0;
    for (std::string_view c : characters(utf8)) width += character_width(c, size);
    return width;
}

// Shortens from the front and keeps the end of the text. At size 10 "abcdef" is 37.2 wide; for a
// width of 30 the ellipsis takes 10 and three letters 18.6, which gives "…def". The ellipsis is
// returned even where it does not fit by itself.
std::string text_fitting(std::string_view utf8, double size, double width)
{
    if (text_width(utf8, size) <= width) return std::string(utf8);
    const std::vector<std::string_view> all = characters(utf8);
    double used = text_width(kEllipsis, size);
    std::size_t kept = all.size();
    while (kept > 0 && used + character_width(all[kept - 1], size) <= width)
        used += character_width(all[--kept], size);
    std::string out(kEllipsis);
    for (std::size_t k = kept; k < all.size(); ++k) out += all[k];
    return out;
}

// Works on single characters of the input, so the & of a replacement is not escaped again. Both
// quotes are replaced as well, which makes the result fit for attribute values. Bytes of longer
// UTF-8 sequences never equal these ASCII characters and pass unchanged.
std::string xml_escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

SvgWriter::SvgWriter(double width, double height) : width_(width), height_(height) {}

void SvgWriter::line(double x1, double y1, double x2, double y2, std::string_view colour,
                     double width, bool dashed)
{
    body_ += "<line" + attribute("x1", x1) + attribute("y1", y1) + attribute("x2", x2) +
             attribute("y2", y2) + attribute("stroke", colour) + attribute("stroke-width", width);
    if (dashed) body_ += " stroke-dasharray=\"6 4\"";
    body_ += "/>\n";
}

void SvgWriter::polyline(std::span<const std::pair<double, double>> points, std::string_view colour,
                         double width, bool dashed)
{
    // SVG fills a polyline with black unless told otherwise, which would turn a curve into a solid
    // area.
    body_ += "<polyline fill=\"none\"" + attribute("stroke", colour) +
             attribute("stroke-width", width) + " stroke-linejoin=\"round\"";
    if (dashed) body_ += " stroke-dasharray=\"6 4\"";
    body_ += " points=\"";
    bool first = true;
    for (const auto& [x, y] : points) {
        if (!first) body_ += ' ';
        first = false;
        body_ += coordinate(x) + "," + coordinate(y);
    }
    body_ += "\"/>\n";
}

void SvgWriter::rectangle(double x, double y, double width, double height, std::string_view stroke,
                          std::string_view fill)
{
    body_ += "<rect" + attribute("x", x) + attribute("y", y) + attribute("width", width) +
             attribute("height", height) + attribute("stroke", stroke) + attribute("fill", fill) +
             "/>\n";
}

void SvgWriter::circle(double x, double y, double radius, std::string_view stroke,
                       std::string_view fill)
{
    body_ += "<circle" + attribute("cx", x) + attribute("cy", y) + attribute("r", radius) +
             attribute("stroke", stroke) + attribute("fill", fill) + "/>\n";
}

void SvgWriter::text(double x, double y, std::string_view utf8, double size, Anchor anchor,
                     double rotation)
{
    // Indexed by the value of the enumerator, so the order must follow that of Anchor.
    static constexpr std::string_view kAnchors[] = {"start", "middle", "end"};
    body_ += "<text";
    body_ += attribute("x", x);
    body_ += attribute("y", y);
    body_ += attribute("font-size", size);
    body_ += attribute("text-anchor", kAnchors[static_cast<int>(anchor)]);
    // Turns the text about its own anchor point; without the centre it would turn about the
    // figure's origin and move away. An angle of -90 makes it read upwards.
    if (rotation != 0) {
        body_ += " transform=\"rotate(";
        body_ += coordinate(rotation);
        body_ += ' ';
        body_ += coordinate(x);
        body_ += ' ';
        body_ += coordinate(y);
        body_ += ")\"";
    }
    body_ += '>';
    body_ += xml_escaped(utf8);
    body_ += "</text>\n";
}

std::string SvgWriter::str() const
{
    // The viewBox equals the size, so coordinates are in the units given to the constructor even
    // when the figure is scaled. The white background comes before body_ so that it lies beneath
    // the drawing.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\"" +
           attribute("width", width_) + attribute("height", height_) + " viewBox=\"0 0 " +
           coordinate(width_) + " " + coordinate(height_) +
           "\" font-family=\"sans-serif\">\n"
           "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n" +
           body_ + "</svg>\n";
}

}  // namespace kurvo
