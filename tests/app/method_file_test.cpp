// Method files: the whole method written and read back, hand edits reaching
// every dialog, and every bad value refused with nothing changed.

#include "app/method_file.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/plot_view.h"
#include "app/window_lifecycle.h"
#include "base/cp932.h"
#include "boards/simulated/simulated_board.h"
#include "dialogs/comment.h"
#include "dialogs/formkurv.h"
#include "dialogs/sweep.h"
#include "dialogs/xych.h"
#include "state/derived_settings.h"
#include "state/main_window.h"
#include "state/quiet_time.h"
#include "state/settings.h"
#include "tests/support/fake_driver.h"
#include "tests/support/fake_window.h"
#include "tests/support/file_bytes.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

using testing::file_bytes;

// Every value a method holds, as the board and the settings have it.
struct Values {
    // Potentials are held as output codes and not as volts, so they can be compared exactly.
    int16_t rest, begin, end, low, high;
    uint16_t rate;
    int16_t times, dir;
    int32_t quiet_ms;
    // The floats are compared exactly too: a loaded value must be the very one that was saved, not
    // just close to it.
    float current_range;
    float standby_v;
    int16_t trigger_event;
    float interval, x_delta, y_delta;
    int16_t ext, x, y, y1, y2, out;
    std::string operator_name, sample, comment, cpu, in_name, out_name;

    // Compares all members, so one added here is checked wherever values() is compared. What has
    // no member, such as recording by step, needs a check of its own.
    friend bool operator==(const Values&, const Values&) = default;
};

// GoogleTest finds this function by its name and uses it when a comparison fails; a few values are
// enough to tell which method is meant.
void PrintTo(const Values& v, std::ostream* os)
{
    *os << "begin " << v.begin << " end " << v.end << " rate " << v.rate << " quiet "
        << v.quiet_ms << " operator " << v.operator_name;
}

// The simulated board, started as the program starts.
class MethodFile : public ::testing::Test {
protected:
    MethodFile()
    {
        // Set before startup, so that a repaint asked for while the program starts already goes
        // through the real plot view.
        ui.on_repaint = [this] { repaint_view(window); };
        startup(window);
    }

    // Holds a method as the text a person types into the dialogs, so that set() goes the same way
    // through parsing and rounding to output codes as the program does.
    struct Method {
        const char* standby;
        const char* begin;
        const char* end;  // nullptr: at the begin potential
        const char* low;
        const char* high;
        const char* rate;
        const char* times;  // nullptr: endless
        bool down;
        const char* quiet;
        bool on_change;
        const char* interval;
        const char* x_delta;
        const char* y_delta;
        bool ext;
        // The four input channels, then the output channel.
        int16_t channels[5];
        float current_range;
        // In the order in which set() fills the form: operator, sample, comment, CPU, input name,
        // output name.
        const char* texts[6];
    };

    static Method method_a()
    {
        // The texts hold what could get lost in an INI file: spaces at both ends of a name,
        // quotes, an equals sign, a semicolon and brackets. The end potential differs from the
        // begin.
        return {"0.1",  "-0.3", "0.4", "-0.6", "0.9", "0.05", "4", true, "2.5", false, "0.5",
                "0.02", "0.03", true,  {1, 0, 3, 2, 1},     50.0f,
                {"  山田 太郎 ", "\"K3[Fe(CN)6]\" 5 mM", "a=b; [c]", "PC-7", "HA-151", "HB-105"}};
    }
    static Method method_b()
    {
        // Differs from method_a in each field, so that a value which a load fails to set, or sets
        // in spite of a refusal, shows up.
        return {"0",    "0",   nullptr, "-1",  "1", "0.2", nullptr, false, "0", true, "1",
                "0.01", "0.01", false,  {0, 1, 2, 3, 0},     100.0f,
                {"", "", "", "CPU", "IN", "OUT"}};
    }

