#include "analysis/svg_writer.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/voltammogram_plot.h"

namespace kurvo {
namespace {

TEST(SvgWriter, EscapesTextAndWritesPlainCoordinates)
{
    EXPECT_EQ(xml_escaped("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
    EXPECT_EQ(xml_escaped("電位 E / V"), "電位 E / V");

    SvgWriter svg(100, 50);
    svg.line(1.5, -0.0, 2, std::numeric_limits<double>::quiet_NaN(), "#123456", 1.25, true);
    svg.text(10, 20, "<サイクル 1>", 12, SvgWriter::Anchor::end, -90);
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

TEST(VoltammogramPlot, TicksFallOnRoundNumbers)
{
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
        for (std::size_t k = 0; k < ticks.size(); ++k)
            EXPECT_NEAR(ticks[k], c.ticks[k], 1e-9 * std::abs(c.high - c.low) + 1e-18) << k;
    }
}

}  // namespace
}  // namespace kurvo
