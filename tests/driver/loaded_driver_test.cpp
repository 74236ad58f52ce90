// Board drivers loaded from shared libraries: the example library runs the
// same sweep as the built-in board, and unusable libraries fall back to it.

#include <dlfcn.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/window_lifecycle.h"
#include "base/profile.h"
#include "boards/simulated/board_choice.h"
#include "boards/simulated/simulated_board.h"
#include "driver/driver_choice.h"
#include "driver/loaded_driver.h"
#include "state/main_window.h"
#include "state/settings.h"
#include "tests/support/fake_window.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"
#include "tests/support/timer_ticks.h"

namespace kurvo {
namespace {

// The compared parts of one finished sweep. They are copied out of the window and driver, so they
// stay valid after the window that recorded them is gone.
struct Recording {
    std::vector<int16_t> x, y;
    std::vector<int16_t> cycle_starts;
    std::string driver_name;
};

// One whole default sweep through the window's logic, as an operator runs
// it, recorded on change or at each potential step.
Recording record_a_sweep(AnalogDriver& driver, testing::ManualClock& clock,
                         const std::filesystem::path& folder, bool by_step)
{
    // The settings live in the same folder that the caller gives its board, so each recording
    // starts from a folder of its own and two runs cannot influence each other through files.
    Settings settings{"kurvo", folder};
    testing::FakeWindow ui;
    ui.client = {960, 720};
    MainWindow window{driver, settings, clock, ui.ports()};
    startup(window);
    EXPECT_TRUE(window.state.board_times_readings);
    window.state.StepRecording = by_step ? kTrue : kFalse;
    run_command(window, Control::ContinueButton);
    // The tick helper can return with the sweep still running, so the next line checks that the
    // sweep really finished. Otherwise two equally truncated recordings could compare as equal.
    testing::tick_until_sweep_ends(window, clock, ui, 70 * 20);
    EXPECT_EQ(window.state.sweep_running, 0) << "the sweep did not end by itself";

    Recording r;
    const MeasurementState& s = window.state;
    // Only the first sample_count entries are measured values. The store itself may be longer, and
    // its tail must not enter the comparison. The same holds for cycle_starts and cycle_count.
    r.x.assign(s.x_samples.begin(), s.x_samples.begin() + s.sample_count);
    r.y.assign(s.y_samples.begin(), s.y_samples.begin() + s.sample_count);
    r.cycle_starts.assign(s.cycle_starts.begin(), s.cycle_starts.begin() + s.cycle_count);
    char name[255];
    // The driver's return value is used as the length of the name, so the buffer needs no
    // terminating zero.
    r.driver_name.assign(name, static_cast<std::size_t>(driver.GetDriverName(name, 255)));
    shutdown(window);
    return r;
}

// A plain function with a context pointer, as the library's clock hook takes it; a capturing
// lambda would not convert to that type. The context must point to a ManualClock that lives as
// long as the hook is installed.
int64_t manual_now_us(void* context)
{
    return static_cast<testing::ManualClock*>(context)->steady_now().count();
}

// The parameter is by_step: true records at each potential step, false on change.
class ExampleLibrary : public ::testing::TestWithParam<bool> {};

TEST_P(ExampleLibrary, RecordsExactlyWhatTheBuiltInBoardRecords)
{
    const bool by_step = GetParam();
    testing::TempDir built_in_folder;
    testing::ManualClock built_in_clock;
    SimulatedBoard built_in{built_in_clock, built_in_folder.path()};
    const Recording expected =
        record_a_sweep(built_in, built_in_clock, built_in_folder.path(), by_step);
    // By step, the 12 V of the sweep fill the store of 8192 in its third cycle.
    ASSERT_GT(expected.x.size(), by_step ? 8191u : 200u);
    // Both recording modes must reach the third cycle. This guards against a sweep that ended
    // early and would make the comparison below trivial.
    ASSERT_EQ(expected.cycle_starts.size(), 3u);

    // The library's board keeps its INI file in the configuration folder.
    testing::TempDir library_folder;
    setenv("KURVO_CONFIG_DIR", library_folder.path().c_str(), 1);
    setenv("KURVO_DRIVER", KURVO_EXAMPLE_DRIVER, 1);
    // The library is chosen through the environment, as in normal use. Its board does not follow
    // the clock given here: it is moved to library_clock further down.
    DriverChoice choice = open_board_driver(built_in_clock, library_folder.path(), KURVO_DRIVER_CHECK);
    // Removed before the first assertion, because a failing ASSERT leaves the test at once and the
    // variable would then reach later tests in this process.
    unsetenv("KURVO_DRIVER");
    ASSERT_EQ(choice.problem, "");
    // An unusable library yields the simulated board instead. Without this check the test could
    // compare the built-in board with itself and pass.
    ASSERT_NE(dynamic_cast<LoadedDriver*>(choice.driver.get()), nullptr);

    // The library runs its board on the test's hand clock.
    testing::ManualClock library_clock;
    // RTLD_NOLOAD gives a handle only if the library is already loaded, so this reaches the very
    // instance the driver uses, or null. The handle counts as one more reference, which dlclose
    // gives back below while the driver keeps its own.
    void* library = dlopen(KURVO_EXAMPLE_DRIVER, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    using UseClock = void (*)(int64_t (*)(void*), void*);
    // dlsym returns an untyped pointer, so the compiler cannot check this signature. UseClock has
    // to match the library's function exactly.
    auto use_clock = reinterpret_cast<UseClock>(dlsym(library, "KurvoExampleDriverUseClock"));
    ASSERT_NE(use_clock, nullptr);
    use_clock(&manual_now_us, &library_clock);

    const Recording loaded =
        record_a_sweep(*choice.driver, library_clock, library_folder.path(), by_step);
    // The driver in choice is declared before library_clock and so is destroyed after it. The hook
    // is therefore cleared here, while the clock still exists.
    use_clock(nullptr, nullptr);
    dlclose(library);

    // The samples are integer codes, so they are compared exactly, without a tolerance.
    EXPECT_EQ(loaded.x, expected.x);
    EXPECT_EQ(loaded.y, expected.y);
    EXPECT_EQ(loaded.cycle_starts, expected.cycle_starts);
    EXPECT_EQ(loaded.driver_name, expected.driver_name);
}

INSTANTIATE_TEST_SUITE_P(LoadedDriver, ExampleLibrary, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "ByStep" : "OnChange"; });

// The optional operations: a library without them loads and answers as a
// board without them; half a group counts as none; the example library has
// them all.
TEST(LoadedDriver, OptionalOperationsAreUsedOnlyWhereTheLibraryHasThemWhole)
{
    for (const char* path : {KURVO_DRIVER_WITHOUT_OPTIONS, KURVO_DRIVER_HALF_OPTIONS}) {
        SCOPED_TRACE(path);
        auto loaded = LoadedDriver::load(path);
        // load returns a variant, and std::get on the wrong alternative would throw. The assertion
        // ends the test with a readable failure first.
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<LoadedDriver>>(loaded));
        LoadedDriver& driver = *std::get<std::unique_ptr<LoadedDriver>>(loaded);
        // The half library does export this getter, which returns 1000, but no setter. The answer
        // must still be empty. The current range is the reverse case: its setter alone returns 0,
        // yet the driver must answer -1.
        EXPECT_EQ(driver.GetAnalogueSweepQuiet(0), std::nullopt);
        EXPECT_EQ(driver.SetAnalogueSweepQuiet(0, 100), -1);
        EXPECT_EQ(driver.GetAnalogueCurrentRange(0), std::nullopt);
        EXPECT_EQ(driver.SetAnalogueCurrentRange(0, 10.0f), -1);
        const bool half = std::string(path) == KURVO_DRIVER_HALF_OPTIONS;
        // The end potential needs only its getter, since both libraries export the setter. The
        // half library's 7 therefore comes through.
        EXPECT_EQ(driver.GetAnalogueSweepEnd(0), half ? std::optional<int16_t>(7) : std::nullopt);
        const std::array<int16_t, 2> channels{0, 1};
        std::array<TimedReading, 8> readings{};
        // Neither library exports timed readings. This answer is distinct from the 0 that the
        // example library gives below when it merely has no readings yet.
        EXPECT_EQ(driver.GetAnalogueTimedReadings(channels.data(), 2, readings.data(), 8),
                  kNoTimedReadings);
    }

