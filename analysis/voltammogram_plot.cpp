/*
 * Turns the reports of one or more files into a single SVG figure of current against potential. A
 * first pass over the samples gathers the range of both axes, and two mappings from data to
 * pixels, built on those ranges, place what is drawn inside the frame. Elements go to the writer
 * back to front, because SVG paints later ones over earlier ones: grid and axes, then each cycle's
 * curve with its baselines and peaks, then the legend. The legend rows are gathered while the
 * curves are drawn, so that both share one colour.
 */
#include "analysis/voltammogram_plot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "analysis/svg_writer.h"
#include "base/trace_palette.h"

namespace kurvo {
namespace {

constexpr double kWidth = 900, kHeight = 600;
constexpr double kLeft = 100, kRight = 660, kTop = 50, kBottom = 530;
constexpr double kLegend = kRight + 20;
// Labels start at x = 712, which leaves 900 - 8 - 712 = 180 px: at size 12 that holds 24 narrow
// characters of 7.44 px or 15 full-width ones.
constexpr double kLegendText = kLegend + 32;
constexpr double kMargin = 8;  // kept free at the right edge
constexpr double kLegendSize = 12, kTitleSize = 15;
constexpr int kBaselinePoints = 40;  // for a baseline that bends
constexpr std::size_t kLegendEntries = 12;

struct Range {
    // Starts inside out, so that the first value sets both ends and a range that got none still
    // has low above high.
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void add(double v)
    {
        // With the old bound as the first argument, a NaN compares false and leaves the range as
        // it was.
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // A little room around the data; a flat range opens up around its value.
    void pad()
    {
        if (!(low <= high)) low = 0, high = 1;
        // A flat range at 0.5 becomes 0.45 to 0.55, and 0.446 to 0.554 with the margin. It must
        // not stay flat, since the mappings to pixels divide by high - low.
        if (high - low <= 0) {
            const double half = low != 0 ? std::abs(low) * 0.1 : 1.0;
            low -= half;
            high += half;
        }
        const double margin = 0.04 * (high - low);
        low -= margin;
        high += margin;
    }
};

}  // namespace

std::string axis_label(double value, double step)
{
    std::array<char, 32> text{};
    // A tick at zero may arrive as a tiny rounding residue or as -0, which would print with a
    // minus sign.
    if (std::abs(value) < step * 1e-6) value = 0;
    if (step >= 1e-3 && step < 1e5) {
        // A step of 0.2 has the logarithm -0.7, floored to -1, hence one decimal; 0.05 gives two
        // and 20 gives none. The 1e-9 keeps a power of ten whose logarithm falls just short of a
        // whole number from gaining a decimal.
        const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
        std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
    } else {
        std::snprintf(text.data(), text.size(), "%.1e", value);
    }
    return text.data();
}

std::vector<double> axis_ticks(double low, double high, int count)
{
    std::vector<double> ticks;
    if (!(high > low) || count < 1) return ticks;
    const double raw = (high - low) / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power * 10;
    // Takes the smallest round step not below the raw one, or ten times the power when 5 is too
    // small. From -0.54 to 0.54 with count 8, raw is 0.135 and the step 0.2, giving five ticks
    // from -0.4 to 0.4.
    for (double factor : {1.0, 2.0, 5.0}) {
        if (power * factor >= raw * (1 - 1e-9)) {
            step = power * factor;
            break;
        }
    }
    // Multiplying a whole k by the step keeps rounding errors from adding up; the slack at the top
    // keeps a tick that falls on high itself.
    for (double k = std::ceil(low / step); k * step <= high + step * 1e-9; ++k)
        ticks.push_back(k * step);
    return ticks;
}

std::string voltammogram_svg(const std::vector<FileReport>& files, bool amperes)
{
    Range x, y;
    for (const FileReport& file : files)
        for (const CycleReport& cycle : file.cycles)
            for (const CurvePoint& p : cycle.points) {
                x.add(p.e);
                y.add(p.i);
            }
    x.pad();
    y.pad();
    const auto px = [&](double e) {
        return kLeft + (e - x.low) / (x.high - x.low) * (kRight - kLeft);
    };
    // Subtracted from the bottom edge because pixels grow downwards: y.low lands on 530 and y.high
    // on 50.
    const auto py = [&](double i) {
        return kBottom - (i - y.low) / (y.high - y.low) * (kBottom - kTop);
    };

    SvgWriter svg(kWidth, kHeight);
    using Anchor = SvgWriter::Anchor;

    const std::vector<double> x_ticks = axis_ticks(x.low, x.high, 8);
    const std::vector<double> y_ticks = axis_ticks(y.low, y.high, 6);
    const double x_step = x_ticks.size() > 1 ? x_ticks[1] - x_ticks[0] : 1;
    const double y_step = y_ticks.size() > 1 ? y_ticks[1] - y_ticks[0] : 1;
    for (double t : x_ticks) {
        svg.line(px(t), kTop, px(t), kBottom, "#e4e4e4", 1);
        svg.line(px(t), kBottom, px(t), kBottom + 5, "black", 1);
        svg.text(px(t), kBottom + 20, axis_label(t, x_step), 13, Anchor::middle);
    }
    for (double t : y_ticks) {
        svg.line(kLeft, py(t), kRight, py(t), "#e4e4e4", 1);
        svg.line(kLeft - 5, py(t), kLeft, py(t), "black", 1);
        svg.text(kLeft - 8, py(t) + 4, axis_label(t, y_step), 13, Anchor::end);
    }
    if (y.low < 0 && y.high > 0) svg.line(kLeft, py(0), kRight, py(0), "#9a9a9a", 1);
    svg.rectangle(kLeft, kTop, kRight - kLeft, kBottom - kTop, "black", "none");
    svg.text((kLeft + kRight) / 2, kHeight - 25, "電位 E / V", 15, Anchor::middle);
    // The flag changes only the unit in this title; the currents are plotted as they come.
    svg.text(30, (kTop + kBottom) / 2, amperes ? "電流 i / A" : "電流 i / V", 15, Anchor::middle,
             -90);
    // With several files there is no title, and the legend labels carry the file names instead.
    if (files.size() == 1) {
        std::string title = files.front().name;
        if (!files.front().comment.sample_name.empty())
            title += "  試料: " + files.front().comment.sample_name;
        svg.text(kLeft, kTop - 18, text_fitting(title, kTitleSize, kWidth - kMargin - kLeft),
                 kTitleSize);
    }

    // Counts on across files, so that cycles of different files do not start again at the same
    // colour.
    std::size_t series = 0;
    std::vector<std::pair<std::string, std::string>> legend;
    for (const FileReport& file : files) {
        for (const CycleReport& cycle : file.cycles) {
            // The colours the window gives the runs it lays over each other.
            const std::string colour = svg_colour(trace_colour(series++));
            std::vector<std::pair<double, double>> points;
            points.reserve(cycle.points.size());
            for (const CurvePoint& p : cycle.points) points.emplace_back(px(p.e), py(p.i));
            svg.polyline(points, colour, 1.5);
            for (const auto& peak : {cycle.analysis.anodic, cycle.analysis.cathodic}) {
                if (!peak) continue;
                const Baseline& b = peak->baseline;
                const double base = b.at(peak->potential_v);
                // Without decay the baseline is straight and its two ends are enough; otherwise it
                // is sampled at 41 points, both ends included.
                if (b.decay == 0) {
                    svg.line(px(b.foot_e), py(b.foot_i), px(peak->potential_v), py(base), colour,
                             1.2, true);
                } else {
                    std::vector<std::pair<double, double>> under;
                    for (int k = 0; k <= kBaselinePoints; ++k) {
                        // The difference is a double and is multiplied by k first, so the division
                        // is not an integer one. It is negative for a peak below its foot in
                        // potential, and the points then run downwards.
                        const double e =
                            b.foot_e + (peak->potential_v - b.foot_e) * k / kBaselinePoints;
                        under.emplace_back(px(e), py(b.at(e)));
                    }
                    svg.polyline(under, colour, 1.2, true);
                }
                svg.line(px(peak->potential_v), py(base), px(peak->potential_v), py(peak->current),
                         colour, 1.2);
                // Drawn after the height line, so that the white fill covers the line's end.
                svg.circle(px(peak->potential_v), py(peak->current), 4, colour, "white");
                svg.circle(px(b.foot_e), py(b.foot_i), 2.5, colour, colour);
            }
            std::string label = files.size() > 1 ? file.name + "  " : "";
            // Numbers from 1 up name a cycle; others are labelled as lying before the first cycle
            // line.
            label += cycle.number > 0 ? "サイクル " + std::to_string(cycle.number)
                                      : "最初のサイクル行の前";
            // A long file name gives up its beginning, so that the label
            // stays within the figure and keeps the cycle.
            legend.emplace_back(text_fitting(label, kLegendSize, kWidth - kMargin - kLegendText),
                                colour);
        }
    }

    // With 15 curves, 12 get a row and one more row says that 3 others exist.
    const std::size_t shown = std::min(legend.size(), kLegendEntries);
    double row = kTop + 12;
    for (std::size_t k = 0; k < shown; ++k, row += 18) {
        svg.line(kLegend, row - 4, kLegend + 25, row - 4, legend[k].second, 2.5);
        svg.text(kLegendText, row, legend[k].first, kLegendSize);
    }
    if (legend.size() > shown) {
        svg.text(kLegendText, row, "ほか " + std::to_string(legend.size() - shown) + " 本",
                 kLegendSize);
        row += 18;
    }
    // The key to the marks follows below the last row used, whether or not a peak was found. At
    // its lowest it starts at 62 + 13 * 18 + 14 = 310, well above the bottom edge.
    row += 14;
    svg.circle(kLegend + 12, row - 4, 4, "black", "white");
    svg.text(kLegendText, row, "ピーク", kLegendSize);
    row += 18;
    svg.line(kLegend + 12, row - 12, kLegend + 12, row + 2, "black", 1.2);
    svg.text(kLegendText, row, "ベースラインからの高さ", kLegendSize);
    row += 18;
    svg.line(kLegend, row - 4, kLegend + 25, row - 4, "black", 1.2, true);
    svg.circle(kLegend, row - 4, 2.5, "black", "black");
    svg.text(kLegendText, row, "波の立ち上がり（•）からの", kLegendSize);
    svg.text(kLegendText, row + 15, "ベースライン", kLegendSize);
    return svg.str();
}

}  // namespace kurvo
