/*
 * Turns the present measurement settings into an editable text and applies such a text back to the
 * board and the window. Loading reads the values into the same dialog objects the operator uses,
 * so the dialogs' own checks decide what is acceptable, and it writes to the board or the settings
 * only after all checks have passed. Saving and loading both leave the path and the generated text
 * in the window's state. Comparing that text with a freshly generated one later tells whether the
 * settings still match the file.
 */
#include "app/method_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <variant>

#include "app/file_dialog.h"
#include "app/method_profile.h"
#include "app/plot_view.h"
#include "base/number_text.h"
#include "base/profile_text.h"
#include "base/replacing_file.h"
#include "dialogs/comment.h"
#include "dialogs/formkurv.h"
#include "dialogs/sweep.h"
#include "dialogs/sweep_rate.h"
#include "state/annotation_summary.h"
#include "state/derived_settings.h"
#include "state/main_window.h"
#include "state/quiet_time.h"

namespace kurvo {
namespace {

namespace fs = std::filesystem;

// A method file is a few dozen lines; anything much larger is something else.
constexpr std::uintmax_t kLargestMethodFile = 64 * 1024;
// Proposed only while no method file has been saved or loaded; afterwards the last file's name is
// offered.
const char* const kProposedName = "測定条件.ini";

// These keys serve both method_text() and load_method(), so a renamed key changes both sides
// together, but files written earlier then no longer match.
constexpr MethodKey kStandby{"Sweep", "Standby"};
constexpr MethodKey kBegin{"Sweep", "Begin"};
constexpr MethodKey kEndAtBegin{"Sweep", "EndAtBegin"};
constexpr MethodKey kEnd{"Sweep", "End"};
constexpr MethodKey kLow{"Sweep", "Low"};
constexpr MethodKey kHigh{"Sweep", "High"};
constexpr MethodKey kRate{"Sweep", "Rate"};
constexpr MethodKey kCount{"Sweep", "Count"};
constexpr MethodKey kDirection{"Sweep", "Direction"};
constexpr MethodKey kQuiet{"Sweep", "Quiet"};
constexpr MethodKey kOnChange{"Recording", "TriggerEvent"};
constexpr MethodKey kInterval{"Recording", "TimeInterval"};
constexpr MethodKey kXDelta{"Recording", "xDelta"};
constexpr MethodKey kYDelta{"Recording", "yDelta"};
constexpr MethodKey kExtra{"Recording", "WithExtChannel"};
constexpr MethodKey kStep{"Recording", "StepRecording"};
constexpr MethodKey kStepDelta{"Recording", "StepDelta"};
constexpr MethodKey kCurrentRange{"Instrument", "CurrentRange"};

// The channel settings, with the highest channel each list of the channel
// dialog offers.
struct ChannelKey {
    MethodKey key;
    // A pointer to member lets one table drive both the writing and the reading of the channels.
    int16_t MeasurementState::*setting;
    int highest;
};
// load_method() holds the values it has read in an array with the same indexes as this table.
constexpr ChannelKey kChannels[] = {
    {{"Channels", "nInputChannel0"}, &MeasurementState::nInputChannel0, 3},
    {{"Channels", "nInputChannel1"}, &MeasurementState::nInputChannel1, 3},
    {{"Channels", "nInputChannel2"}, &MeasurementState::nInputChannel2, 3},
    {{"Channels", "nInputChannel3"}, &MeasurementState::nInputChannel3, 3},
    {{"Channels", "nOutputChannel0"}, &MeasurementState::nOutputChannel0, 1},
};

struct TextKey {
    MethodKey key;
    std::string CommentForm::*field;
};
// load_method() requires all of these keys, though their values may be empty. A key added here
// makes it refuse older files that lack it.
constexpr TextKey kTexts[] = {
    {{"Annotation", "Operator"}, &CommentForm::TextName},
    {{"Annotation", "Sample"}, &CommentForm::TextSample},
    {{"Annotation", "Comment"}, &CommentForm::TextComment},
    {{"Annotation", "CPU"}, &CommentForm::TextCPU},
    {{"Annotation", "InName0"}, &CommentForm::TextInName},
    {{"Annotation", "OutName0"}, &CommentForm::TextOutName},
};

// The dialogs' fields and the keys their values come from.
struct SweepField {
    // Used backwards: a dialog check names the field it refuses, and the table gives the key to
    // show in the message.
    std::string Sweep::*field;
    MethodKey key;
};
constexpr SweepField kSweepFields[] = {
    {&Sweep::TextReady, kStandby}, {&Sweep::TextBegin, kBegin}, {&Sweep::TextEnd, kEnd},
    {&Sweep::TextLow, kLow},       {&Sweep::TextHigh, kHigh},   {&Sweep::TextRate, kRate},
    {&Sweep::TextTimes, kCount},   {&Sweep::TextQuiet, kQuiet},
};
struct RecordingField {
    std::string FormKurvoDlg::*field;
    MethodKey key;
};
constexpr RecordingField kRecordingFields[] = {
    {&FormKurvoDlg::TextOnTimeInterval, kInterval},
    {&FormKurvoDlg::TextOnDataX, kXDelta},
    {&FormKurvoDlg::TextOnDataY, kYDelta},
    {&FormKurvoDlg::TextOnStep, kStepDelta},
};

std::string fixed(double value, int decimals)
{
    // Three decimals give the format "#0.000", which keeps a digit before the point.
    return format_number(value, "#0." + std::string(static_cast<std::size_t>(decimals), '0'));
}

// The program's number text with a zero before the point, as a person writes it.
std::string readable(float value)
{
    // ".5" becomes "0.5", and "-.5" becomes "-0.5" because the zero goes in after the sign.
    std::string text = plain_number(value);
    if (text.starts_with(".")) text.insert(0, "0");
    if (text.starts_with("-.")) text.insert(1, "0");
    return text;
}

// Volts with the fewest decimals (at least three) that read back as the
// same output code.
std::string potential_value(AnalogDriver& driver, int16_t code)
{
    // The board works in whole output codes, so the text has to lead back to the code, not to the
    // exact voltage. Each attempt is converted as a reader would convert it; if even seven
    // decimals miss the code, the three-decimal text is used.
    const float volts = driver.ConvertAnalogueFloat(0, code);
    for (int decimals = 3; decimals <= 7; ++decimals) {
        const std::string text = fixed(volts, decimals);
        if (driver.ConvertAnalogueBinary(0, static_cast<float>(leading_number(text))) == code)
            return text;
    }
    return fixed(volts, 3);
}

// V/s as the sweep dialog shows it, without the unit: the fewest decimals
// (at least three) that read back as the same rate code.
std::string rate_value(MainWindow& window, uint16_t rate_code)
{
    const std::optional<RateScale> scale =
        rate_scale(window.driver.GetAnalogueTimeTick(0), window.state.volts_per_output_code);
    if (!scale) return "0";
    const std::string text = rate_text(rate_code, *scale);
    // Cuts the unit off at the first space; a text without a space is kept whole.
    return text.substr(0, text.find(' '));
}

std::string refused_file(const std::string& path, const std::string& why)
{
    return "測定条件ファイル " + path + " を読み込めませんでした。\n" + why +
           "\n設定は何も変えていません。";
}

// Whether the file is one to read at all.
std::string unusable(const std::string& path)
{
    // With an error_code these calls report a missing or unreadable file through ec instead of
    // throwing.
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || status.type() != fs::file_type::regular) return "ファイルがありません。";
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return "ファイルを読めません。";
    // A file of exactly 65536 bytes is still accepted.
    if (size > kLargestMethodFile) return "測定条件ファイルにしては大きすぎます (64 KB まで)。";
    return {};
}

// The potentials the main window mirrors, re-read after the board changed,
// as after the sweep dialog.
void mirror_potentials(MainWindow& window)
{
    MeasurementState& s = window.state;
    AnalogDriver& driver = window.driver;
    s.high_code = driver.GetAnalogueSweepHigh(0);
    s.low_code = driver.GetAnalogueSweepLow(0);
    s.begin_code = driver.GetAnalogueSweepBegin(0);
    s.rest_code = driver.GetAnalogueSweepRest(0);
}

}  // namespace