    testing::TempDir folder;
    setenv("KURVO_CONFIG_DIR", folder.path().c_str(), 1);
    auto loaded = LoadedDriver::load(KURVO_EXAMPLE_DRIVER);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<LoadedDriver>>(loaded));
    LoadedDriver& example = *std::get<std::unique_ptr<LoadedDriver>>(loaded);
    EXPECT_EQ(example.SetAnalogueSweepQuiet(0, 1500), 0);
    EXPECT_EQ(example.GetAnalogueSweepQuiet(0), 1500);
    example.SetAnalogueSweepEnd(0, 2253);
    EXPECT_EQ(example.GetAnalogueSweepEnd(0), 2253);
    EXPECT_EQ(example.SetAnalogueCurrentRange(0, 20.0f), 0);
    EXPECT_EQ(example.GetAnalogueCurrentRange(0), 20.0f);
    // Timed readings: none yet for the channels asked for just now.
    const std::array<int16_t, 2> channels{0, 1};
    std::array<TimedReading, 8> readings{};
    EXPECT_EQ(example.GetAnalogueTimedReadings(channels.data(), 2, readings.data(), 8), 0);
    EXPECT_EQ(example.GetAnalogueTimedReadings(nullptr, 0, nullptr, 0), 0);
    // The quiet time set as 1500 above must also reach the board's INI file, where it stands
    // divided by 1000. The empty default makes a missing entry fail the comparison.
    EXPECT_EQ(get_private_profile_string("Sweep", "Quiet", "", 255, folder.path() / "analog.ini"),
              "1.5");
}

