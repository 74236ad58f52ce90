/*
 * Fills the setup form from the board's INI file and turns the operator's entries back into a
 * stored setup. The constructor reads the file once and builds the lists; choose_cell() then
 * rebuilds the parameter rows from that copy. Nothing is written before ok(), which stops at the
 * first entry it refuses and leaves the reason in message. The form's indexes point into the same
 * tables that filled its lists, so both must keep the same order.
 */
#include "boards/simulated/board_setup_dialog.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include "base/number_text.h"
#include "driver/driver_choice.h"

namespace kurvo {
namespace {

std::string plain(double value)
{
    // to_chars writes the shortest text that reads back as the same double, at most 24 characters,
    // and no terminating zero; result.ptr marks the end.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string range_text(int millivolts)
{
    return "±" + plain(millivolts / 1000.0) + " V";
}

template <typename Choices>
int index_of(const Choices& choices, int value)
{
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i] == value) return static_cast<int>(i);
    // A value missing from the list selects the first entry, which ok() would then store.
    return 0;
}

// The whole number a field holds, if it holds one within lowest..highest.
bool whole_within(const std::string& text, int lowest, int highest, int& value)
{
    const std::optional<double> number = typed_number(text);
    // NaN differs from its own truncation and is refused here too. The range is checked before the
    // cast, which is undefined for a double that int cannot hold.
    if (!number || *number != std::trunc(*number) || *number < lowest || *number > highest)
        return false;
    value = static_cast<int>(*number);
    return true;
}

std::string without_blanks_around(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    // Text of blanks alone counts as an empty field.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Why the library cannot serve as the board's driver, or empty when it can.
// It is tried in a process of its own, so a library that crashes or hangs
// while loading cannot take the running program with it.
std::string unusable(const std::string& library, const std::filesystem::path& driver_check)
{
    if (library.find_first_of("\r\n") != std::string::npos)
        return "ドライバのライブラリのパスに改行は使えません。";
    if (const std::string why = driver_library_problem(library, driver_check); !why.empty())
        return why + "\n別のライブラリを選ぶか、欄を空にして模擬ボードを使ってください。";
    return {};
}

}  // namespace

// stored_ is read through the member ini_file_, because the parameter has been moved from by then;
// ini_file_ must stay declared before stored_.
BoardSetupDialog::BoardSetupDialog(std::filesystem::path ini_file, bool board_open,
                                   std::filesystem::path driver_check)
    : ini_file_(std::move(ini_file)),
      driver_check_(std::move(driver_check)),
      stored_(read_board_setup(ini_file_)),
      cells_(cell_choices())
{
    for (int bits : kResolutionChoices) form.resolutions.push_back(std::to_string(bits) + " ビット");
    for (int mv : kRangeChoicesMv) form.ranges.push_back(range_text(mv));
    form.resolution = index_of(kResolutionChoices, stored_.converter.bits);
    form.range = index_of(kRangeChoicesMv, stored_.converter.range_mv);
    form.tick_text = std::to_string(stored_.tick_us);
    form.noise_text = std::to_string(stored_.noise_codes);
    int stored_cell = 0;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        form.cells.push_back(cells_[i].label);
        if (cells_[i].key == stored_.cell.key) stored_cell = static_cast<int>(i);
    }
    choose_cell(stored_cell);
    form.library_text = stored_driver_library(ini_file_).string();
    // Once the board is open the dialog's own note says it for every entry.
    form.library_note = "空欄のときは内蔵の模擬ボードで動作します。";
    if (!board_open) form.library_note += "ライブラリの変更は次に起動したときから有効になります。";
    if (const std::string forced = driver_library_from_environment(); !forced.empty())
        form.library_note += "\n環境変数 KURVO_DRIVER が設定されているため、起動時にはこの欄に関わらず " +
                             forced + " が読み込まれます。";
    if (board_open) form.note = "変更は次に起動したときから有効になります。";
}

