/*
 * Solves the Randles–Sevcik equation both ways, between a diffusion coefficient and the slope of
 * peak current against the root of the sweep rate. Both directions share charge_density, so they
 * undo each other for a positive slope.
 */
#include "analysis/electrochemistry.h"

#include <cmath>

namespace kurvo {
namespace {

// n F A C in A·s per cm, with C from mmol/L (= µmol/cm³) in mol/cm³.
double charge_density(double electrons, double area_cm2, double concentration_mm)
{
    return electrons * kFaraday * area_cm2 * concentration_mm * 1e-6;
}

}  // namespace

double diffusion_from_slope(double slope, double electrons, double area_cm2,
                            double concentration_mm, double temperature_k)
{
    const double root =
        slope / (kRandlesSevcik * charge_density(electrons, area_cm2, concentration_mm));
    // Squaring drops the sign, so a negative cathodic slope gives the same D.
    return root * root * volts_per_thermal_unit(temperature_k) / electrons;
}

double slope_from_diffusion(double diffusion_cm2_s, double electrons, double area_cm2,
                            double concentration_mm, double temperature_k)
{
    return kRandlesSevcik * charge_density(electrons, area_cm2, concentration_mm) *
           std::sqrt(electrons * diffusion_cm2_s / volts_per_thermal_unit(temperature_k));
}

}  // namespace kurvo
