/*
 * Draws a finished series analysis as one SVG string with two plots side by side in the same
 * vertical band. Each plot first collects its values into the Spans of a Frame, pads them, and
 * only then maps anything through px and py, because a range that changed later would shift marks
 * against axes already drawn. One SvgWriter takes the shapes in call order, so grid and lines go
 * in before the markers that must lie on top.
 */
#include "analysis/series_plot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/electrochemistry.h"
#include "analysis/nicholson.h"
#include "analysis/svg_writer.h"
#include "analysis/voltammogram_plot.h"

namespace kurvo {
namespace {

constexpr double kWidth = 1000, kHeight = 520;
constexpr double kTop = 60, kBottom = 440;
// Left edges of the two plots. The first ends at 90 + 360 = 450, which leaves 140 units for the
// tick labels and rotated title of the second; that one ends at 950, inside the width of 1000.
constexpr double kLeftPlot[2] = {90, 590};
constexpr double kPlotWidth = 360;
constexpr double kLegendSize = 12, kTitleSize = 15;
constexpr std::string_view kAnodic = "#c0392b", kCathodic = "#1b5e9f", kSeparation = "#333333",
                           kCurve = "#2e8b57";
constexpr int kCurvePoints = 60;
// ΔEp of a reversible couple, in RT/nF.
constexpr double kReversibleSeparation = 2.218;

// A range that starts inverted, so the first value added sets both ends. A NaN loses both
// comparisons and leaves the range as it was.
struct Span {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void add(double v)
    {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // Must run before px or py use the range: it ensures a width above zero for the division
    // there.
    void pad(double share)
    {
        // True only while nothing was added, when low is still +infinity and high -infinity.
        if (!(low <= high)) low = 0, high = 1;
        // A single value has no width, so it is opened by a tenth to each side: 5 becomes 4.5 to
        // 5.5, and 0 becomes -1 to 1.
        if (high - low <= 0) {
            const double half = low != 0 ? std::abs(low) * 0.1 : 1.0;
            low -= half;
            high += half;
        }
        const double margin = share * (high - low);
        low -= margin;
        high += margin;
    }
};

// One plot's frame: maps its data ranges onto its place in the figure.
struct Frame {
    double left;
    Span x, y;
    double px(double v) const { return left + (v - x.low) / (x.high - x.low) * kPlotWidth; }
    // SVG's y grows downwards, so values are subtracted from the bottom edge: y.low lands on 440
    // and y.high on 60.
    double py(double v) const { return kBottom - (v - y.low) / (y.high - y.low) * (kBottom - kTop); }
};

using Label = std::function<std::string(double tick, double step)>;

void draw_axes(SvgWriter& svg, const Frame& f, const std::vector<double>& x_ticks,
               const Label& x_label, const std::string& x_title, const std::string& y_title)
{
    using Anchor = SvgWriter::Anchor;
    const std::vector<double> y_ticks = axis_ticks(f.y.low, f.y.high, 6);
    // The step only helps the label function choose its digits. With fewer than two ticks there is
    // no gap to measure, and 1 stands in.
    const double x_step = x_ticks.size() > 1 ? x_ticks[1] - x_ticks[0] : 1;
    const double y_step = y_ticks.size() > 1 ? y_ticks[1] - y_ticks[0] : 1;
    for (double t : x_ticks) {
        svg.line(f.px(t), kTop, f.px(t), kBottom, "#e4e4e4", 1);
        svg.line(f.px(t), kBottom, f.px(t), kBottom + 5, "black", 1);
        svg.text(f.px(t), kBottom + 20, x_label(t, x_step), 13, Anchor::middle);
    }
    for (double t : y_ticks) {
        svg.line(f.left, f.py(t), f.left + kPlotWidth, f.py(t), "#e4e4e4", 1);
        svg.line(f.left - 5, f.py(t), f.left, f.py(t), "black", 1);
        svg.text(f.left - 8, f.py(t) + 4, axis_label(t, y_step), 13, Anchor::end);
    }
    svg.rectangle(f.left, kTop, kPlotWidth, kBottom - kTop, "black", "none");
    svg.text(f.left + kPlotWidth / 2, kBottom + 48, x_title, 15, Anchor::middle);
    svg.text(f.left - 70, (kTop + kBottom) / 2, y_title, 15, Anchor::middle, -90);
}

void legend_row(SvgWriter& svg, const Frame& f, int row, std::string_view colour, bool dot,
                bool dashed, const std::string& text)
{
    const double x = f.left + 12;
    // Text baselines 18 units apart, the first at 78; the symbols sit 4 higher, near the middle of
    // the letters.
    const double y = kTop + 18 + row * 18;
    if (dot)
        svg.circle(x + 12, y - 4, 4, colour, "white");
    else
        svg.line(x, y - 4, x + 25, y - 4, colour, 1.8, dashed);
    svg.text(x + 32, y, text, kLegendSize);
}

void draw_fit(SvgWriter& svg, const Frame& f, const std::optional<LineFit>& fit,
              std::string_view colour)
{
    if (!fit) return;
    // Padding pushes the axis a little below zero, where √v has no meaning, so the line starts at
    // 0 and shows its intercept there.
    const double x0 = std::max(0.0, f.x.low), x1 = f.x.high;
    svg.line(f.px(x0), f.py(fit->slope * x0 + fit->intercept), f.px(x1),
             f.py(fit->slope * x1 + fit->intercept), colour, 1.5);
}

void currents_plot(SvgWriter& svg, const SeriesAnalysis& series, bool amperes)
{
    Frame f{kLeftPlot[0], {}, {}};
    // Zero belongs to both ranges so that the distance of each fitted line from the origin can be
    // seen.
    f.x.add(0);
    f.y.add(0);
    for (const RatePoint& p : series.points) {
        f.x.add(std::sqrt(p.rate_v_per_s));
        if (p.anodic_height) f.y.add(*p.anodic_height);
        // ipc is negative and is flipped here and at its marker, to match cathodic_fit, which was
        // made on |ipc|.
        if (p.cathodic_height) f.y.add(-*p.cathodic_height);
    }
    f.x.pad(0.04);
    f.y.pad(0.04);
    draw_axes(svg, f, axis_ticks(f.x.low, f.x.high, 6), axis_label, "√v / (V/s)^½",
              amperes ? "ピーク電流 / A" : "ピーク電流 / V");
    draw_fit(svg, f, series.anodic_fit, kAnodic);
    draw_fit(svg, f, series.cathodic_fit, kCathodic);
    for (const RatePoint& p : series.points) {
        const double x = f.px(std::sqrt(p.rate_v_per_s));
        if (p.anodic_height) svg.circle(x, f.py(*p.anodic_height), 4, kAnodic, "white");
        if (p.cathodic_height) svg.circle(x, f.py(-*p.cathodic_height), 4, kCathodic, "white");
    }
    legend_row(svg, f, 0, kAnodic, true, false, "ipa");
    legend_row(svg, f, 1, kCathodic, true, false, "|ipc|");
    legend_row(svg, f, 2, "black", false, false, "最小二乗の直線");
}

// Ticks of a logarithmic axis at 1, 2 and 5 times powers of ten.
std::vector<double> log_ticks(const Span& decades)
{
    // The range and the ticks are exponents of ten. For -1.1 to 0.1 the powers run from -2 to 1,
    // and the ticks that fall inside are those of 0.1, 0.2, 0.5 and 1 V/s.
    std::vector<double> ticks;
    for (double power = std::floor(decades.low); power <= std::ceil(decades.high); ++power)
        for (double factor : {1.0, 2.0, 5.0}) {
            const double t = power + std::log10(factor);
            if (t >= decades.low && t <= decades.high) ticks.push_back(t);
        }
    return ticks;
}

// Turns the exponent back into a rate, so -0.69897 reads 0.2. The step is ignored because
// logarithmic ticks are unevenly spaced.
std::string rate_label(double decade, double)
{
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%g", std::pow(10.0, decade));
    return text.data();
}

void separations_plot(SvgWriter& svg, const SeriesAnalysis& series,
                      const SeriesSettings& settings)
{
    Frame f{kLeftPlot[1], {}, {}};
    // Volts to millivolts and the division by n in one factor; for n = 1 at 298.15 K the
    // reversible separation comes to about 57 mV.
    const double per_mv = 1000 / settings.electrons;
    const double reversible_mv =
        kReversibleSeparation * volts_per_thermal_unit(settings.temperature_k) * per_mv;
    // Keeps the dashed reference line inside the plot even when every measured separation is
    // larger.
    f.y.add(reversible_mv);
    for (const RatePoint& p : series.points) {
        f.x.add(std::log10(p.rate_v_per_s));
        if (p.separation_v) f.y.add(*p.separation_v * 1000);
    }
    // x is padded before the curve is sampled, so that the samples cover the plot from edge to
    // edge. Rates must be above zero for their logarithm.
    f.x.pad(0.06);
    f.y.pad(0.06);

    // The separation Nicholson's curve gives for the k0 found, where it reaches.
    std::vector<std::pair<double, double>> curve;
    // A k0 implies that kinetics_diffusion_cm2_s is set too; it is read below without a check.
    if (series.rate_constant_cm_s) {
        for (int k = 0; k <= kCurvePoints; ++k) {
            const double decade = f.x.low + (f.x.high - f.x.low) * k / kCurvePoints;
            const double psi =
                *series.rate_constant_cm_s /
                nicholson_scale_cm_s(*series.kinetics_diffusion_cm2_s, settings.electrons,
                                     std::pow(10.0, decade), settings.temperature_k);
            const std::optional<double> mv = nicholson_separation_mv(psi);
            if (!mv) continue;
            // The curve holds n·ΔEp at room temperature. Separations grow in proportion to T and
            // shrink with n, so 120 mV at room temperature with n = 2 is drawn at 60 mV.
            const double at_temperature =
                *mv * settings.temperature_k / kRoomTemperatureK / settings.electrons;
            curve.emplace_back(decade, at_temperature);
            f.y.add(at_temperature);
        }
    }
    draw_axes(svg, f, log_ticks(f.x), rate_label, "掃引速度 v / (V/s)", "ΔEp / mV");
    svg.line(f.left, f.py(reversible_mv), f.left + kPlotWidth, f.py(reversible_mv), "#888888",
             1.2, true);
    // Positions are computed only now because the curve itself may have widened the y range.
    std::vector<std::pair<double, double>> line;
    for (const auto& [decade, mv] : curve) line.emplace_back(f.px(decade), f.py(mv));
    if (line.size() > 1) svg.polyline(line, kCurve, 1.5);
    for (const RatePoint& p : series.points)
        if (p.separation_v)
            svg.circle(f.px(std::log10(p.rate_v_per_s)), f.py(*p.separation_v * 1000), 4,
                       kSeparation, "white");
    legend_row(svg, f, 0, kSeparation, true, false, "ΔEp");
    legend_row(svg, f, 1, "#888888", false, true, "可逆 (2.218 RT/nF)");
    if (line.size() > 1) legend_row(svg, f, 2, kCurve, false, false, "k0 に対する Nicholson の曲線");
}

}  // namespace

// The cycle in the title and n and T in the right plot come from the settings, so these must be
// the ones the series was analysed with.
std::string series_svg(const SeriesAnalysis& series, const SeriesSettings& settings, bool amperes)
{
    SvgWriter svg(kWidth, kHeight);
    svg.text(kLeftPlot[0], kTop - 24,
             "連続測定: " + std::to_string(series.points.size()) + " ファイル、第 " +
                 std::to_string(settings.cycle) + " サイクル",
             kTitleSize);
    currents_plot(svg, series, amperes);
    separations_plot(svg, series, settings);
    return svg.str();
}

}  // namespace kurvo
