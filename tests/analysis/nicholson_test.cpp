// Nicholson's working curve: the published points, what lies between them,
// and the ends where it stops.

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "analysis/electrochemistry.h"
#include "analysis/nicholson.h"

namespace kurvo {
namespace {

struct Published {
    double separation_mv;
    double psi;
};

TEST(NicholsonCurve, GivesThePublishedPointsBothWays)
{
    const Published points[] = {{61, 20},  {63, 7},    {64, 6},    {65, 5},    {66, 4},
                                {68, 3},   {72, 2},    {84, 1},    {92, 0.75}, {105, 0.5},
                                {121, 0.35}, {141, 0.25}, {212, 0.1}};
    for (const Published& p : points) {
        SCOPED_TRACE(p.separation_mv);
        ASSERT_TRUE(nicholson_psi(p.separation_mv));
        EXPECT_NEAR(*nicholson_psi(p.separation_mv), p.psi, p.psi * 1e-12);
        ASSERT_TRUE(nicholson_separation_mv(p.psi));
        EXPECT_NEAR(*nicholson_separation_mv(p.psi), p.separation_mv, 1e-9);
    }
}

TEST(NicholsonCurve, FallsSteadilyBetweenThePointsAndReadsBackTheSame)
{
    double before = 21;
    for (double mv = 61; mv <= 212; mv += 0.25) {
        SCOPED_TRACE(mv);
        const std::optional<double> psi = nicholson_psi(mv);
        ASSERT_TRUE(psi);
        EXPECT_LT(*psi, before);
        before = *psi;
        ASSERT_TRUE(nicholson_separation_mv(*psi));
        EXPECT_NEAR(*nicholson_separation_mv(*psi), mv, 1e-9);
    }
    // Halfway between 92 mV (ψ = 0.75) and 105 mV (0.5) in ln ψ.
    EXPECT_NEAR(*nicholson_psi(98.5), std::sqrt(0.75 * 0.5), 1e-12);
}

TEST(NicholsonCurve, GivesNothingBeyondItsEnds)
{
    for (double mv : {0.0, 57.0, 60.99, 212.01, 300.0, 700.0, std::nan("")}) {
        SCOPED_TRACE(mv);
        EXPECT_FALSE(nicholson_psi(mv));
    }
    for (double psi : {0.0, 0.0999, 20.01, 100.0, std::nan("")}) {
        SCOPED_TRACE(psi);
        EXPECT_FALSE(nicholson_separation_mv(psi));
    }
}

TEST(NicholsonCurve, SeparationsAreTakenInUnitsOfRtOverNf)
{
    EXPECT_NEAR(separation_at_25c_mv(0.084, 1, 298.15), 84, 1e-9);
    // Two electrons halve the separation of the same ψ.
    EXPECT_NEAR(separation_at_25c_mv(0.042, 2, 298.15), 84, 1e-9);
    // Warmer, the same ψ gives a wider separation.
    EXPECT_NEAR(separation_at_25c_mv(0.084 * 310 / 298.15, 1, 310), 84, 1e-9);
}

TEST(NicholsonCurve, ScaleIsTheRootOfPiDnFvOverRt)
{
    // D = 1e-5 cm²/s, v = 0.1 V/s, 25 °C: √(π · 1e-5 · 38.92 · 0.1) = 0.01106 cm/s.
    EXPECT_NEAR(nicholson_scale_cm_s(1e-5, 1, 0.1, 298.15), 0.011058, 2e-6);
    EXPECT_NEAR(nicholson_scale_cm_s(1e-5, 2, 0.1, 298.15),
                nicholson_scale_cm_s(1e-5, 1, 0.2, 298.15), 1e-15);
}

TEST(RandlesSevcik, SlopeAndDiffusionCoefficientAreInverses)
{
    // The simulated board's couple: ip = 0.4463 F A C √(F v D / RT) with
    // D = 6.5e-6 cm²/s gives 76.6 µA at 0.1 V/s.
    const double slope = slope_from_diffusion(6.5e-6, 1, 0.0707, 5, 298.15);
    EXPECT_NEAR(slope * std::sqrt(0.1), 76.56e-6, 0.01e-6);
    EXPECT_NEAR(diffusion_from_slope(slope, 1, 0.0707, 5, 298.15), 6.5e-6, 1e-18);
    // n enters as n^(3/2) in the current.
    EXPECT_NEAR(slope_from_diffusion(6.5e-6, 2, 0.0707, 5, 298.15), slope * std::pow(2, 1.5),
                slope * 1e-12);
    EXPECT_NEAR(diffusion_from_slope(slope_from_diffusion(1e-5, 2, 0.2, 1.5, 310), 2, 0.2, 1.5,
                                     310),
                1e-5, 1e-17);
}

}  // namespace
}  // namespace kurvo
