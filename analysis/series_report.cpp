/*
 * Puts a finished series analysis into words, as an aligned table for a terminal or as CSV with
 * one fixed set of columns. The table rounds its numbers and marks a missing one with a dash; the
 * CSV writes them through exact and leaves the field empty. Both take the reason for a missing k0
 * from kinetics_text, so they agree. Several text helpers read optionals without a check and rely
 * on the caller having tested the field that implies them.
 */
#include "analysis/series_report.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "analysis/nicholson.h"
#include "analysis/report_text.h"

namespace kurvo {
namespace {

using report_text::csv_field;
using report_text::exact;
using report_text::printed;

constexpr std::string_view kNone = "-";

// The dash keeps a missing value apart from a measured zero and the column filled.
std::string cell(const std::optional<double>& value, const char* format)
{
    return value ? printed(format, *value) : std::string(kNone);
}

std::string rate_list(const std::vector<double>& rates)
{
    std::string text;
    for (double r : rates) text += (text.empty() ? "" : ", ") + printed("%g", r);
    return text;
}

// Columns as a terminal shows them: one per character, two for the wide
// Japanese ones.
std::size_t shown_width(const std::string& text)
{
    // Counts lead bytes and skips continuation bytes (10xxxxxx). A lead from 0xE3 up counts as
    // wide: "√v" starts with 0xE2 and takes 2 columns, "ファイル" takes 8.
    std::size_t width = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto byte = static_cast<unsigned char>(text[k]);
        if ((byte & 0xC0) == 0x80) continue;
        width += byte >= 0xE3 ? 2 : 1;
    }
    return width;
}

// A fit is absent when too few rates have the peak, and the text gives that as the reason.
std::string fit_text(const std::optional<LineFit>& fit, const std::string& unit)
{
    if (!fit) return "ピークのある速度が 3 つ未満のため求めません";
    return "傾き " + printed("%.4g", fit->slope) + " " + unit + "/(V/s)^½、切片 " +
           printed("%.3g", fit->intercept) + " " + unit + "、r² = " +
           printed("%.5f", fit->r_squared) + "（" + std::to_string(fit->points) + " 点）";
}

const char* forward_peak(const SeriesAnalysis& series)
{
    return series.forward_anodic ? "ipa" : "|ipc|";
}

// What the correction of the forward peaks for the kinetics did, from the
// slowest rate to the fastest.
std::string correction_text(const SeriesAnalysis& series)
{
    // The points are sorted by rising rate, so the first and last with a ratio are the slowest and
    // fastest. At least one must have a ratio, since both pointers are read below; the caller
    // ensures this by asking only when there is a corrected fit.
    const RatePoint* slowest = nullptr;
    const RatePoint* fastest = nullptr;
    for (const RatePoint& p : series.points) {
        if (!p.kinetic_peak_ratio) continue;
        if (!slowest) slowest = &p;
        fastest = &p;
    }
    return std::string("  ΔEp が掃引速度とともに広がっており、ピークは可逆の式より低く出ます。各速度の ") +
           forward_peak(series) +
           " を、ΔEp から求めた k0 での可逆のピークに対する比 ip/ip,rev（Matsuda–Ayabe、α = "
           "0.5、D_O = D_R。" +
           printed("%g", slowest->rate_v_per_s) + " V/s の " +
           printed("%.3f", *slowest->kinetic_peak_ratio) + " から " +
           printed("%g", fastest->rate_v_per_s) + " V/s の " +
           printed("%.3f", *fastest->kinetic_peak_ratio) + " まで）で割りました。";
}

// Call only when diffusion_cm2_s is set. That value needs the area and the concentration, which is
// why both are read here without a check.
std::string diffusion_text(const SeriesAnalysis& series, const SeriesSettings& settings)
{
    // Ends with the closing bracket of a parenthesis that both texts below open, so neither may
    // close it again.
    const std::string electrode = "n = " + printed("%g", settings.electrons) + "、A = " +
                                  printed("%g", *settings.area_cm2) + " cm²、C = " +
                                  printed("%g", *settings.concentration_mm) + " mM、" +
                                  printed("%g", settings.temperature_k) + " K）";
    // The corrected value leads when there is one, and the uncorrected one follows in the
    // parenthesis for comparison.
    if (series.corrected_diffusion_cm2_s)
        return "拡散係数 D = " + printed("%.3g", *series.corrected_diffusion_cm2_s) +
               " cm²/s（補正した " + forward_peak(series) +
               " の傾きから Randles–Sevcik の式で。補正しない傾きからは " +
               printed("%.3g", *series.diffusion_cm2_s) + " cm²/s。" + electrode;
    std::string text = "拡散係数 D = " + printed("%.3g", *series.diffusion_cm2_s) +
                       " cm²/s（順方向のピーク " + forward_peak(series) +
                       " の傾きから Randles–Sevcik の式で。" + electrode;
    // Without a correction, a rise of 12 mV adds the warning and one of 8 mV does not. Peaks of a
    // couple that is not reversible are lower than the equation assumes, so the D from their slope
    // comes out too small.
    if (series.separation_rise_mv && *series.separation_rise_mv >= kSeparationRiseMv)
        text += "\n  ΔEp が掃引速度とともに広がっており可逆ではないため、可逆の式による D は"
                "実際より小さく出ます（この D を使う k0 も小さく出ます。可逆な条件で求めた D を"
                " --diff で与えられます）。";
    return text;
}

}  // namespace

