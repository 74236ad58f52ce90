/*
 * Turns a data file into one peak analysis per cycle and writes the results as an aligned table or
 * as CSV. analyse_file scales the samples and runs analyse_cycle on each part; both writers take
 * the resulting reports and work out separation, midpoint and ratio from the stored peaks while
 * printing. The flag `amperes` only picks the unit in the headings, so it has to agree with the
 * gain that was given to analyse_file.
 */
#include "analysis/peak_report.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "analysis/report_text.h"
#include "base/number_text.h"

namespace kurvo {
namespace {

using report_text::csv_field;
using report_text::exact;
using report_text::printed;

constexpr std::string_view kNone = "-";

using Formatter = std::string (*)(double);

std::string cell(const std::optional<double>& value, Formatter format)
{
    return value ? format(*value) : std::string(kNone);
}

std::string potential_text(double v) { return printed("%.4f", v); }
// The # keeps trailing zeros, so four significant digits show: 0.000012 prints as 1.200e-05.
std::string current_text(double i) { return printed("%#.4g", i); }
std::string millivolt_text(double v) { return printed("%.1f", v * 1000); }
std::string ratio_text(double r) { return printed("%.3f", r); }

std::optional<double> potential(const std::optional<Peak>& p)
{
    return p ? std::optional<double>(p->potential_v) : std::nullopt;
}

std::optional<double> height(const std::optional<Peak>& p)
{
    return p ? std::optional<double>(p->height) : std::nullopt;
}

// current_ratio divides the reverse peak by the forward one, so the heading has to swap with the
// direction swept first.
std::string ratio_name(const FileReport& file)
{
    return file.comment.ascending_first ? "ipc/ipa" : "ipa/ipc";
}

}  // namespace

FileReport analyse_file(const std::string& name, const DataFile& file, std::optional<double> gain)
{
    FileReport report{name, file.comment, {}};
    // Without a gain the samples keep their recorded unit. Scaling comes before the analysis so
    // that the stored points, heights and baselines share one unit.
    const double scale = gain.value_or(1.0);
    for (const SamplePart& part : sample_parts(file)) {
        CycleReport cycle;
        cycle.number = part.number;
        for (std::size_t k = part.first; k < part.end; ++k)
            cycle.points.push_back({file.samples[k].x, file.samples[k].y * scale});
        cycle.analysis = analyse_cycle(cycle.points, file.comment.ascending_first);
        report.cycles.push_back(std::move(cycle));
    }
    return report;
}

// Joins the remarks that apply to a cycle, in a fixed order; the text is empty when there is
// nothing to say.
std::string cycle_note(const CycleAnalysis& a)
{
    std::vector<std::string> notes;
    if (a.anodic_sparse_v || a.cathodic_sparse_v) {
        // With both directions sparse the wider spacing is reported: 0.02 V and 0.05 V give 50 mV.
        const double spacing =
            std::max(a.anodic_sparse_v.value_or(0), a.cathodic_sparse_v.value_or(0));
        notes.push_back("測定点の間隔 " + printed("%.0f", spacing * 1000) + " mV");
    }
    // A sparse direction has no peak either, but there the spacing is the reason and is already
    // noted, so it must not also be reported as showing no clear peak.
    const bool no_anodic = !a.anodic && !a.anodic_sparse_v;
    const bool no_cathodic = !a.cathodic && !a.cathodic_sparse_v;
    if (no_anodic && no_cathodic)
        notes.push_back("明確なピークなし");
    else if (no_anodic)
        notes.push_back("明確な酸化ピークなし");
    else if (no_cathodic)
        notes.push_back("明確な還元ピークなし");
    // analyse_cycle sets these counts to zero for a sparse direction, so this remark appears only
    // beside a reported peak.
    if (a.other_anodic_waves > 0) notes.push_back("ほかにも酸化ピークあり");
    if (a.other_cathodic_waves > 0) notes.push_back("ほかにも還元ピークあり");
    std::string text;
    for (const std::string& note : notes) text += (text.empty() ? "" : "、") + note;
    return text;
}

void print_peak_table(std::ostream& out, const std::vector<FileReport>& files, bool amperes)
{
    const std::string unit = amperes ? "A" : "V";
    bool first_file = true;
    for (const FileReport& file : files) {
        if (!first_file) out << '\n';
        first_file = false;
        out << file.name;
        if (!file.comment.sample_name.empty()) out << "  試料: " << file.comment.sample_name;
        out << "  掃引速度: " << format_number(file.comment.sweep_rate_v_per_s, "#0.000 V/s")
            << '\n';

        // All rows are collected as text first, because a column's width is known only after its
        // last cell.
        std::vector<std::array<std::string, 8>> rows;
        rows.push_back({"cycle", "Epa/V", "ipa/" + unit, "Epc/V", "ipc/" + unit, "dEp/mV", "E1/2/V",
                        ratio_name(file)});
        // The empty first entry belongs to the heading row and keeps notes and rows on the same
        // index.
        std::vector<std::string> notes = {""};
        for (const CycleReport& cycle : file.cycles) {
            const CycleAnalysis& a = cycle.analysis;
            rows.push_back(
                {std::to_string(cycle.number), cell(potential(a.anodic), potential_text),
                 cell(height(a.anodic), current_text), cell(potential(a.cathodic), potential_text),
                 cell(height(a.cathodic), current_text), cell(a.separation_v(), millivolt_text),
                 cell(a.half_wave_potential_v(), potential_text),
                 cell(a.current_ratio(), ratio_text)});
            notes.push_back(cycle_note(a));
        }
        // Widths count bytes, which equals the columns on screen only while cells are ASCII. The
        // Japanese notes therefore stay out of the rows and follow unpadded at the end of the
        // line.
        std::array<std::size_t, 8> widths{};
        for (const auto& row : rows)
            for (std::size_t c = 0; c < row.size(); ++c)
                widths[c] = std::max(widths[c], row[c].size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            std::string line;
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                if (c > 0) line += "  ";
                // Padding on the left aligns the numbers to the right. The subtraction cannot
                // wrap, since each width is the maximum over that column.
                line += std::string(widths[c] - rows[r][c].size(), ' ') + rows[r][c];
            }
            if (!notes[r].empty()) line += "  " + notes[r];
            out << line << '\n';
        }
    }
}

void print_peak_csv(std::ostream& out, const std::vector<FileReport>& files, bool amperes)
{
    const std::string unit = amperes ? "A" : "V";
    // One ratio column for all files: reverse over forward peak.
    out << "file,cycle,Epa_V,ipa_" << unit << ",Epc_V,ipc_" << unit
        << ",dEp_V,E_half_V,reverse_over_forward,note\n";
    // A missing value becomes an empty field instead of the table's dash, so the numeric columns
    // hold nothing but numbers.
    const auto field = [](const std::optional<double>& value) {
        return value ? exact(*value) : std::string();
    };
    for (const FileReport& file : files) {
        for (const CycleReport& cycle : file.cycles) {
            const CycleAnalysis& a = cycle.analysis;
            // The order here must match the heading line. The separation stays in volts, unlike
            // the table's millivolts, and only the file name and the note are free text that goes
            // through csv_field.
            out << csv_field(file.name) << ',' << cycle.number << ',' << field(potential(a.anodic))
                << ',' << field(height(a.anodic)) << ',' << field(potential(a.cathodic)) << ','
                << field(height(a.cathodic)) << ',' << field(a.separation_v()) << ','
                << field(a.half_wave_potential_v()) << ',' << field(a.current_ratio()) << ','
                << csv_field(cycle_note(a)) << '\n';
        }
    }
}

}  // namespace kurvo
