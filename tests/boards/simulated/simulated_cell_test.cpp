// How the simulated board drives its cell: the presets from its INI file,
// the excitation it applies and what its inputs read.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <string>

#include "boards/simulated/cell_choices.h"
#include "boards/simulated/simulated_board.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

using std::chrono::milliseconds;
using testing::ManualClock;
using testing::TempDir;

double volts(int16_t code)
{
    return (code - SimulatedBoard::kZeroCode) * SimulatedBoard::kVoltsPerCode;
}

void set_value(CellChoice& cell, const std::string& key, double value)
{
    for (CellParameter& p : cell.parameters) {
        if (p.key == key) p.value = value;
    }
}

struct Peak {
    double current_v = 0.0;
    double potential_v = 0.0;
};

// Reads X and Y every millisecond for ms milliseconds; the largest (or, with
// sign -1, the most negative) Y and the X it was read at.
Peak peak_over(SimulatedBoard& board, ManualClock& clock, int ms, int sign)
{
    Peak peak{-1.0e9, 0.0};
    for (int t = 0; t < ms; ++t) {
        clock.advance(milliseconds(1));
        const double x = volts(board.GetAnalogue(0));
        const double y = sign * volts(board.GetAnalogue(1));
        if (y > peak.current_v) peak = {y, x};
    }
    peak.current_v *= sign;
    return peak;
}

TEST(SimulatedCellTest, DefaultPresetGivesATextbookVoltammogram)
{
    TempDir folder;
    ManualClock clock;
    SimulatedBoard board(clock, folder.path());
    ASSERT_EQ(board.cell().key, "reversible");
    const double formal = parameter_value(board.cell(), "FormalPotential");

    board.StartAnalogueSweep(0);  // 0 V, up to +1 V, down to -1 V, back to 0 V
    const Peak anodic = peak_over(board, clock, 5000, +1);
    const Peak cathodic = peak_over(board, clock, 10000, -1);
    EXPECT_GT(anodic.current_v, 0.8);
    EXPECT_LT(anodic.current_v, 1.3);
    EXPECT_LT(cathodic.current_v, -0.5);
    const double separation = anodic.potential_v - cathodic.potential_v;
    EXPECT_GT(separation, 0.050);
    EXPECT_LT(separation, 0.080);
    EXPECT_NEAR(0.5 * (anodic.potential_v + cathodic.potential_v), formal, 0.015);
    // Both peaks and the formal potential well inside the -1 .. +1 V window.
    for (const double e : {anodic.potential_v, cathodic.potential_v, formal}) {
        EXPECT_GT(e, -0.5);
        EXPECT_LT(e, 0.5);
    }
}

// At 0.5 V/s a staircase of 2.44 mV codes read at the end of each tick would
// lose several per cent of the peak; the smooth excitation and the tick's
// mean current keep the peak on Randles-Sevcik.
TEST(SimulatedCellTest, PeakThroughTheConverterFollowsRandlesSevcik)
{
    TempDir folder;
    ManualClock clock;
    SimulatedBoard board(clock, folder.path());
    CellChoice cell = *find_cell_choice(cell_choices(), "reversible");
    set_value(cell, "DoubleLayer", 0.0);
    set_value(cell, "Resistance", 0.0);
    board.use_cell(cell);
    const double rate = 0.5;
    const double rate_code = rate / SimulatedBoard::kVoltsPerCode / 1000.0 * 65535.0;
    board.SetAnalogueSweepRate(0, static_cast<uint16_t>(std::lround(rate_code)));
    board.StartAnalogueSweep(0);
    const Peak anodic = peak_over(board, clock, 2000, +1);

    constexpr double kF = 96485.332 / (8.314462618 * 298.15);
    const auto value = [&](const char* key) { return parameter_value(cell, key); };
    const double theory = 0.4463 * 96485.332 * value("Area") * value("BulkR") * 1.0e-6 *
                          std::sqrt(kF * rate * value("DiffusionR"));
    const double current_a = anodic.current_v * value("CurrentRange") * 1.0e-6;
    EXPECT_NEAR(current_a / theory, 1.0, 0.01);
}