// The sweep values come from the driver and the recording values from the window's state. The
// result is also compared as a whole in method_file_in_use(), so equal settings must give equal
// text: a time stamp or anything else that varies by itself would break that comparison.
std::string method_text(MainWindow& window)
{
    AnalogDriver& driver = window.driver;
    const MeasurementState& s = window.state;
    MethodWriter out;
    out.comment("KURVO 測定条件ファイル");
    out.comment("電位は V、掃引速度は V/s、時間は秒です。「;」で始まる行は読み飛ばされます。");
    out.comment("書き換えたら [設定] → [測定条件の読み込み] で読み込みます。");

    out.section("Sweep");
    out.comment("待機電位、開始電位、下限 (LOW)、上限 (HIGH)");
    out.value(kStandby, potential_value(driver, driver.GetAnalogueSweepRest(0)));
    const int16_t begin = driver.GetAnalogueSweepBegin(0);
    out.value(kBegin, potential_value(driver, begin));
    out.value(kLow, potential_value(driver, driver.GetAnalogueSweepLow(0)));
    out.value(kHigh, potential_value(driver, driver.GetAnalogueSweepHigh(0)));
    out.comment("EndAtBegin: 1 なら終了電位は開始電位と同じ (End は使いません)、0 なら End");
    const std::optional<int16_t> end = driver.GetAnalogueSweepEnd(0);
    // A driver that gives no end potential is written as EndAtBegin=1, with End repeating the
    // begin potential. load_method() refuses EndAtBegin=0 when the dialog's end box is disabled.
    out.value(kEndAtBegin, !end || *end == begin ? "1" : "0");
    out.value(kEnd, potential_value(driver, end.value_or(begin)));
    out.value(kRate, rate_value(window, driver.GetAnalogueSweepRate(0)));
    out.comment("Count: 掃引回数、0 はエンドレス");
    // A negative count from the driver is written as 0, which stands for endless.
    out.value(kCount, std::to_string(std::max<int>(0, driver.GetAnalogueSweepTimes(0))));
    out.comment("Direction: 0 は上昇 (HIGH 側) から、1 は下降 (LOW 側) から");
    out.value(kDirection, driver.GetAnalogueSweepDir(0) == 0 ? "0" : "1");
    out.comment("Quiet: 静止時間 (掃引の前に開始電位で待つ秒数)");
    // The quiet time is kept in milliseconds and written in seconds: 1500 becomes 1.5.
    out.value(kQuiet, format_number(quiet_time_ms(window) / 1000.0, "#0.0##"));

    out.section("Recording");
    out.comment("TriggerEvent: 1 は変化したときに記録 (xDelta、yDelta V)、0 は一定時間ごと (TimeInterval 秒)");
    out.value(kOnChange, s.TriggerEvent != 0 ? "1" : "0");
    out.value(kInterval, readable(s.TimeInterval));
    out.value(kXDelta, readable(s.xDelta));
    out.value(kYDelta, readable(s.yDelta));
    out.comment("StepRecording: 1 は電位ステップ毎に記録 (StepDelta V)、TriggerEvent より優先");
    // Written besides TriggerEvent rather than in place of it, so the file keeps the underlying
    // choice too.
    out.value(kStep, records_by_step(s) ? "1" : "0");
    out.value(kStepDelta, readable(s.StepDelta));
    out.comment("WithExtChannel: 1 は随伴計測チャンネル (Y1、Y2) も記録");
    out.value(kExtra, s.WithExtChannel == 1 ? "1" : "0");

    out.section("Channels");
    out.comment("入力チャンネル X、Y、Y1、Y2 (0〜3) と出力チャンネル (0〜1)");
    for (const ChannelKey& c : kChannels) out.value(c.key, std::to_string(s.*c.setting));

    // Without a range from the driver the whole section is left out; load_method() accepts its
    // absence.
    if (const std::optional<float> range = driver.GetAnalogueCurrentRange(0)) {
        out.section("Instrument");
        out.comment("CurrentRange: 電流レンジ (µA/V)");
        out.value(kCurrentRange, readable(*range));
    }

    out.section("Annotation");
    CommentDlg comments;
    // The annotation texts are taken from the opened dialog form, the same form load_method()
    // fills.
    comments.open(window);
    // A profile value ends with its line, so each text is made a single line before it is written.
    for (const TextKey& t : kTexts)
        out.value(t.key, profile_value_for(single_line(comments.form.*t.field)));
    return out.text();
}

