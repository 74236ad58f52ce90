#include "analysis/peak_finder.h"

#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tests/analysis/simulated_voltammogram.h"

namespace kurvo {
namespace {

using testing::CoupleSweep;
using testing::quantised;
using testing::simulate;

constexpr double kF = 96485.33212 / (8.314462618 * 298.15);  // F/RT at 25 °C, 1/V

// Peak separation of a reversible one-electron couple at 25 °C, which
// shrinks the further the sweep turns beyond the half-wave potential: 57.8
// mV at 0.27 V, toward 2.218 RT/F = 57.0 mV far beyond (the classical
// tables of the theory); 57.3 mV at 0.5 V in between.
double reversible_separation_v(double turn_beyond_v)
{
    if (turn_beyond_v < 0.4) return 0.0578;
    if (turn_beyond_v < 0.55) return 0.0573;
    return 2.218 / kF;
}

// The simulation's current stands for the step that ends at its
// potential, half a step late, in both directions.
double simulation_lag_v(const CoupleSweep& c) { return c.step_v; }

struct ReversibleCase {
    const char* name;
    double high_v;
    double charging;        // in units of the peak current
    double e_step, i_step;  // converter steps; 0 for exact values
    double noise = 0;       // standard deviation, in units of the peak current
};

void PrintTo(const ReversibleCase& c, std::ostream* os) { *os << c.name; }

class ReversibleCouple : public ::testing::TestWithParam<ReversibleCase> {};

TEST_P(ReversibleCouple, PeaksWhereTheTheoryPutsThem)
{
    const ReversibleCase& r = GetParam();
    CoupleSweep c;
    c.low_v = -0.3;
    c.high_v = r.high_v;
    c.formal_v = 0.0;
    const double peak = 0.4463 * std::sqrt(kF * c.rate_v_per_s);  // Randles–Ševčík
    c.charging = r.charging * peak;
    std::vector<CurvePoint> points = simulate(c);
    if (r.e_step > 0) points = quantised(points, r.e_step, r.i_step * peak);
    // A normal distribution needs a positive deviation: made only for noise.
    if (r.noise > 0) {
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0.0, r.noise * peak);
        for (CurvePoint& p : points) p.i += noise(random);
    }

    const CycleAnalysis a = analyse_cycle(points, true);

