#pragma once

#include <array>
#include <cstddef>

#include "boards/simulated/cell.h"

namespace kurvo {

// A one-electron couple O + e = R in a quiet solution, with the units an
// electrochemist writes them in.
struct RedoxCouple {
    double formal_potential_v = 0.22;
    double rate_constant_cm_s = 1.0;    // standard heterogeneous rate constant k0
    double transfer_coefficient = 0.5;  // alpha, of the reduction
    double diffusion_o_cm2_s = 7.6e-6;
    double diffusion_r_cm2_s = 6.5e-6;
    double bulk_o_mm = 0.0;             // mmol/L
    double bulk_r_mm = 5.0;
    double area_cm2 = 0.0707;
    double temperature_k = 298.15;
    double double_layer_f = 1.4e-6;
    double resistance_ohm = 10.0;       // uncompensated solution resistance
};

// The couple at a planar electrode: semi-infinite linear diffusion of both
// species on an exponentially expanding grid, Butler-Volmer kinetics at the
// surface, the double layer in parallel and the solution resistance in
// series. Each call makes one implicit step (BDF2 while the step length
// repeats, backward Euler otherwise), so the cost per call is fixed and any
// step length is stable. The solution is at its bulk composition when the
// cell is made. Nothing is allocated after construction.
class DiffusionCell final : public Cell {
public:
    // tick_s: the step length the cell will mostly be driven with; the grid
    // is laid out to resolve it.
    DiffusionCell(const RedoxCouple& couple, double tick_s);

    double advance(double start_v, double end_v, double dt_s) override;
    std::complex<double> admittance(double omega) const override;

    // Surface concentrations in mmol/L.
    double surface_o_mm() const { return o_.now()[0] / kMmolPerL; }
    double surface_r_mm() const { return r_.now()[0] / kMmolPerL; }

private:
    static constexpr std::size_t kMaxNodes = 96;
    static constexpr double kMmolPerL = 1.0e-6;  // mol/cm3
    using Column = std::array<double, kMaxNodes>;

    // The parts of the elimination that depend on the step length alone.
    // Both recurrences are also kept two nodes apart (carry2, f2), so that
    // they can be taken two nodes a turn.
    struct Elimination {
        double theta_dt = 0.0;  // 0: not yet worked out
        Column inverse{};       // 1 / pivot
        Column carry{};         // e[j] = rhs[j] inverse[j] + carry[j] e[j+1]
        Column carry2{};        // carry[j] carry[j+1]
        Column f{};             // c[j] = e[j] + f[j] c[j-1]
        Column f2{};            // f[j] f[j-1]
    };

    // One species on the grid: concentrations now and one step back, and
    // the elimination of the step being taken. Two step lengths occur in
    // turn (the first step after a change, then BDF2), so two are kept.
    struct Species {
        double diffusion = 0.0;
        double bulk = 0.0;  // mol/cm3
        // The two states take turns, so that a step copies neither.
        std::array<Column, 2> states{};
        std::size_t now_slot = 0;
        Column& now() { return states[now_slot]; }
        const Column& now() const { return states[now_slot]; }
        const Column& before() const { return states[1 - now_slot]; }
        Column e{};
        std::array<Elimination, 2> eliminations{};
        std::size_t used = 0;  // the slot of the step being taken
        // c0 = p - q * (flux consumed at the surface), from the elimination.
        double p = 0.0;
        double q = 0.0;
    };

    // The slot holding the elimination for theta_dt, worked out when it is
    // not there: the slot not used by the step before is replaced.
    std::size_t elimination(Species& s, double theta_dt);
    void eliminate(double theta_dt, bool bdf2);
    // Takes the step with this reduction flux at the surface.
    void substitute(double flux);
    // Faradaic reduction flux (mol/cm2/s) at interface potential e_v for the
    // eliminated state, and its derivative with respect to e_v.
    double reduction_flux(double e_v, double* slope) const;
    // The forward and backward rate constants at interface potential e_v,
    // and 1, all scaled by the same factor so that none overflows however
    // far the potential is from the formal one.
    struct ScaledRates {
        double forward;
        double backward;
        double one;
    };
    ScaledRates scaled_rates(double e_v) const;
    // The potential across the interface once the drop in the solution is
    // taken off the applied one, and the reduction flux there. The search
    // starts at guess_v: any potential will do, a near one saves steps.
    struct Interface {
        double potential_v = 0.0;
        double flux = 0.0;
    };
    Interface interface_potential(double guess_v, double applied_v, double charging_base_v,
                                  double theta_dt);

    RedoxCouple couple_;
    double f_ = 0.0;  // F/RT
    double log_k0_ = 0.0;
    std::size_t nodes_ = 0;
    // Grid coefficients per unit of theta*dt*D: towards the previous node,
    // towards the next one, and the surface half-cell's.
    Column toward_previous_{};
    Column toward_next_{};
    double surface_flux_factor_ = 0.0;
    Species o_;
    Species r_;
    double last_dt_ = 0.0;  // 0: no step taken yet
    bool has_before_ = false;
    double interface_v_ = 0.0;
    double interface_before_v_ = 0.0;
    double faradaic_a_ = 0.0;  // at the end of the last step
};

}  // namespace kurvo
