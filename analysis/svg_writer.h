#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace kurvo {

// A small SVG document built element by element; coordinates in pixels,
// y growing downwards. Texts are UTF-8 and escaped.
class SvgWriter {
public:
    enum class Anchor { start, middle, end };

    SvgWriter(double width, double height);

    void line(double x1, double y1, double x2, double y2, std::string_view colour, double width,
              bool dashed = false);
    void polyline(std::span<const std::pair<double, double>> points, std::string_view colour,
                  double width, bool dashed = false);
    void rectangle(double x, double y, double width, double height, std::string_view stroke,
                   std::string_view fill);
    void circle(double x, double y, double radius, std::string_view stroke, std::string_view fill);
    // rotation in degrees about the text's anchor point
    void text(double x, double y, std::string_view utf8, double size, Anchor anchor = Anchor::start,
              double rotation = 0);

    // The finished document.
    std::string str() const;

private:
    std::string body_;
    double width_;
    double height_;
};

// &, <, >, " and ' as entities.
std::string xml_escaped(std::string_view text);

// How wide UTF-8 text of this font size comes out at most in a sans-serif
// font: narrow characters (ASCII and half-width katakana) at 0.62 of the
// size, all others at the full size.
double text_width(std::string_view utf8, double size);

// The text as it is when it fits `width`; otherwise its end, after "…",
// as much of it as fits.
std::string text_fitting(std::string_view utf8, double size, double width);

}  // namespace kurvo
