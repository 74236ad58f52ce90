/*
 * Checks the SVG output at two levels: the writer's own escaping, number format and text
 * shortening, then whole figures and axis ticks made from hand-built reports. The output is
 * examined as a string, by searching for tags and attributes, so attribute order, spacing and
 * number format are part of what the tests hold fixed. The test of long names measures text with
 * the same text_width whose estimates are checked earlier, so a change to those estimates moves
 * both the shortening and its check.
 */
#include "analysis/svg_writer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/voltammogram_plot.h"

namespace kurvo {
namespace {

TEST(SvgWriter, EscapesTextAndWritesPlainCoordinates)
{
    // The ampersand has to be replaced without touching the entities made for the other
    // characters: a second pass would turn &lt; into &amp;lt;.
    EXPECT_EQ(xml_escaped("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
    EXPECT_EQ(xml_escaped("電位 E / V"), "電位 E / V");

    SvgWriter svg(100, 50);
    // Negative zero and NaN must both come out as a plain 0, since "-0" is untidy and "nan" is no
    // valid SVG coordinate.
    svg.line(1.5, -0.0, 2, std::numeric_limits<double>::quiet_NaN(), "#123456", 1.25, true);
    svg.text(10, 20, "<サイクル 1>", 12, SvgWriter::Anchor::end, -90);
    // 10.126 has one decimal more than is written, so it shows the rounding to 10.13; whole
    // numbers appear without a decimal point.
    const std::vector<std::pair<double, double>> points = {{0, 0}, {10.126, 3}};
    svg.polyline(points, "red", 2);
    const std::string text = svg.str();

    EXPECT_NE(text.find("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\""),
              std::string::npos);
    EXPECT_NE(text.find("<line x1=\"1.5\" y1=\"0\" x2=\"2\" y2=\"0\" stroke=\"#123456\" "
                        "stroke-width=\"1.25\" stroke-dasharray=\"6 4\"/>"),
              std::string::npos)
        << text;
    EXPECT_NE(
        text.find("text-anchor=\"end\" transform=\"rotate(-90 10 20)\">&lt;サイクル 1&gt;</text>"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("points=\"0,0 10.13,3\""), std::string::npos) << text;
}

TEST(SvgWriter, LongTextGivesUpItsBeginningToFit)
{
    // A narrow character counts as 0.62 of the font size and a full-width one as the whole size.
    // Both kinds of katakana take three bytes in UTF-8, so the width has to go by character, not
    // by byte length.
    EXPECT_DOUBLE_EQ(text_width("ab", 10), 2 * 6.2);
    EXPECT_DOUBLE_EQ(text_width("サイクル", 10), 4 * 10);  // full width
    EXPECT_DOUBLE_EQ(text_width("ｻﾝﾌﾟﾙ", 10), 5 * 6.2);    // half-width katakana

    EXPECT_EQ(text_fitting("cv1.esv  サイクル 1", 12, 500), "cv1.esv  サイクル 1");
    const std::string name = "/data/measurements/2026/very-long-folder-name/ferrocene.esv";
    const std::string fitted = text_fitting(name + "  サイクル 2", 12, 150);
    EXPECT_EQ(fitted.rfind("\u2026", 0), 0u);
    EXPECT_EQ(fitted.substr(fitted.size() - std::string("サイクル 2").size()), "サイクル 2");
    EXPECT_LE(text_width(fitted, 12), 150);
    // The lower bound keeps the cut from taking more than it must: the next character back is at
    // most 12 wide at this size, so less than 12 may stay unused.
    EXPECT_GT(text_width(fitted, 12), 150 - 12);
    // Cut between characters, never inside one.
    const std::string wide = text_fitting("測定ファイル測定ファイル", 12, 60);
    // Four characters of 12 make 48 and leave 12 for the ellipsis; a fifth would fill all 60 by
    // itself.
    EXPECT_EQ(wide, "\u2026ファイル");
}

// A long file name keeps the legend and the title inside the figure.
TEST(VoltammogramPlot, LongFileNamesStayInsideTheFigure)
{
    // The two names differ only after these 120 characters, so a cut at the end instead of the
    // beginning would make their legend entries look alike.
    const std::string long_name(120, 'x');
    FileReport first{long_name + "1.esv", {}, {}};
    first.cycles.push_back({1, {{-0.5, 0}, {0.5, 1}}, {}});
    FileReport second = first;
    second.name = long_name + "2.esv";
    const std::string two = voltammogram_svg({first, second}, false);
    const std::string one = voltammogram_svg({first}, false);

    // Every text, with where it starts and its size.
    const auto texts = [](const std::string& svg) {
        std::vector<std::tuple<double, double, std::string>> out;
        for (std::size_t at = svg.find("<text"); at != std::string::npos;
             at = svg.find("<text", at + 1)) {
            // The offsets 3, 11 and 13 skip the attribute name, the equals sign and the opening
            // quote; stod then stops by itself at the closing quote.
            const std::size_t x = svg.find("x=\"", at) + 3;
            const std::size_t size = svg.find("font-size=\"", at) + 11;
            const std::size_t body = svg.find('>', at) + 1;
            // Adding the width to x gives the right end only for a text anchored at its start, so
            // the others are left out.
            if (svg.compare(svg.find("text-anchor=\"", at) + 13, 5, "start") != 0) continue;
            out.emplace_back(std::stod(svg.substr(x)), std::stod(svg.substr(size)),
                             svg.substr(body, svg.find("</text>", body) - body));
        }
        return out;
    };
    std::size_t cut = 0;
    for (const std::string* svg : {&two, &one}) {
        for (const auto& [x, size, text] : texts(*svg)) {
            EXPECT_LE(x + text_width(text, size), 900) << text;
            if (text.rfind("\u2026", 0) == 0) ++cut;
        }
    }
    EXPECT_EQ(cut, 3u);  // two legend entries and the title
    EXPECT_NE(two.find("2.esv  サイクル 1<"), std::string::npos);
}

// The baseline under a wave that follows another bends with the decaying
// current of the one before: drawn as a dashed curve, not a straight line.
TEST(VoltammogramPlot, ABaselineThatBendsIsDrawnAsACurve)
{
    FileReport file{"waves.esv", {}, {}};
    CycleReport cycle{1, {{-0.5, 0}, {0.5, 1}}, {}};
    Peak peak{0.25, 1.0, 0.8, {0.05, 0.3, 0, 0.1, -0.1}};
    cycle.analysis.anodic = peak;
    file.cycles.push_back(cycle);
    const std::string svg = voltammogram_svg({file}, false);

    const std::size_t curve =
        svg.find("<polyline fill=\"none\" stroke=\"#1b5e9f\" stroke-width=\"1.2\"");
    ASSERT_NE(curve, std::string::npos) << svg;
    const std::size_t end = svg.find("/>", curve);
    const std::string line = svg.substr(curve, end - curve);
    EXPECT_NE(line.find("stroke-dasharray=\"6 4\""), std::string::npos);
    // A point is written as "x,y" and the dash pattern has a space, so 41 commas mean 41 points.
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 41);  // foot to peak
    // Only the key's dashed line is straight.
    std::size_t straight_dashed = 0;
    // Searching for "<line" does not find "<polyline", so the curved baseline is not counted here.
    for (std::size_t at = svg.find("<line"); at != std::string::npos;
         at = svg.find("<line", at + 1))
        if (svg.substr(at, svg.find("/>", at) - at).find("dasharray") != std::string::npos)
            ++straight_dashed;
    EXPECT_EQ(straight_dashed, 1u);
}

TEST(VoltammogramPlot, TicksFallOnRoundNumbers)
{
    // The count is a wish, not a promise: a span of 1 with 8 wanted gives 0.125, which goes up to
    // a step of 0.2 and leaves five ticks. Ticks stay inside the range, so -0.53 starts at -0.4,
    // and an empty range has none.
    const struct {
        double low, high;
        int count;
        std::vector<double> ticks;
    } cases[] = {
        {0, 1, 5, {0, 0.2, 0.4, 0.6, 0.8, 1.0}},
        {-0.53, 0.47, 8, {-0.4, -0.2, 0, 0.2, 0.4}},
        {1e-6, 5e-6, 4, {1e-6, 2e-6, 3e-6, 4e-6, 5e-6}},
        {-12, 37, 5, {-10, 0, 10, 20, 30}},
        {1, 1, 5, {}},
    };
    for (const auto& c : cases) {
        const std::vector<double> ticks = axis_ticks(c.low, c.high, c.count);
        ASSERT_EQ(ticks.size(), c.ticks.size()) << c.low << " " << c.high;
        // The tolerance follows the span, so a range of a few millionths is checked as strictly as
        // one of tens.
        for (std::size_t k = 0; k < ticks.size(); ++k)
            EXPECT_NEAR(ticks[k], c.ticks[k], 1e-9 * std::abs(c.high - c.low) + 1e-18) << k;
    }
}

}  // namespace
}  // namespace kurvo