    // Enters a method as a user would: each dialog is opened, filled in and confirmed. The
    // channels and the current range are set directly on the state and the board. The window keeps
    // these settings until another set() or a load.
    void set(const Method& m)
    {
        Sweep sweep;
        sweep.open(window);
        sweep.TextReady = m.standby;
        sweep.TextBegin = m.begin;
        // For a method without an end of its own the box is ticked and TextEnd stays as open()
        // left it. The endless box and TextTimes below work the same way.
        sweep.CheckEndAtBegin = m.end == nullptr;
        if (m.end) sweep.TextEnd = m.end;
        sweep.TextLow = m.low;
        sweep.TextHigh = m.high;
        sweep.TextRate = m.rate;
        sweep.CheckEndless = m.times == nullptr;
        if (m.times) sweep.TextTimes = m.times;
        // Nothing links the two buttons when they are assigned like this, so both are set, one as
        // the opposite of the other.
        sweep.OptionDown = m.down;
        sweep.OptionUp = !m.down;
        sweep.TextQuiet = m.quiet;
        ASSERT_TRUE(sweep.ok(window));

        FormKurvoDlg recording;
        recording.open(window);
        // The click comes before the texts are filled in, so that whatever it does to the fields
        // cannot overwrite them.
        if (m.on_change)
            recording.data_click(window);
        else
            recording.time_click(window);
        recording.TextOnTimeInterval = m.interval;
        recording.TextOnDataX = m.x_delta;
        recording.TextOnDataY = m.y_delta;
        recording.CheckExtChannel = m.ext ? CheckState::Checked : CheckState::Cleared;
        ASSERT_TRUE(recording.ok(window));

        MeasurementState& s = window.state;
        s.nInputChannel0 = m.channels[0];
        s.nInputChannel1 = m.channels[1];
        s.nInputChannel2 = m.channels[2];
        s.nInputChannel3 = m.channels[3];
        s.nOutputChannel0 = m.channels[4];
        ASSERT_EQ(board.SetAnalogueCurrentRange(0, m.current_range), 0);

        CommentDlg comments;
        comments.open(window);
        std::string* fields[] = {&comments.form.TextName, &comments.form.TextSample,
                                 &comments.form.TextComment, &comments.form.TextCPU,
                                 &comments.form.TextInName, &comments.form.TextOutName};
        for (int i = 0; i < 6; ++i) *fields[i] = m.texts[i];
        comments.ok(window);
    }

    // Reads the sweep and the current range from the board and the recording and channels from the
    // state. The last three names are read through the comment dialog, which is opened but not
    // confirmed.
    Values values()
    {
        const MeasurementState& s = window.state;
        CommentDlg comments;
        comments.open(window);
        // The braces fill Values by position, so the order must follow its members. The results
        // taken with a star may be missing on other boards; the simulated one has to give all
        // three.
        return {board.GetAnalogueSweepRest(0),
                board.GetAnalogueSweepBegin(0),
                *board.GetAnalogueSweepEnd(0),
                board.GetAnalogueSweepLow(0),
                board.GetAnalogueSweepHigh(0),
                board.GetAnalogueSweepRate(0),
                board.GetAnalogueSweepTimes(0),
                board.GetAnalogueSweepDir(0),
                *board.GetAnalogueSweepQuiet(0),
                *board.GetAnalogueCurrentRange(0),
                s.standby_potential_v,
                s.TriggerEvent,
                s.TimeInterval,
                s.xDelta,
                s.yDelta,
                s.WithExtChannel,
                s.nInputChannel0,
                s.nInputChannel1,
                s.nInputChannel2,
                s.nInputChannel3,
                s.nOutputChannel0,
                s.operator_name,
                s.sample_name,
                s.comment_text,
                comments.form.TextCPU,
                comments.form.TextInName,
                comments.form.TextOutName};
    }

    // Leaves the window set to m as well as writing the file. To see what a load does, a test has
    // to set another method afterwards.
    std::filesystem::path saved(const Method& m, const char* name = "method.ini")
    {
        set(m);
        const std::filesystem::path file = dir.path() / name;
        EXPECT_TRUE(save_method(window, file.string()));
        return file;
    }