struct UnusableLibrary {
    // Also serves as the test's name suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    // Returns the library's path, making it in folder where needed.
    std::string (*make)(const std::filesystem::path& folder);
    const char* said;  // part of the operator's message
};

// The lambdas capture nothing, because make is a plain function pointer. The last two ignore the
// folder and return libraries made by the build.
const UnusableLibrary kUnusable[] = {
    {"Missing", [](const std::filesystem::path& f) { return (f / "libnothing.so").string(); },
     "が見つかりません。"},
    {"NotASharedLibrary",
     [](const std::filesystem::path& f) {
         // The temporary stream is closed at the end of its statement, so the text is on disk
         // before the path is returned.
         const auto path = f / "libtext.so";
         std::ofstream(path) << "not a library\n";
         return path.string();
     },
     "を読み込めません（"},
    {"LacksAnOperation", [](const std::filesystem::path&) { return std::string(KURVO_DRIVER_WITHOUT_HELP); },
     "には次の関数がありません: AnalogueWinHelp。"},
    {"OtherInterfaceVersion",
     [](const std::filesystem::path&) { return std::string(KURVO_DRIVER_VERSION_2); },
     "のインターフェース版 2 には対応していません"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// UnusableLibrary. Without it a failure would show the raw bytes of the struct.
void PrintTo(const UnusableLibrary& c, std::ostream* os) { *os << c.name; }

class UnusableDriverLibrary : public ::testing::TestWithParam<UnusableLibrary> {};

TEST_P(UnusableDriverLibrary, GivesOneMessageAndTheSimulatedBoard)
{
    testing::TempDir folder;
    testing::ManualClock clock;
    const std::string library = GetParam().make(folder.path());
    setenv("KURVO_DRIVER", library.c_str(), 1);
    const DriverChoice choice = open_board_driver(clock, folder.path(), KURVO_DRIVER_CHECK);
    unsetenv("KURVO_DRIVER");

    EXPECT_NE(dynamic_cast<SimulatedBoard*>(choice.driver.get()), nullptr);
    // rfind with position 0 matches only at the start, so the message must open with the driver
    // label and the full path.
    EXPECT_EQ(choice.problem.rfind("アナログドライバ " + library, 0), 0u) << choice.problem;
    EXPECT_NE(choice.problem.find(GetParam().said), std::string::npos) << choice.problem;
    EXPECT_NE(choice.problem.find("\n模擬ボードで動作します。"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Loader, UnusableDriverLibrary, ::testing::ValuesIn(kUnusable),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(DriverChoice, TheBoardIniNamesTheLibraryAndTheEnvironmentOverridesIt)
{
    testing::TempDir folder;
    testing::ManualClock clock;
    // A value inherited from the shell would outrank the INI file and spoil the first checks.
    unsetenv("KURVO_DRIVER");
    EXPECT_EQ(chosen_driver_library(folder.path()), "");
    const DriverChoice none = open_board_driver(clock, folder.path(), KURVO_DRIVER_CHECK);
    EXPECT_NE(dynamic_cast<SimulatedBoard*>(none.driver.get()), nullptr);
    // Naming no library is a normal setup: the simulated board comes without a message.
    EXPECT_EQ(none.problem, "");

    // This library is never opened here; only its path is compared, so its version does not
    // matter.
    ASSERT_TRUE(write_private_profile_string("Driver", "Library", KURVO_DRIVER_VERSION_2,
                                             folder.path() / "analog.ini"));
    EXPECT_EQ(chosen_driver_library(folder.path()), KURVO_DRIVER_VERSION_2);

    // The INI entry is still present, so this shows precedence and not just a second source.
    setenv("KURVO_DRIVER", KURVO_EXAMPLE_DRIVER, 1);
    EXPECT_EQ(chosen_driver_library(folder.path()), KURVO_EXAMPLE_DRIVER);
    unsetenv("KURVO_DRIVER");
}

}  // namespace
}  // namespace kurvo