    ASSERT_TRUE(a.anodic);
    ASSERT_TRUE(a.cathodic);
    // The fit to the upper part of the peak leans by about 1 mV toward the
    // slower side.
    const double tolerance = 0.001 + r.e_step + 0.1 * r.noise;
    EXPECT_NEAR(*a.separation_v(), reversible_separation_v(r.high_v) + simulation_lag_v(c),
                tolerance);
    EXPECT_NEAR(a.anodic->potential_v, 1.109 / kF, tolerance);  // E½ + 28.5 mV
    EXPECT_NEAR(*a.half_wave_potential_v(), c.formal_v, tolerance);
    // The height above the baseline is the faradaic peak alone: the
    // charging current is not counted. The reverse peak, above the forward
    // wave's current decaying on under it, is as high as the forward one.
    // Noise scatters the baseline under the peak as it does the height.
    EXPECT_NEAR(a.anodic->height, peak, (0.01 + r.noise) * peak);
    EXPECT_NEAR(a.cathodic->height, -peak, (0.01 + r.noise) * peak);
    EXPECT_NEAR(a.anodic->baseline.at(a.anodic->potential_v), c.charging, (0.01 + r.noise) * peak);
}

INSTANTIATE_TEST_SUITE_P(
    PeakFinder, ReversibleCouple,
    ::testing::Values(ReversibleCase{"TurningFarBeyond", 0.5, 0, 0, 0},
                      ReversibleCase{"TurningNear", 0.3, 0, 0, 0},
                      ReversibleCase{"WithChargingCurrent", 0.5, 0.1, 0, 0},
                      ReversibleCase{"OnSixteenBitConverterSteps", 0.5, 0.05, 0.0003, 0.0005},
                      ReversibleCase{"OnCoarseSteps", 0.5, 0.05, 0.001, 0.005},
                      ReversibleCase{"WithNoise", 0.5, 0.05, 0.0003, 0.0005, 0.01}),
    [](const auto& test) { return std::string(test.param.name); });

// With the sweep turning far beyond the wave, a straight baseline from the
// foot of the reverse wave is close to the decaying forward current, and
// the ratio is the theory's 1.
TEST(PeakFinder, ReversibleCurrentRatioIsOneWhenTheSweepTurnsFarBeyondThePeak)
{
    CoupleSweep c;
    c.high_v = 0.5;
    const CycleAnalysis a = analyse_cycle(simulate(c), true);
    ASSERT_TRUE(a.current_ratio());
    EXPECT_NEAR(*a.current_ratio(), 1.0, 0.02);
}

// Recording once per 50 ms tick at 0.2 V/s gives a sample every 10 mV.
TEST(PeakFinder, SamplesTenMillivoltsApartStillPlaceThePeaks)
{
    CoupleSweep c;
    c.low_v = -0.78;
    c.high_v = 0.78;
    c.rate_v_per_s = 0.2;
    const std::vector<CurvePoint> fine = simulate(c);
    const CycleAnalysis reference = analyse_cycle(fine, true);
    ASSERT_TRUE(reference.separation_v());
    const std::size_t every = 20;  // 0.5 mV steps
    for (std::size_t phase = 0; phase < every; phase += 3) {
        std::vector<CurvePoint> sparse;
        for (std::size_t k = phase; k < fine.size(); k += every) sparse.push_back(fine[k]);
        const CycleAnalysis a = analyse_cycle(sparse, true);
        ASSERT_TRUE(a.separation_v()) << phase;
        EXPECT_NEAR(a.anodic->potential_v, reference.anodic->potential_v, 0.0015) << phase;
        EXPECT_NEAR(*a.separation_v(), *reference.separation_v(), 0.0015) << phase;
        EXPECT_NEAR(*a.current_ratio(), *reference.current_ratio(), 0.005) << phase;
    }
}

TEST(PeakFinder, ASweepFallingFirstSwapsTheRolesOfThePeaks)
{
    // The mirror image: the oxidised form in solution, reduced first.
    CoupleSweep c;
    c.high_v = 0.5;
    std::vector<CurvePoint> points = simulate(c);
    for (CurvePoint& p : points) p = {-p.e, -p.i};

    const CycleAnalysis a = analyse_cycle(points, false);

    ASSERT_TRUE(a.anodic);
    ASSERT_TRUE(a.cathodic);
    EXPECT_NEAR(a.cathodic->potential_v, -1.109 / kF, 0.001);
    EXPECT_NEAR(*a.separation_v(), reversible_separation_v(0.5) + simulation_lag_v(c), 0.001);
    EXPECT_NEAR(*a.current_ratio(), 1.0, 0.02);  // ipa/ipc now
    EXPECT_LT(a.cathodic->height, 0);
}

TEST(PeakFinder, SeparationGrowsWithTheRateOnlyForSlowKinetics)
{
    const double rates[] = {0.02, 0.1, 0.5, 2.0};
    for (const double kinetics : {1e6, 0.5}) {
        SCOPED_TRACE(kinetics);
        std::vector<double> separations;
        for (const double rate : rates) {
            CoupleSweep c;
            c.low_v = -0.6;
            c.high_v = 0.6;
            c.step_v = 0.001;
            c.rate_v_per_s = rate;
            c.kinetics = kinetics;
            const CycleAnalysis a = analyse_cycle(simulate(c), true);
            ASSERT_TRUE(a.separation_v()) << rate;
            separations.push_back(*a.separation_v());
        }
        if (kinetics > 1) {
            for (double s : separations)
                EXPECT_NEAR(s, reversible_separation_v(0.6) + 0.001, 0.001);
        } else {
            for (std::size_t k = 1; k < separations.size(); ++k)
                EXPECT_GT(separations[k], separations[k - 1] + 0.005) << rates[k];
        }
    }
}

TEST(PeakFinder, HeightGrowsWithTheSquareRootOfTheRate)
{
    std::vector<double> heights;
    for (const double rate : {0.05, 0.2, 0.8}) {
        CoupleSweep c;
        c.high_v = 0.5;
        c.rate_v_per_s = rate;
        c.charging = 0.2 * rate;  // C·v grows with the rate, faster than the peak
        const CycleAnalysis a = analyse_cycle(simulate(c), true);
        ASSERT_TRUE(a.anodic);
        heights.push_back(a.anodic->height);
    }
    EXPECT_NEAR(heights[1] / heights[0], 2.0, 0.02);
    EXPECT_NEAR(heights[2] / heights[1], 2.0, 0.02);
}

TEST(PeakFinder, CurvesWithoutAClearPeakSaySo)
{
    const auto triangle = [](auto current) {
        std::vector<CurvePoint> points;
        for (int k = 0; k <= 400; ++k)
            points.push_back({-0.5 + k * 0.0025, current(-0.5 + k * 0.0025, true)});
        for (int k = 1; k <= 400; ++k)
            points.push_back({0.5 - k * 0.0025, current(0.5 - k * 0.0025, false)});
        return points;
    };
    // A resistor and capacitor: straight lines and a step at each turn.
    const auto rc =
        triangle([](double e, bool rising) { return e / 1000 + (rising ? 1e-4 : -1e-4); });
    const auto flat = triangle([](double, bool) { return 0.0; });
    // Noise of 1 % on a resistor stays below the share a peak must stand out by.
    const auto noisy =
        triangle([n = 0](double e, bool) mutable { return e + 0.01 * std::sin(++n * 2.3999); });
    // Noise alone, as large as a peak would be.
    std::mt19937 random(11);
    std::normal_distribution<double> gauss(0.0, 1.0);
    const auto noise_only = triangle([&](double, bool) { return gauss(random); });
    for (const auto& points : {rc, flat, noisy, noise_only}) {
        const CycleAnalysis a = analyse_cycle(points, true);
        EXPECT_FALSE(a.anodic);
        EXPECT_FALSE(a.cathodic);
        EXPECT_FALSE(a.separation_v());
        EXPECT_FALSE(a.current_ratio());
    }

    // Very slow kinetics: the reverse peak lies beyond LOW.
    CoupleSweep c;
    c.high_v = 0.5;
    c.kinetics = 0.01;
    const CycleAnalysis slow = analyse_cycle(simulate(c), true);
    EXPECT_TRUE(slow.anodic);
    EXPECT_FALSE(slow.cathodic);
    EXPECT_FALSE(slow.half_wave_potential_v());

    EXPECT_FALSE(analyse_cycle({}, true).anodic);
}

TEST(PeakFinder, LegsEndAtTheTurningPoints)
{
    const auto sweep = [](std::vector<double> corners) {
        std::vector<CurvePoint> points{{corners.front(), 0}};
        for (std::size_t k = 1; k < corners.size(); ++k) {
            const int steps =
                static_cast<int>(std::lround(std::abs(corners[k] - corners[k - 1]) / 0.01));
            for (int s = 1; s <= steps; ++s)
                points.push_back({corners[k - 1] + (corners[k] - corners[k - 1]) * s / steps, 0});
        }
        return points;
    };
    const struct {
        const char* name;
        std::vector<CurvePoint> points;
        std::vector<Leg> legs;
    } cases[] = {
        {"UpAndDown", sweep({-0.5, 0.5, -0.5}), {{0, 101, true}, {100, 201, false}}},
        {"BeginInTheMiddle",
         sweep({0, 0.5, -0.5, 0}),
         {{0, 51, true}, {50, 151, false}, {150, 201, true}}},
        {"DownFirst", sweep({0.5, -0.5}), {{0, 101, false}}},
        {"SmallWobbleIsNoTurn", sweep({-0.5, 0.2, 0.19, 0.5}), {{0, 103, true}}},
        {"StandingStill", sweep({0.1, 0.1}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Leg> legs = sweep_legs(c.points);
        ASSERT_EQ(legs.size(), c.legs.size());
        for (std::size_t k = 0; k < legs.size(); ++k) {
            EXPECT_EQ(legs[k].first, c.legs[k].first) << k;
            EXPECT_EQ(legs[k].end, c.legs[k].end) << k;
            EXPECT_EQ(legs[k].ascending, c.legs[k].ascending) << k;
        }
    }
}

TEST(PeakFinder, LaterCyclesOfAReversibleCoupleKeepTheirSeparation)
{
    CoupleSweep c;
    c.high_v = 0.5;
    c.cycles = 3;
    const std::vector<CurvePoint> points = simulate(c);
    const std::size_t per_cycle = (points.size() - 1) / 3;
    for (std::size_t cycle = 0; cycle < 3; ++cycle) {
        const std::span<const CurvePoint> part(points.data() + cycle * per_cycle, per_cycle);
        const CycleAnalysis a = analyse_cycle(part, true);
        ASSERT_TRUE(a.separation_v()) << cycle;
        EXPECT_NEAR(*a.separation_v(), reversible_separation_v(0.5) + simulation_lag_v(c), 0.0015)
            << cycle;
    }
}

}  // namespace
}  // namespace kurvo