    // The file with the line of key replaced (or removed, for nullopt).
    static void edit(const std::filesystem::path& file, const std::string& key,
                     const std::optional<std::string>& value)
    {
        const std::string text = file_bytes(file);
        // The equals sign keeps End from matching EndAtBegin, and the line break before the key
        // keeps it from matching in the middle of a line.
        const std::size_t at = text.find("\n" + key + "=");
        ASSERT_NE(at, std::string::npos) << key;
        // The position found is that of the break before the key, so the search for the end of the
        // line starts one character later.
        const std::size_t end = text.find('\n', at + 1);
        // Joins the text up to that first break, the new line if there is one, and all that
        // follows the old line. Binary mode writes the bytes as they were read, so nothing else in
        // the file changes.
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            << text.substr(0, at + 1) + (value ? key + "=" + *value + "\n" : "") +
                   text.substr(end + 1);
    }

    // Builds the whole message, so a comparison with it also checks that the file is named and
    // that the user is told no setting has changed.
    std::string refused(const std::filesystem::path& file, const std::string& why) const
    {
        return "測定条件ファイル " + file.string() + " を読み込めませんでした。\n" + why +
               "\n設定は何も変えていません。";
    }

    testing::TempDir dir;
    Settings settings{"kurvo", dir.path()};
    testing::ManualClock clock;
    SimulatedBoard board{clock, dir.path()};
    testing::FakeWindow ui;
    // Declared last, because it is built from the members above, and so destroyed before them.
    MainWindow window{board, settings, clock, ui.ports()};
};

TEST_F(MethodFile, ReadBackItSetsEveryValueItWasSavedWith)
{
    const std::filesystem::path file = saved(method_a());
    // Taken from the board and the state after saving, not from the typed text, since typed
    // potentials are rounded to output codes.
    const Values a = values();
    const std::string text = file_bytes(file);
    set(method_b());
    // If both methods gave the same values, the load below would prove nothing.
    ASSERT_NE(values(), a);

    // An empty string means that the method was loaded; otherwise the string is the message for
    // the user.
    EXPECT_EQ(load_method(window, file.string()), "");
    EXPECT_EQ(values(), a);
    // The markers follow the board, as after the sweep dialog.
    EXPECT_EQ(window.state.begin_code, a.begin);
    EXPECT_EQ(window.state.high_code, a.high);
    // Saved again, it is the same file.
    ASSERT_TRUE(save_method(window, (dir.path() / "again.ini").string()));
    // Rounding must not add up from one save to the next: -0.6 V is written as -0.601, and reading
    // that has to lead to the same code and so to -0.601 again.
    EXPECT_EQ(file_bytes(dir.path() / "again.ini"), text);
}