bool save_method(MainWindow& window, const std::string& path)
{
    const std::string text = method_text(window);
    // The outcome of writing is known only from commit(), so the state below is updated after it
    // has succeeded.
    ReplacingFile file(path);
    file.write(text);
    if (!file.commit()) {
        window.ui.messages.message_box("測定条件ファイル " + path + " を保存できませんでした。",
                                       window.document.app_title, Buttons::Ok,
                                       Icon::Exclamation);
        return false;
    }
    // Path and text belong together: method_file_in_use() names the path only while the text still
    // matches.
    window.state.method_file = path;
    window.state.method_text = text;
    return true;
}

// Works in stages: parse the file, run the dialogs' checks, ask about the annotation characters,
// set the current range, then write the rest. Each stage before the last may return a refusal, so
// a new check belongs ahead of the first write to the driver or the state.
std::string load_method(MainWindow& window, const std::string& path)
{
    if (const std::string why = unusable(path); !why.empty()) return refused_file(path, why);
    // The reader keeps its first error, and numeric reads after it return an empty text or 0. The
    // values below can thus be read in a row, with a single test of the error at the end.
    MethodReader in(path);
    MeasurementState& s = window.state;

    // Every value is read and checked before anything is changed.
    Sweep sweep;
    // Opened before the file's values are filled in, because open() would otherwise overwrite them
    // and because end_box_enabled is needed below.
    sweep.open(window);
    sweep.TextReady = in.number(kStandby);
    sweep.TextBegin = in.number(kBegin);
    sweep.TextLow = in.number(kLow);
    sweep.TextHigh = in.number(kHigh);
    sweep.CheckEndAtBegin = in.flag(kEndAtBegin);
    // End may be missing when EndAtBegin is 1, but if it is there it must still be a number.
    if (!sweep.CheckEndAtBegin || in.has(kEnd)) sweep.TextEnd = in.number(kEnd);
    if (!sweep.CheckEndAtBegin && !sweep.end_box_enabled)
        in.refuse(kEndAtBegin, "0",
                  "このボードのドライバは終了電位を扱えないため、終了電位は開始電位と同じになります。"
                  "EndAtBegin=1 にしてください。");
    sweep.TextRate = in.number(kRate);
    const int count = in.integer(kCount, 0, 32767, "0 から 32767 までの整数を書いてください。");
    // A count of 0 sets CheckEndless and puts "1" in the times field; a count of 5 leaves it
    // cleared and puts "5" there. A failed read also gives 0, which does no harm since the error
    // stops the load before anything is applied.
    sweep.CheckEndless = count == 0;
    sweep.TextTimes = std::to_string(count == 0 ? 1 : count);
    // The two options exclude each other, so both are set from the one value.
    sweep.OptionDown = in.integer(kDirection, 0, 1, "0 か 1 を書いてください。") == 1;
    sweep.OptionUp = !sweep.OptionDown;
    sweep.TextQuiet = in.number(kQuiet);

    FormKurvoDlg recording;
    recording.open(window);
    // The click handlers are called instead of setting fields directly, so the dialog's state
    // changes as it does for the operator.
    if (in.flag(kOnChange))
        recording.data_click(window);
    else
        recording.time_click(window);
    recording.TextOnTimeInterval = in.number(kInterval);
    recording.TextOnDataX = in.number(kXDelta);
    recording.TextOnDataY = in.number(kYDelta);
    // A method written before step recording records by time or on change.
    if (in.has(kStepDelta)) recording.TextOnStep = in.number(kStepDelta);
    // Handled after the choice between time and change, because recording by step takes precedence
    // over it. A file with StepRecording=1 and TriggerEvent=1 therefore ends up on step recording.
    if (in.has(kStep) && in.flag(kStep)) {
        if (recording.step_available)
            recording.step_click(window);
        else
            in.refuse(kStep, "1", kStepNeedsBoard);
    }
    recording.CheckExtChannel = in.flag(kExtra) ? CheckState::Checked : CheckState::Cleared;

    // Held aside until every check has passed; writing straight to the state here would leave a
    // refused file half applied. The range check keeps each value small enough for int16_t.
    int16_t channels[std::size(kChannels)] = {};
    for (std::size_t i = 0; i < std::size(kChannels); ++i)
        channels[i] = static_cast<int16_t>(
            in.integer(kChannels[i].key, 0, kChannels[i].highest,
                       "0 から " + std::to_string(kChannels[i].highest) +
                           " までのチャンネル番号を書いてください。"));

    std::optional<float> current_range;
    std::string current_range_text;
    if (in.has(kCurrentRange)) {
        current_range_text = in.number(kCurrentRange);
        // Empty when number() has already refused the text, in which case neither branch below
        // applies.
        const std::optional<double> range = exact_number(current_range_text);
        // The upper bound keeps the conversion to float from overflowing.
        if (range && !(*range > 0.0 && *range <= 1.0e30))
            in.refuse(kCurrentRange, current_range_text, "0 より大きい値を書いてください。");
        else if (range)
            current_range = static_cast<float>(*range);
    }

    CommentDlg comments;
    comments.open(window);
    for (const TextKey& t : kTexts) comments.form.*t.field = in.text(t.key);

    // The dialogs' checks must not run on the empty texts and zeros that stand in after a read
    // error, so the load stops here first.
    if (!in.error().empty()) return refused_file(path, in.error());

    // The checks of the sweep and recording dialogs, as their OK makes them.
    const auto swept = sweep.check(window);
    // The variant holds either a refusal or the checked values, which std::get takes out further
    // down once no refusal is left.
    if (const auto* refusal = std::get_if<Refusal<Sweep>>(&swept)) {
        // The operator edits the file rather than the dialog, so the refused field is translated
        // into its section, key and value.
        for (const SweepField& f : kSweepFields)
            if (f.field == refusal->field)
                in.refuse(f.key, sweep.*f.field, refusal->text);
        // A refused field that is not in the table leaves the reader without an error, and the
        // dialog's own text is shown instead.
        return refused_file(path, in.error().empty() ? refusal->text : in.error());
    }
    const auto recorded = recording.check();
    if (const auto* refusal = std::get_if<Refusal<FormKurvoDlg>>(&recorded)) {
        for (const RecordingField& f : kRecordingFields)
            if (f.field == refusal->field)
                in.refuse(f.key, recording.*f.field, refusal->text);
        return refused_file(path, in.error().empty() ? refusal->text : in.error());
    }

    // The annotation dialog's question about characters the data file cannot
    // hold; No leaves everything as it was.
    if (!comments.confirm(window)) {
        // The field that holds the character is named by its key, without its value: the empty
        // second argument leaves out the "=" part.
        for (const TextKey& t : kTexts)
            if (t.field == comments.field_to_change)
                in.refuse(t.key, "", "データファイルに保存できない文字があります。");
        return refused_file(path, in.error());
    }

    // The board's current range goes first: a board that refuses it leaves
    // everything as it was. A board that knows no current range has none to set.
    if (current_range && window.driver.GetAnalogueCurrentRange(0) &&
        window.driver.SetAnalogueCurrentRange(0, *current_range) != 0) {
        // Reached before any other setting is written, so the message that nothing was changed
        // still holds.
        in.refuse(kCurrentRange, current_range_text, "ボードがこの電流レンジを受け付けません。");
        return refused_file(path, in.error());
    }
    // No step from here on returns a refusal.
    Sweep::write(window, std::get<SweepWrite>(swept));
    FormKurvoDlg::write(window, std::get<RecordingWrite>(recorded));
    for (std::size_t i = 0; i < std::size(kChannels); ++i) s.*kChannels[i].setting = channels[i];
    comments.store(window);

    // Reads the codes back from the driver, so it has to follow Sweep::write.
    mirror_potentials(window);
    relayout_view(window);
    window.ui.controls.set_caption(Control::Panel3DStatusBar, annotation_summary(window));
    s.method_file = path;
    // The text is generated afresh rather than copied from the file. A person may have written
    // "+0.5" or changed the comments, and a comparison with that would fail although the settings
    // agree.
    s.method_text = method_text(window);
    return {};
}

// The whole text is compared, so a change to any setting it contains withdraws the name, and
// changing the setting back restores it.
std::string method_file_in_use(MainWindow& window)
{
    const MeasurementState& s = window.state;
    if (s.method_file.empty() || method_text(window) != s.method_text) return {};
    return s.method_file;
}

void save_method_command(MainWindow& window)
{
    const std::string& last = window.state.method_file;
    // Only the file name is proposed, without its folder.
    const std::string proposed = last.empty() ? kProposedName : fs::path(last).filename().string();
    const std::optional<FileChoice> choice =
        show_file_dialog(window, FileDialogKind::SaveMethod, proposed);
    // The result can be ignored because save_method() shows its own message on failure.
    if (choice) save_method(window, choice->path);
}

void load_method_command(MainWindow& window)
{
    const std::optional<FileChoice> choice =
        show_file_dialog(window, FileDialogKind::OpenMethod, "");
    if (!choice) return;
    // load_method() shows no refusal itself but returns the text, so the caller has to display it.
    const std::string refusal = load_method(window, choice->path);
    if (!refusal.empty())
        window.ui.messages.message_box(refusal, window.document.app_title, Buttons::Ok,
                                       Icon::Exclamation);
}

}  // namespace kurvo