// The board steps its cell while the sweep holds: the layer left by a
// stopped sweep relaxes during the standby before the next release.
TEST(SimulatedCellTest, HeldStandbyLetsTheCellRelax)
{
    TempDir folder;
    ManualClock clock;
    SimulatedBoard board(clock, folder.path());
    board.StartAnalogueSweep(0);
    clock.advance(milliseconds(5000));  // at +1 V: the oxidised form near the electrode
    board.StopAnalogueSweep(0);
    board.PauseAnalogueSweep(0, 1);
    board.StartAnalogueSweep(0);  // standby at 0 V: the oxidised form is reduced back
    clock.advance(milliseconds(1000));
    const double early = volts(board.GetAnalogue(1));
    clock.advance(milliseconds(15000));
    const double late = volts(board.GetAnalogue(1));
    EXPECT_LT(early, -0.05);
    EXPECT_LT(late, 0.0);
    EXPECT_LT(std::abs(late), std::abs(early) / 2.5);
}

TEST(SimulatedCellTest, CellAndItsValuesComeFromTheBoardIni)
{
    const struct {
        const char* ini;
        const char* cell;
    } cases[] = {
        {"", "reversible"},
        {"[Board]\nCell=RC\n", "RC"},
        {"[board]\ncell=irreversible\n", "irreversible"},
        {"[Board]\nCell=no such cell\n", "reversible"},
    };
    for (const auto& c : cases) {
        TempDir folder;
        std::ofstream(folder.path() / "analog.ini") << c.ini;
        ManualClock clock;
        SimulatedBoard board(clock, folder.path());
        EXPECT_EQ(board.cell().key, c.cell) << c.ini;
    }

    // A 5 kOhm resistor held at 0.5 V: 100 uA, 1 V on the 100 uA/V range.
    TempDir folder;
    std::ofstream(folder.path() / "analog.ini")
        << "[Board]\nCell=RC\n[Cell]\nResistance=5\n[Sweep]\nStandby=0.5\n";
    ManualClock clock;
    SimulatedBoard board(clock, folder.path());
    board.PauseAnalogueSweep(0, 1);
    board.StartAnalogueSweep(0);
    clock.advance(milliseconds(100));
    EXPECT_NEAR(volts(board.GetAnalogue(1)), 1.0, 0.01);
}

// The dummy cell on the factory sweep: 1 V from the resistor, 0.5 V from the
// capacitor, a tilted loop of about +-1.5 V.
TEST(SimulatedCellTest, DummyCellDrawsTheResistorCapacitorLoop)
{
    TempDir folder;
    std::ofstream(folder.path() / "analog.ini") << "[Board]\nCell=RC\n";
    ManualClock clock;
    SimulatedBoard board(clock, folder.path());
    board.StartAnalogueSweep(0);
    const Peak top = peak_over(board, clock, 10000, +1);
    const Peak bottom = peak_over(board, clock, 10000, -1);
    EXPECT_NEAR(top.current_v, 1.5, 0.01);
    EXPECT_NEAR(top.potential_v, 1.0, 0.005);
    EXPECT_NEAR(bottom.current_v, -1.5, 0.01);
    EXPECT_NEAR(bottom.potential_v, -1.0, 0.005);
}

TEST(SimulatedCellTest, ReadingsAfterALongGapAllocateNothing)
{
    TempDir folder;
    ManualClock clock;
    SimulatedBoard board(clock, folder.path());
    board.SetAnalogueSweepTimes(0, -1);
    board.StartAnalogueSweep(0);
    clock.advance(milliseconds(100));
    board.GetAnalogue(1);
    testing::AllocationCounter counter;
    for (const auto gap : {milliseconds(50), milliseconds(3000), milliseconds(3600 * 1000)}) {
        clock.advance(gap);
        for (int16_t channel = 0; channel < 4; ++channel) board.GetAnalogue(channel);
    }
    EXPECT_EQ(counter.count(), 0u);
}

}  // namespace
}  // namespace kurvo