std::string kinetics_text(const SeriesAnalysis& series, const SeriesSettings& settings)
{
    // Used only by the reversible case, which is decided from the rise.
    const std::string rise =
        series.separation_rise_mv ? printed("%.1f", *series.separation_rise_mv) + " mV" : "";
    // Each reason returns its own text, and only found leaves the switch. A new enumerator without
    // a case would also pass on to the code below and read a k0 that is not set.
    switch (series.kinetics) {
    case Kinetics::few_separations:
        return "両方のピークがある速度が 3 つ未満で、求められません。";
    case Kinetics::reversible:
        return "ΔEp が掃引速度によらずほぼ一定（最も遅い速度から最も速い速度まで " + rise +
               "）で、可逆なため求められません。";
    case Kinetics::nearly_reversible:
        return "n·ΔEp がどの速度でも " + printed("%.0f", kNicholsonUsableLowestMv) +
               " mV 未満（ほぼ可逆）で、求められません。";
    case Kinetics::beyond_curve:
        return "Nicholson の関係は適用できません（n·ΔEp が " +
               printed("%.0f", kNicholsonTableHighestMv) +
               " mV を超えています。非可逆です）。";
    case Kinetics::no_diffusion:
        return "拡散係数が要ります（--area と --conc と --gain、または --diff）。";
    case Kinetics::found:
        break;
    }
    // Names the source of D: a value from the settings comes first, then the corrected slope. With
    // neither flag nothing is added, and D is the one from the uncorrected slope.
    return printed("%.3g", *series.rate_constant_cm_s) + " cm/s（" +
           rate_list(series.rate_constant_rates) + " V/s の ΔEp から Nicholson の関係で。D = " +
           printed("%.3g", *series.kinetics_diffusion_cm2_s) + " cm²/s" +
           (series.kinetics_diffusion_given ? "（--diff）"
            : series.kinetics_diffusion_corrected
                ? "（補正した " + std::string(forward_peak(series)) + " から）"
                : "") +
           "、α = 0.5、D_O = D_R、n = " +
           printed("%g", settings.electrons) + "、" + printed("%g", settings.temperature_k) +
           " K として）";
}

void print_series_table(std::ostream& out, const SeriesAnalysis& series,
                        const SeriesSettings& settings, const std::string& sample, bool amperes)
{
    const std::string unit = amperes ? "A" : "V";
    out << "連続測定: " << series.points.size() << " ファイル、第 " << settings.cycle
        << " サイクル";
    if (!sample.empty()) out << "  試料: " << sample;
    out << '\n';

    // The rows are collected before any is printed because a column's width depends on all of
    // them, the header included.
    std::vector<std::array<std::string, 8>> rows;
    rows.push_back({"v/(V/s)", "√v", "ipa/" + unit, "ipc/" + unit, "dEp/mV", "ψ", "k0/(cm/s)",
                    "ファイル"});
    for (const RatePoint& p : series.points) {
        // Separations are stored in volts and shown in millivolts: 0.065 reads 65.0.
        const std::optional<double> mv =
            p.separation_v ? std::optional<double>(*p.separation_v * 1000) : std::nullopt;
        // The note shares the last column, which is not padded, so a long one cannot push the
        // numbers apart.
        std::string file = p.file;
        if (!p.note.empty()) file += "  " + p.note;
        // The # in the format keeps trailing zeros, so 1.5e-05 reads 1.500e-05 and the currents
        // all show four digits.
        rows.push_back({printed("%.3f", p.rate_v_per_s), printed("%.4f", std::sqrt(p.rate_v_per_s)),
                        cell(p.anodic_height, "%#.4g"), cell(p.cathodic_height, "%#.4g"),
                        cell(mv, "%.1f"), cell(p.psi, "%.3g"), cell(p.rate_constant_cm_s, "%.3g"),
                        file});
    }
    std::array<std::size_t, 8> widths{};
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], shown_width(row[c]));
    for (const auto& row : rows) {
        std::string line;
        // Pads on the left by shown columns. A stream width would count bytes and misalign the
        // headings that hold √, ψ or Japanese.
        for (std::size_t c = 0; c + 1 < row.size(); ++c)
            line += std::string(widths[c] - shown_width(row[c]), ' ') + row[c] + "  ";
        out << line << row.back() << '\n';
    }

    out << '\n';
    out << "ipa の直線:   " << fit_text(series.anodic_fit, unit) << '\n';
    out << "|ipc| の直線: " << fit_text(series.cathodic_fit, unit) << '\n';
    if (series.corrected_fit) {
        out << "補正した " << forward_peak(series) << " の直線: "
            << fit_text(series.corrected_fit, unit) << '\n';
        out << correction_text(series) << '\n';
    }
    if (series.diffusion_cm2_s) out << diffusion_text(series, settings) << '\n';
    out << "標準速度定数 k0";
    out << (series.kinetics == Kinetics::found ? " = " : ": ") << kinetics_text(series, settings)
        << '\n';
}

