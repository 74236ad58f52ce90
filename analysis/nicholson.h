#pragma once

#include <optional>

namespace kurvo {

// Nicholson's working curve: the kinetic parameter ψ of a quasi-reversible
// one-step couple against its peak separation, for α = 0.5 at 25 °C,
// interpolated between the published points (linear in ln ψ).
//   ψ = k0 (D_O/D_R)^(α/2) / √(π D_O n F v / RT)
// n·ΔEp from 61 mV (ψ = 20) to 212 mV (ψ = 0.1).

inline constexpr double kNicholsonTransferCoefficient = 0.5;  // α of the curve
inline constexpr double kNicholsonTableLowestMv = 61;
inline constexpr double kNicholsonTableHighestMv = 212;
// Below this the curve is so flat (ψ from 20 to 4 over 5 mV) that a
// millivolt of error in ΔEp moves ψ by tens of per cent.
inline constexpr double kNicholsonUsableLowestMv = 66;

// n·ΔEp in mV as it would be at 25 °C, from one measured at temperature_k:
// the curve is one of ΔEp in units of RT/nF.
double separation_at_25c_mv(double separation_v, double electrons, double temperature_k);

// ψ for n·ΔEp at 25 °C in mV; nothing outside the table.
std::optional<double> nicholson_psi(double n_separation_mv);

// n·ΔEp at 25 °C in mV for ψ; nothing outside the table (ψ from 0.1 to 20).
std::optional<double> nicholson_separation_mv(double psi);

// √(π D n F v / RT): ψ times this is k0, taking D_O = D_R = D.
double nicholson_scale_cm_s(double diffusion_cm2_s, double electrons, double rate_v_per_s,
                            double temperature_k);

}  // namespace kurvo
