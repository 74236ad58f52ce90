#pragma once

namespace kurvo {

inline constexpr double kFaraday = 96485.33212;     // C/mol
inline constexpr double kGasConstant = 8.314462618;  // J/(mol·K)
inline constexpr double kRoomTemperatureK = 298.15;

// RT/F in volts.
inline constexpr double volts_per_thermal_unit(double temperature_k)
{
    return kGasConstant * temperature_k / kFaraday;
}

// Randles–Sevcik for a reversible couple under linear diffusion, the peak of
// a sweep from a solution at rest:
//   ip = 0.4463 n F A C √(n F v D / RT)
inline constexpr double kRandlesSevcik = 0.4463;

// D in cm²/s from the slope of ip (A) against √v (v in V/s), for the
// electrode area in cm² and the bulk concentration in mmol/L.
double diffusion_from_slope(double slope, double electrons, double area_cm2,
                            double concentration_mm, double temperature_k);

// The slope that D gives: the inverse of diffusion_from_slope.
double slope_from_diffusion(double diffusion_cm2_s, double electrons, double area_cm2,
                            double concentration_mm, double temperature_k);

}  // namespace kurvo