void BoardSetupDialog::choose_cell(int index)
{
    // An index outside the list, such as -1 for no selection, leaves the form as it is.
    if (index < 0 || index >= static_cast<int>(cells_.size())) return;
    form.cell = index;
    const CellChoice& chosen = cells_[static_cast<std::size_t>(index)];
    // Only the stored cell shows values from the file. Leaving it and coming back drops what was
    // typed in between.
    const CellChoice& shown = chosen.key == stored_.cell.key ? stored_.cell : chosen;
    form.parameter_labels.clear();
    form.parameter_texts.clear();
    for (const CellParameter& p : shown.parameters) {
        form.parameter_labels.push_back(p.unit.empty() ? p.label + ":"
                                                       : p.label + " [" + p.unit + "]:");
        form.parameter_texts.push_back(plain(p.value));
    }
}

std::string BoardSetupDialog::library_folder() const
{
    const std::string library = without_blanks_around(form.library_text);
    if (library.empty()) return {};
    return std::filesystem::path(library).parent_path().string();
}

void BoardSetupDialog::choose_library(const std::string& path)
{
    if (!path.empty()) form.library_text = path;
}

void BoardSetupDialog::ok()
{
    // Entries go into a copy, so a refusal halfway leaves stored_ intact for choose_cell().
    BoardSetup setup = stored_;
    setup.device_type = 1;
    setup.converter.bits = kResolutionChoices.at(static_cast<std::size_t>(form.resolution));
    setup.converter.range_mv = kRangeChoicesMv.at(static_cast<std::size_t>(form.range));
    if (!whole_within(form.tick_text, kShortestTickUs, kLongestTickUs, setup.tick_us)) {
        message = "割り込み周期は " + std::to_string(kShortestTickUs) + " から " +
                  std::to_string(kLongestTickUs) + " までの整数 (µs) で入力してください。";
        return;
    }
    if (!whole_within(form.noise_text, 0, kMostNoiseCodes, setup.noise_codes)) {
        message = "ノイズは 0 から " + std::to_string(kMostNoiseCodes) +
                  " までの整数 (目盛り) で入力してください。";
        return;
    }
    // Labels, units and limits come from the cell table; the loop replaces its default values with
    // the typed ones.
    setup.cell = cells_.at(static_cast<std::size_t>(form.cell));
    for (std::size_t i = 0; i < setup.cell.parameters.size(); ++i) {
        CellParameter& p = setup.cell.parameters[i];
        const std::optional<double> typed =
            i < form.parameter_texts.size() ? typed_number(form.parameter_texts[i]) : p.value;
        // Unreadable text becomes NaN, for which both comparisons below are false, so the negated
        // test refuses it along with values out of range.
        const double value = typed.value_or(std::nan(""));
        if (!(value >= p.minimum && value <= p.maximum)) {
            message = p.label + "は " + plain(p.minimum) + " から " + plain(p.maximum) +
                      (p.unit.empty() ? "" : " " + p.unit) + " までの値で入力してください。";
            return;
        }
        p.value = value;
    }
    std::filesystem::path library = without_blanks_around(form.library_text);
    if (!library.empty()) {
        // Tried after the plain checks, as this one starts a process. The assignment also clears
        // message when the library is usable.
        if (message = unusable(library.string(), driver_check_); !message.empty()) return;
        // The next start may be in another working folder.
        std::error_code ignored;
        library = std::filesystem::absolute(library, ignored);
    }
    // The setup goes first; if that fails, || skips storing the library. An empty path is stored
    // as well, replacing an earlier library.
    if (!write_board_setup(ini_file_, setup) || !store_driver_library(ini_file_, library)) {
        message = "ボードの設定ファイル " + ini_file_.string() + " に書き込めません。";
        return;
    }
    confirmed_ = true;
    closed_ = true;
}

}  // namespace kurvo