// Potentials as the board can put them out (-0.6 V is -0.601 V on its
// 12-bit converter), texts as the annotation dialog writes them.
TEST_F(MethodFile, IsAProfileAPersonCanReadWithTheValuesInTheirUnits)
{
    // The outputs run over 10 V in 4096 codes, 2.44 mV each. -0.6 V is 245.76 codes below zero,
    // rounded to 246, which is -0.6006 V and is written as -0.601.
    const std::string text = file_bytes(saved(method_a()));
    // The line breaks around a value line make it match in full; without the last one, Quiet=2.5
    // would also be found in Quiet=2.55. The operator's name is expected in quotes, which keep its
    // outer spaces.
    for (const char* line :
         {"[Sweep]\n", "\nStandby=0.100\n", "\nBegin=-0.300\n", "\nEndAtBegin=0\n", "\nEnd=0.400\n",
          "\nLow=-0.601\n", "\nHigh=0.901\n", "\nRate=0.050\n", "\nCount=4\n", "\nDirection=1\n",
          "\nQuiet=2.5\n", "[Recording]\n", "\nTriggerEvent=0\n", "\nTimeInterval=0.5\n",
          "\nxDelta=0.02\n", "\nyDelta=0.03\n", "\nWithExtChannel=1\n", "[Channels]\n",
          "\nnInputChannel0=1\n", "\nnOutputChannel0=1\n", "[Instrument]\n",
          "\nCurrentRange=50\n", "[Annotation]\n", "\nOperator=\"  山田 太郎 \"\n",
          "\nSample=\"K3[Fe(CN)6]\" 5 mM\n", "\nComment=a=b; [c]\n", "\nCPU=PC-7\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(MethodFile, HandEditsReachEveryDialog)
{
    // The edits below differ from what method_b holds, so what the dialogs show afterwards can
    // only have come from the edited file.
    const std::filesystem::path file = saved(method_b());
    edit(file, "Standby", "-0.25");
    edit(file, "Begin", "0.5");
    edit(file, "EndAtBegin", "0");
    // The file has an End line even if the end was saved as being at the begin; edit() would fail
    // on a key that is not there.
    edit(file, "End", "-0.75");
    edit(file, "Low", "-0.9");
    edit(file, "High", "1.2");
    edit(file, "Rate", "0.125");
    edit(file, "Count", "7");
    edit(file, "Direction", "1");
    edit(file, "Quiet", "4");
    edit(file, "TriggerEvent", "0");
    edit(file, "TimeInterval", "0.25");
    edit(file, "xDelta", "0.005");
    edit(file, "yDelta", "0.002");
    edit(file, "WithExtChannel", "1");
    edit(file, "nInputChannel0", "2");
    edit(file, "nOutputChannel0", "1");
    edit(file, "CurrentRange", "20");
    edit(file, "Operator", "鈴木");
    edit(file, "OutName0", "ポテンショスタット");
    ASSERT_EQ(load_method(window, file.string()), "");

    Sweep sweep;
    sweep.open(window);
    // -0.25 V is 102.4 codes below zero; rounded to 102 that is -0.249 V.
    EXPECT_EQ(sweep.TextReady, "-0.249 V");  // the nearest output code
    EXPECT_EQ(sweep.TextBegin, "0.500 V");
    EXPECT_FALSE(sweep.CheckEndAtBegin);
    EXPECT_EQ(sweep.TextEnd, "-0.750 V");
    EXPECT_EQ(sweep.TextLow, "-0.901 V");
    // 1.2 V is 491.52 codes, rounded up to 492, which is 1.201 V.
    EXPECT_EQ(sweep.TextHigh, "1.201 V");
    EXPECT_EQ(sweep.TextRate, "0.125 V/s");
    EXPECT_EQ(sweep.TextTimes, "7 回");
    EXPECT_TRUE(sweep.OptionDown);
    EXPECT_EQ(sweep.TextQuiet, "4.0 秒");
    FormKurvoDlg recording;
    recording.open(window);
    EXPECT_TRUE(recording.OptionOnTime);
    // The dialog shows a fraction with a leading blank and without the zero before the point.
    EXPECT_EQ(recording.TextOnTimeInterval, " .25");
    EXPECT_EQ(recording.TextOnDataX, " .005");
    EXPECT_EQ(recording.TextOnDataY, " .002");
    EXPECT_EQ(recording.CheckExtChannel, CheckState::Checked);
    FormXYChannel channels;
    channels.open(window);
    EXPECT_EQ(channels.form.ComboAD0.selected, 2);
    EXPECT_EQ(channels.form.ComboDA0.selected, 1);
    CommentDlg comments;
    comments.open(window);
    EXPECT_EQ(comments.form.TextName, "鈴木");
    EXPECT_EQ(comments.form.TextOutName, "ポテンショスタット");
    // None of the dialogs opened here is asked for the current range, so it is read from the
    // board.
    EXPECT_FLOAT_EQ(*board.GetAnalogueCurrentRange(0), 20.0f);
    // Position 0 means that the caption starts with the new operator: a load also brings the main
    // window up to date.
    EXPECT_EQ(ui.state(Control::Panel3DStatusBar).caption.find(" 鈴木, "), 0u);
}

TEST_F(MethodFile, EveryBadValueIsRefusedByNameWithNothingChanged)
{
    // A message names the section, the key and the text as it stands in the file. An empty value
    // is left out together with its equals sign, as for Standby, and bytes that are not UTF-8 are
    // not repeated, as for Operator.
    const struct {
        const char* key;
        std::optional<std::string> value;  // nullopt: the line is gone
        std::string why;
    } cases[] = {
        {"Standby", "zero", "[Sweep] Standby=zero: 数値を書いてください。"},
        {"Standby", "", "[Sweep] Standby: 数値を書いてください。"},
        {"Begin", "0.5 V", "[Sweep] Begin=0.5 V: 数値を書いてください。"},
        {"Begin", "99", "[Sweep] Begin=99: 開始電位がボードの出力範囲 (-5.000 V から 4.998 V) を超えています。"},
        {"Low", "-1e99", "[Sweep] Low=-1e99: 下限電位がボードの出力範囲 (-5.000 V から 4.998 V) を超えています。"},
        {"High", std::nullopt, "[Sweep] High がありません。"},
        {"End", "nan", "[Sweep] End=nan: 数値を書いてください。"},
        {"End", "200", "[Sweep] End=200: 終了電位がボードの出力範囲 (-5.000 V から 4.998 V) を超えています。"},
        {"EndAtBegin", "yes", "[Sweep] EndAtBegin=yes: 数値を書いてください。"},
        {"EndAtBegin", "2", "[Sweep] EndAtBegin=2: 0 か 1 を書いてください。"},
        {"Rate", "5",
         "[Sweep] Rate=5: 掃引速度が限界を超えました。割り込み周波数を高くして下さい。"},
        {"Rate", "-0.1", "[Sweep] Rate=-0.1: 掃引速度には 0 より大きい値を入力して下さい (最も遅い速度は "
         "0.00004 V/s)。"},
        {"Count", "1.5", "[Sweep] Count=1.5: 0 から 32767 までの整数を書いてください。"},
        {"Count", "-1", "[Sweep] Count=-1: 0 から 32767 までの整数を書いてください。"},
        {"Count", "40000", "[Sweep] Count=40000: 0 から 32767 までの整数を書いてください。"},
        {"Direction", "up", "[Sweep] Direction=up: 数値を書いてください。"},
        {"Quiet", "-1", "[Sweep] Quiet=-1: 静止時間は 0 秒から 3600 秒までの値を入力して下さい。"},
        {"Quiet", "7200", "[Sweep] Quiet=7200: 静止時間は 0 秒から 3600 秒までの値を入力して下さい。"},
        {"TriggerEvent", "-1", "[Recording] TriggerEvent=-1: 0 か 1 を書いてください。"},
        {"TimeInterval", "2000",
         "[Recording] TimeInterval=2000: 測定間隔は -1638 秒から 1638 秒までの値を入力して下さい。"},
        {"xDelta", "1e39", "[Recording] xDelta=1e39: 変化量域値が大きすぎます。"},
        {"yDelta", std::nullopt, "[Recording] yDelta がありません。"},
        {"WithExtChannel", "on", "[Recording] WithExtChannel=on: 数値を書いてください。"},
        {"StepRecording", "2", "[Recording] StepRecording=2: 0 か 1 を書いてください。"},
        {"StepDelta", "1e39", "[Recording] StepDelta=1e39: 電位ステップが大きすぎます。"},
        {"nInputChannel1", "4",
         "[Channels] nInputChannel1=4: 0 から 3 までのチャンネル番号を書いてください。"},
        {"nOutputChannel0", "2",
         "[Channels] nOutputChannel0=2: 0 から 1 までのチャンネル番号を書いてください。"},
        {"CurrentRange", "0", "[Instrument] CurrentRange=0: 0 より大きい値を書いてください。"},
        {"CurrentRange", "1e7",
         "[Instrument] CurrentRange=1e7: ボードがこの電流レンジを受け付けません。"},
        {"Operator", "\xff\xfe", "[Annotation] Operator: UTF-8 の文字として読めません。"},
        {"OutName0", std::nullopt, "[Annotation] OutName0 がありません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value.value_or("(gone)"));
        // Written anew for each case, because the last case has put a bad value into it. With
        // method_b set afterwards, a value taken over from the file would differ from those in
        // before.
        const std::filesystem::path file = saved(method_a());
        set(method_b());
        edit(file, c.key, c.value);
        const Values before = values();
        // The board's INI is compared byte for byte besides the live values, so that a refused
        // load leaves no change on disk either.
        const std::string board_ini = file_bytes(dir.path() / "analog.ini");
        const std::string edited = file_bytes(file);

        EXPECT_EQ(load_method(window, file.string()), refused(file, c.why));
        EXPECT_EQ(values(), before);
        EXPECT_EQ(file_bytes(dir.path() / "analog.ini"), board_ini);
        EXPECT_EQ(file_bytes(file), edited);
        // The program's own settings file must not have been created by any step so far, neither
        // by the dialogs and the save nor by the refused load.
        EXPECT_FALSE(std::filesystem::exists(settings.file_path()));
    }
}

// A method saved while recording at each potential step reads back so; one
// written before step recording records as its TriggerEvent says, and a
// board that cannot time its readings refuses a method that needs it.
TEST_F(MethodFile, RecordingByStepReadsBackAndAnOlderMethodRecordsAsItSays)
{
    MeasurementState& s = window.state;
    // Recording by step needs a board that times its readings, so the rest of the test rests on
    // this.
    ASSERT_TRUE(s.board_times_readings);
    set(method_a());
    FormKurvoDlg recording;
    recording.open(window);
    // Chosen in the dialog here, since Method has no field for it; set() has left the recording by
    // time.
    recording.step_click(window);
    recording.TextOnStep = "0.002";
    ASSERT_TRUE(recording.ok(window));
    const std::filesystem::path file = dir.path() / "by_step.ini";
    ASSERT_TRUE(save_method(window, file.string()));
    const std::string text = file_bytes(file);
    EXPECT_NE(text.find("\nStepRecording=1\n"), std::string::npos);
    EXPECT_NE(text.find("\nStepDelta=0.002\n"), std::string::npos);

    set(method_b());
    // method_b has put the recording back to another kind, so the load below has something to
    // change.
    ASSERT_FALSE(records_by_step(s));
    EXPECT_EQ(load_method(window, file.string()), "");
    EXPECT_TRUE(records_by_step(s));
    EXPECT_FLOAT_EQ(s.StepDelta, 0.002f);

    // Without a board that times its readings nothing changes.
    set(method_b());
    // Clearing the flag lets the same board pass for one that cannot time its readings. It is set
    // back before the file is loaded again.
    s.board_times_readings = false;
    const Values before = values();
    EXPECT_EQ(load_method(window, file.string()),
              refused(file, std::string("[Recording] StepRecording=1: ") + kStepNeedsBoard));
    EXPECT_EQ(values(), before);
    s.board_times_readings = true;

    // Without these two lines the file is like one written before step recording. They may be
    // missing, unlike yDelta, whose absence is refused.
    edit(file, "StepRecording", std::nullopt);
    edit(file, "StepDelta", std::nullopt);
    EXPECT_EQ(load_method(window, file.string()), "");
    EXPECT_FALSE(records_by_step(s));
    // The file still holds method_a's TriggerEvent beside the step recording, and with the step
    // lines gone it decides again.
    EXPECT_EQ(s.TriggerEvent, 0);
}

TEST_F(MethodFile, TextsTheDataFileCannotHoldAreAskedAboutAsInTheDialog)
{
    const std::filesystem::path file = saved(method_a());
    set(method_b());
    // The emoji has no code in CP932, in which the data file is written, while the two characters
    // before it do; the question therefore names the emoji alone.
    edit(file, "Sample", "試料🧪");
    const Values before = values();
    // Answered with No, the load ends as a refusal. Answered with Yes further down, the text is
    // taken over as it stands, emoji included.
    ui.answers = {Answer::No};
    EXPECT_EQ(load_method(window, file.string()),
              refused(file, "[Annotation] Sample: データファイルに保存できない文字があります。"));
    EXPECT_EQ(values(), before);
    // The question is the one box shown; the refusal itself comes back as a string, and showing it
    // is left to the caller.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("測定試料: 「🧪」"), std::string::npos);

    ui.answers = {Answer::Yes};
    EXPECT_EQ(load_method(window, file.string()), "");
    EXPECT_EQ(window.state.sample_name, "試料🧪");
}

TEST_F(MethodFile, AFileThatIsNoMethodFileIsRefused)
{
    const std::filesystem::path data = dir.path() / "CV1.esv";
    // A data file has no [Sweep] section, so the first value looked for is already missing.
    std::ofstream(data) << ";CV曲線 ｻﾝﾌﾟﾙ#:CV1\r\n1,2\r\n";
    std::filesystem::create_directory(dir.path() / "folder.ini");
    const std::filesystem::path large = dir.path() / "large.ini";
    // 65 KB of semicolons, just over the limit. The expected message is about the size, so the
    // size is checked before a missing value is reported.
    std::ofstream(large) << std::string(65 * 1024, ';');
    const struct {
        std::filesystem::path file;
        std::string why;
    } cases[] = {
        {data, "[Sweep] Standby がありません。"},
        {dir.path() / "missing.ini", "ファイルがありません。"},
        {dir.path() / "folder.ini", "ファイルがありません。"},
        {large, "測定条件ファイルにしては大きすぎます (64 KB まで)。"},
    };
    const Values before = values();
    for (const auto& c : cases) EXPECT_EQ(load_method(window, c.file.string()), refused(c.file, c.why));
    EXPECT_EQ(values(), before);
}

TEST_F(MethodFile, AnEndOfItsOwnIsRefusedForABoardThatCannotTellItsEnd)
{
    const std::filesystem::path file = saved(method_a());
    testing::FakeDriver fake;
    // A settings folder of its own keeps this second window from sharing a file with the fixture's
    // window.
    Settings other_settings{"kurvo", dir.path() / "other"};
    MainWindow other{fake, other_settings, clock, ui.ports()};
    startup(other);
    // Drops the calls made during startup, so that the list shows what the load alone does.
    fake.calls.clear();
    EXPECT_EQ(load_method(other, file.string()),
              refused(file, "[Sweep] EndAtBegin=0: このボードのドライバは終了電位を扱えないため、"
                            "終了電位は開始電位と同じになります。EndAtBegin=1 にしてください。"));
    // The refusal comes before the first call that sets something, so the board is not left with
    // half a method.
    EXPECT_TRUE(fake.calls.empty());

    // With the end at the begin it applies; the quiet time goes to the
    // program's settings and the current range, which this board does not
    // know, is left out.
    edit(file, "EndAtBegin", "1");
    EXPECT_EQ(load_method(other, file.string()), "");
    // method_a's End=0.400 is still in the file, but EndAtBegin=1 takes precedence over it.
    EXPECT_EQ(fake.end, fake.begin);
    EXPECT_FLOAT_EQ(other.state.QuietTime, 2.5f);
    EXPECT_EQ(fake.count("SetAnalogueCurrentRange(0,50)"), 0);
}

// Adds the saving of a measurement, for tests that look at the method file from the data file and
// from the menu.
class MethodFileInUse : public MethodFile {
protected:
    // Saves a small measurement as a data file; its comment lines.
    std::vector<std::string> saved_comment_lines(const char* name)
    {
        MeasurementState& s = window.state;
        // Ten points are enough for a data file here: x codes 2000 to 2009 at a constant y.
        for (int i = 0; i < 10; ++i) {
            s.x_samples[static_cast<std::size_t>(i)] = static_cast<int16_t>(2000 + i);
            s.y_samples[static_cast<std::size_t>(i)] = 2048;
        }
        s.sample_count = 10;
        const std::filesystem::path file = dir.path() / name;
        // The choice is queued before the command runs, because the fake file dialog answers from
        // this list.
        ui.save_choices.push_back(FileChoice{file.string(), name});
        run_command(window, Control::IDM_FILESAVEAS);
        // Turned from CP932 into UTF-8, so that the text can be compared with the literals here.
        const std::string text = from_cp932(file_bytes(file));
        std::vector<std::string> lines;
        // Collects the lines from the operator's on; without that line the result is empty. The
        // position is that of the break before a line, hence the + 2: with breaks at 100 and 120
        // the line is the 18 bytes from 102 on.
        for (std::size_t at = text.find("\r\n;測定者"); at != std::string::npos;) {
            const std::size_t end = text.find("\r\n", at + 2);
            // Text after the last line break is not a complete line and is left out.
            if (end == std::string::npos) break;
            lines.push_back(text.substr(at + 2, end - at - 2));
            at = end;
        }
        return lines;
    }
};

TEST_F(MethodFileInUse, TheDataFileNamesTheMethodFileWhileTheSettingsAreItsOwn)
{
    set(method_a());
    // The block for other settings, without a method file. It is compared at the end, to show that
    // the block does change with the settings.
    const std::vector<std::string> plain = saved_comment_lines("CV1.esv");
    const std::filesystem::path file = saved(method_b());
    set(method_a());
    ASSERT_EQ(load_method(window, file.string()), "");
    std::vector<std::string> named = saved_comment_lines("CV2.esv");
    ASSERT_FALSE(named.empty());
    EXPECT_EQ(named.back(), ";測定条件ファイル = " + file.string());

    // The same settings without a method file: the comment block is the same
    // but for that line.
    set(method_b());
    // set() has brought back the method's own values, with which the file would be named, so its
    // name is removed by hand.
    window.state.method_file.clear();
    std::vector<std::string> unnamed = saved_comment_lines("CV3.esv");
    named.pop_back();
    EXPECT_EQ(named, unnamed);
    EXPECT_NE(named, plain);

    // A setting changed since, and the settings are no longer that method.
    Sweep sweep;
    // Loaded again, because the name was cleared above.
    ASSERT_EQ(load_method(window, file.string()), "");
    sweep.open(window);
    sweep.TextRate = "0.3";
    ASSERT_TRUE(sweep.ok(window));
    // One changed rate is enough: the file is no longer named beside settings it does not
    // describe.
    EXPECT_EQ(saved_comment_lines("CV4.esv").back().find(";測定条件ファイル"), std::string::npos);
}

TEST_F(MethodFileInUse, TheMenuItemsGoThroughTheirFileDialogs)
{
    const std::filesystem::path file = dir.path() / "mine.ini";
    // One choice is queued for two saves. The second finds none left and serves only to show which
    // name is proposed.
    ui.method_save_choices.push_back(FileChoice{file.string(), "mine.ini"});
    run_command(window, Control::IDM_SETUPMETHODSAVE);
    // Before a method file has been used, a fixed name is proposed.
    EXPECT_EQ(ui.save_initial_names.back(), "測定条件.ini");
    ASSERT_TRUE(std::filesystem::exists(file));
    // The next save proposes the file last used.
    run_command(window, Control::IDM_SETUPMETHODSAVE);
    EXPECT_EQ(ui.save_initial_names.back(), "mine.ini");

    // The bad rate makes the load fail, so that the message of the menu command can be seen.
    edit(file, "Rate", "fast");
    ui.method_open_choices.push_back(FileChoice{file.string(), "mine.ini"});
    run_command(window, Control::IDM_SETUPMETHODOPEN);
    ASSERT_EQ(ui.messages.size(), 1u);
    // The command shows the text that load_method returns, unchanged, with a warning sign.
    EXPECT_EQ(ui.messages[0].text, refused(file, "[Sweep] Rate=fast: 数値を書いてください。"));
    EXPECT_EQ(ui.messages[0].icon, Icon::Exclamation);
    // Cancelled, nothing happens.
    run_command(window, Control::IDM_SETUPMETHODOPEN);
    // Still the one message of the refusal: cancelling adds none.
    EXPECT_EQ(ui.messages.size(), 1u);
}

}  // namespace
}  // namespace kurvo
