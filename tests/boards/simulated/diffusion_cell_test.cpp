// The diffusion cell against the textbook results for a one-electron couple
// with equal diffusion coefficients at 25 degrees C.

#include "boards/simulated/diffusion_cell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace kurvo {
namespace {

constexpr double kFaraday = 96485.332;
constexpr double kGas = 8.314462618;
constexpr double kTemperature = 298.15;
constexpr double kF = kFaraday / (kGas * kTemperature);
constexpr double kTick = 1.0e-3;  // the board's driver tick
constexpr double kD = 1.0e-5;

// 1 mmol/L of O at 1 cm2, nothing but the faradaic current.
RedoxCouple bare_couple(double k0_cm_s)
{
    RedoxCouple c;
    c.formal_potential_v = 0.0;
    c.rate_constant_cm_s = k0_cm_s;
    c.transfer_coefficient = 0.5;
    c.diffusion_o_cm2_s = kD;
    c.diffusion_r_cm2_s = kD;
    c.bulk_o_mm = 1.0;
    c.bulk_r_mm = 0.0;
    c.area_cm2 = 1.0;
    c.temperature_k = kTemperature;
    c.double_layer_f = 0.0;
    c.resistance_ohm = 0.0;
    return c;
}

double randles_sevcik(const RedoxCouple& c, double rate_v_s)
{
    return 0.4463 * kFaraday * c.area_cm2 * c.bulk_o_mm * 1.0e-6 *
           std::sqrt(kF * rate_v_s * c.diffusion_o_cm2_s);
}

struct Peaks {
    double forward_a = 0.0;  // magnitude of the cathodic peak
    double forward_v = 0.0;
    double reverse_v = 0.0;
};

// Vertex of the parabola through three neighbouring samples.
double vertex(double x1, double x2, double y0, double y1, double y2)
{
    const double den = (y0 - 2.0 * y1 + y2);
    if (den == 0.0) return x1;
    return x1 + 0.5 * (x2 - x1) * (y0 - y2) / den;
}

// A cathodic sweep from start_v down to turn_v and back at rate_v_s, one
// step per tick. The current of each step is its mean over the step, so it
// belongs to the step's middle potential; peaks are refined between samples.
Peaks cyclic_sweep(const RedoxCouple& couple, double rate_v_s, double start_v, double turn_v)
{
    DiffusionCell cell(couple, kTick);
    const double step_v = rate_v_s * kTick;
    const auto steps_down = static_cast<int>(std::lround((start_v - turn_v) / step_v));
    Peaks peaks;
    double e = start_v;
    double before = 0.0, last = 0.0;  // previous two samples of the signed peak current
    double best = -1.0;
    bool reverse_found = false;
    for (int n = 1; n <= 2 * steps_down && !reverse_found; ++n) {
        const bool down = n <= steps_down;
        const double next = down ? e - step_v : e + step_v;
        const double mid = 0.5 * (e + next);
        // Cathodic forward, anodic back: both signed so the peak is a maximum.
        const double i = cell.advance(e, next, kTick) * (down ? -1.0 : 1.0);
        if (n > 2 && (n - 1 != steps_down) && (n - 2 != steps_down)) {
            const double sign = down ? 1.0 : -1.0;
            if (last >= before && last > i) {
                const double at = vertex(mid + sign * step_v, mid, before, last, i);
                if (down && last > best) {
                    best = last;
                    peaks.forward_a = last;
                    peaks.forward_v = at;
                } else if (!down && i > 0.0) {
                    peaks.reverse_v = at;
                    reverse_found = true;
                }
            }
        }
        before = last;
        last = i;
        e = next;
    }
    return peaks;
}

TEST(DiffusionCellTest, ForwardPeakFollowsRandlesSevcik)
{
    for (const double rate : {0.05, 0.5}) {
        const RedoxCouple couple = bare_couple(1.0e4);
        const Peaks peaks = cyclic_sweep(couple, rate, 0.3, -0.3);
        const double theory = randles_sevcik(couple, rate);
        EXPECT_NEAR(peaks.forward_a / theory, 1.0, 0.005) << rate << " V/s: " << peaks.forward_a;
        // Reversible: the cathodic peak lies 28.5 mV below the half-wave potential.
        EXPECT_NEAR(peaks.forward_v, -0.0285, 0.001) << rate << " V/s";
    }
}

TEST(DiffusionCellTest, ReversiblePeakSeparation)
{
    const Peaks peaks = cyclic_sweep(bare_couple(1.0e4), 0.1, 0.3, -0.3);
    EXPECT_NEAR((peaks.reverse_v - peaks.forward_v) * 1000.0, 57.6, 0.5);
}

// Nicholson's working curve: kinetic parameter psi = k0 / sqrt(pi D f v).
TEST(DiffusionCellTest, QuasiReversiblePeakSeparationFollowsNicholson)
{
    const struct {
        double psi;
        double separation_mv;
    } table[] = {{20, 61}, {7, 63}, {4, 66}, {2, 72}, {1, 84}, {0.5, 105}, {0.25, 141}};
    const double rate = 0.5;
    for (const auto& row : table) {
        const double k0 = row.psi * std::sqrt(std::numbers::pi * kD * kF * rate);
        const Peaks peaks = cyclic_sweep(bare_couple(k0), rate, 0.3, -0.15);
        EXPECT_NEAR((peaks.reverse_v - peaks.forward_v) * 1000.0, row.separation_mv, 2.0)
            << "psi " << row.psi;
    }
}

// A potential step far past the formal potential: i = F A c sqrt(D / (pi t)).
TEST(DiffusionCellTest, HeldPastTheWaveTheCurrentDecaysAsCottrell)
{
    const RedoxCouple couple = bare_couple(1.0e4);
    DiffusionCell cell(couple, kTick);
    cell.advance(0.5, 0.5, kTick);
    double t = 0.0, i = 0.0;
    for (const double at : {0.1, 1.0, 10.0}) {
        while (t < at - kTick / 2) {
            i = cell.advance(-0.5, -0.5, kTick);
            t += kTick;
        }
        // The mean over the last tick belongs to its middle.
        const double cottrell =
            kFaraday * 1.0e-6 * std::sqrt(kD / (std::numbers::pi * (t - kTick / 2)));
        EXPECT_NEAR(-i / cottrell, 1.0, 0.01) << at << " s";
    }
    // Nernst: c_O / c_R = exp(f (E - E0)) at the surface.
    EXPECT_NEAR(cell.surface_o_mm() / cell.surface_r_mm(), std::exp(-0.5 * kF), 1.0e-10);
}

TEST(DiffusionCellTest, DoubleLayerChargesThroughTheSolutionResistance)
{
    RedoxCouple couple = bare_couple(1.0e4);
    couple.double_layer_f = 20.0e-6;
    couple.resistance_ohm = 500.0;  // RC = 10 ms
    const double tau = couple.double_layer_f * couple.resistance_ohm;
    DiffusionCell cell(couple, kTick);
    // Far past the formal potential nothing but the double layer responds.
    for (int n = 0; n < 100; ++n) cell.advance(0.6, 0.6, kTick);
    // A step of 0.1 V: the charge C dE flows with the time constant RC.
    // The implicit step smooths the first ticks after the jump, so the
    // decay is checked from the seventh tick on and the charge as a whole.
    const double step_v = 0.1;
    double charge = 0.0;
    double previous = 0.0;
    for (int k = 1; k <= 60; ++k) {
        const double i = cell.advance(k == 1 ? 0.6 : 0.7, 0.7, kTick);
        charge += i * kTick;
        if (k > 6 && k < 40) {
            EXPECT_NEAR(i / previous, std::exp(-kTick / tau), 0.005) << "tick " << k;
        }
        previous = i;
    }
    EXPECT_NEAR(charge / (couple.double_layer_f * step_v), 1.0 - std::exp(-60 * kTick / tau),
                0.005);
    // The default cell's 1.4 uF behind 10 ohm (14 us) takes nearly all its
    // charge in the tick of the step and the rest within a few more.
    {
        RedoxCouple fast = couple;
        fast.double_layer_f = 1.4e-6;
        fast.resistance_ohm = 10.0;
        DiffusionCell quick(fast, kTick);
        for (int n = 0; n < 100; ++n) quick.advance(0.6, 0.6, kTick);
        const double full = fast.double_layer_f * step_v;
        const double first = quick.advance(0.6, 0.7, kTick) * kTick;
        EXPECT_GT(first / full, 0.95);
        double fast_charge = first;
        for (int k = 0; k < 6; ++k) fast_charge += quick.advance(0.7, 0.7, kTick) * kTick;
        EXPECT_NEAR(fast_charge / full, 1.0, 1.0e-4);
    }
    // On a ramp, C v once the lag has settled.
    double i = 0.0;
    for (int n = 0; n < 200; ++n) i = cell.advance(0.7 + n * 1.0e-4, 0.7 + (n + 1) * 1.0e-4, kTick);
    EXPECT_NEAR(i, couple.double_layer_f * 0.1, 1.0e-3 * couple.double_layer_f * 0.1);

    // The drop i R holds the interface back: the peak comes lower, and later
    // by an amount of the order of ip R.
    couple.double_layer_f = 0.0;
    couple.resistance_ohm = 0.0;
    const Peaks without = cyclic_sweep(couple, 0.1, 0.3, -0.3);
    couple.resistance_ohm = 100.0;
    const Peaks with = cyclic_sweep(couple, 0.1, 0.3, -0.3);
    const double drop = with.forward_a * couple.resistance_ohm;
    EXPECT_LT(with.forward_v, without.forward_v - 0.5 * drop);
    EXPECT_GT(with.forward_v, without.forward_v - 2.0 * drop);
    EXPECT_LT(with.forward_a, without.forward_a);
}

// At the formal potential of a fast couple in equilibrium the small-signal
// response is pure Warburg diffusion: 45 degrees, |Y| = F2 A c sqrt(w D) / (4 R T)
// with c the concentration of each form.
TEST(DiffusionCellTest, AdmittanceAtTheFormalPotentialIsWarburg)
{
    RedoxCouple couple = bare_couple(1.0e4);
    couple.bulk_o_mm = 0.5;
    couple.bulk_r_mm = 0.5;
    DiffusionCell cell(couple, kTick);
    cell.advance(0.0, 0.0, kTick);
    const double omega = 2.0 * std::numbers::pi * 20.0;
    const std::complex<double> y = cell.admittance(omega);
    EXPECT_NEAR(std::arg(y) * 180.0 / std::numbers::pi, 45.0, 0.5);
    const double warburg = kFaraday * kF * 1.0 * 1.0e-6 * std::sqrt(omega * kD) / 4.0;
    EXPECT_NEAR(std::abs(y) / warburg, 1.0, 0.01);

    // Far past the wave only the double layer is left: +90 degrees.
    couple.double_layer_f = 20.0e-6;
    DiffusionCell far(couple, kTick);
    far.advance(0.8, 0.8, kTick);
    far.advance(0.8, 0.8, kTick);
    EXPECT_NEAR(std::arg(far.admittance(omega)) * 180.0 / std::numbers::pi, 90.0, 0.5);
}

// A gap of an hour in one step, then ticks again: finite, and every
// concentration between none and the bulk. Behind a resistance the jumps
// also start the search for the interface potential far from its root.
TEST(DiffusionCellTest, LongStepsStaySensible)
{
    for (const double resistance : {0.0, 1.0e3}) {
        RedoxCouple couple = bare_couple(1.0e-3);
        couple.resistance_ohm = resistance;
        couple.double_layer_f = resistance > 0.0 ? 20.0e-6 : 0.0;
        DiffusionCell cell(couple, kTick);
        const struct {
            double start_v, end_v, dt_s;
        } steps[] = {{0.3, 0.3, kTick}, {0.3, -0.4, 3600.0}, {-0.4, -0.4, kTick},
                     {-0.4, 0.5, 1.0e7}, {0.5, 0.5, kTick},  {0.5, -5.0, kTick},
                     {-5.0, 5.0, kTick}, {5.0, 5.0, kTick}};
        for (const auto& s : steps) {
            const double i = cell.advance(s.start_v, s.end_v, s.dt_s);
            EXPECT_TRUE(std::isfinite(i)) << resistance << " ohm, " << s.dt_s;
            // Through the resistance no more than the whole applied step.
            if (resistance > 0.0) {
                EXPECT_LE(std::abs(i), 10.0 / resistance) << s.dt_s;
            }
            EXPECT_GE(cell.surface_o_mm(), 0.0);
            EXPECT_LE(cell.surface_o_mm(), 1.0 + 1e-9);
            EXPECT_GE(cell.surface_r_mm(), 0.0);
            EXPECT_LE(cell.surface_r_mm(), 1.0 + 1e-9);
        }
    }
}

}  // namespace
}  // namespace kurvo