// The header has 16 columns, so each row below must come to 15 separating commas. The runs of bare
// commas stand for the columns a kind of row does not use; a new column means adjusting all of
// them.
void print_series_csv(std::ostream& out, const SeriesAnalysis& series,
                      const SeriesSettings& settings, bool amperes)
{
    const std::string unit = amperes ? "A" : "V";
    out << "row,file,v_V_s,sqrt_v,ipa_" << unit << ",ipc_" << unit
        << ",dEp_V,psi,k0_cm_s,slope,intercept,r2,points,D_cm2_s,rates_V_s,note\n";
    const auto field = [](const std::optional<double>& value) {
        return value ? exact(*value) : std::string();
    };
    for (const RatePoint& p : series.points) {
        // The seven commas after k0, the ninth column, skip the fit, D and rates columns and lead
        // to the note in the sixteenth.
        out << "rate," << csv_field(p.file) << ',' << exact(p.rate_v_per_s) << ','
            << exact(std::sqrt(p.rate_v_per_s)) << ',' << field(p.anodic_height) << ','
            << field(p.cathodic_height) << ',' << field(p.separation_v) << ',' << field(p.psi)
            << ',' << field(p.rate_constant_cm_s) << ",,,,,,," << csv_field(p.note) << '\n';
    }
    // Nine commas lead from the name to the slope in the tenth column. D is written on the forward
    // peak's row alone, because it was computed from that slope; a missing fit still writes its
    // three inner commas and gives the reason as its note.
    const auto fit_row = [&](const char* name, const std::optional<LineFit>& fit, bool forward) {
        out << name << ",,,,,,,,,";
        if (fit)
            out << exact(fit->slope) << ',' << exact(fit->intercept) << ','
                << exact(fit->r_squared) << ',' << fit->points;
        else
            out << ",,,";
        out << ',' << (forward ? field(series.diffusion_cm2_s) : std::string()) << ",,"
            << (fit ? "" : "ピークのある速度が 3 つ未満") << '\n';
    };
    fit_row("ipa_fit", series.anodic_fit, series.forward_anodic);
    fit_row("ipc_fit", series.cathodic_fit, !series.forward_anodic);
    // This row carries the D of the corrected line, while the forward fit's row keeps the
    // uncorrected one.
    if (series.corrected_fit) {
        const LineFit& fit = *series.corrected_fit;
        out << (series.forward_anodic ? "ipa_corrected" : "ipc_corrected") << ",,,,,,,,,"
            << exact(fit.slope) << ',' << exact(fit.intercept) << ',' << exact(fit.r_squared)
            << ',' << fit.points << ',' << field(series.corrected_diffusion_cm2_s) << ",,\n";
    }

    std::string rates;
    // Separated by spaces, not commas, so that the whole list stays in one field.
    for (double r : series.rate_constant_rates) rates += (rates.empty() ? "" : " ") + exact(r);
    // k0 goes in the same column as the values of the single rates. Its note is empty when k0 was
    // found and otherwise gives the reason there is none.
    out << "k0,,,,,,,,"
        << field(series.rate_constant_cm_s) << ",,,,," << field(series.kinetics_diffusion_cm2_s)
        << ',' << rates << ','
        << csv_field(series.kinetics == Kinetics::found ? "" : kinetics_text(series, settings))
        << '\n';
}

}  // namespace kurvo
