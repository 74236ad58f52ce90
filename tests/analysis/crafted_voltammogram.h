#pragma once

// Voltammograms with known answers, sampled as a recording would sample
// them and written as data files, for the peak analysis.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "analysis/peak_finder.h"
#include "boards/simulated/diffusion_cell.h"

namespace kurvo::testing {

// A triangular sweep between low and high, beginning at low when rising
// first and at high when falling first, for whole cycles.
struct CraftedSweep {
    double low_v = -0.3;
    double high_v = 0.7;
    double rate_v_per_s = 0.2;
    bool rising_first = true;
    int cycles = 1;

    double leg_v() const { return high_v - low_v; }
    double length_v() const { return 2 * leg_v() * cycles; }
    // The potential after sweeping this far from the beginning.
    double potential_at(double swept_v) const;
    bool rising_at(double swept_v) const;
};

// The current along a sweep, as a function of how far it has swept.
struct CraftedCurve {
    CraftedSweep sweep;
    std::function<double(double swept_v)> current;
};

// A peak of Gaussian shape: positive heights on the rising legs (anodic),
// negative ones on the falling legs (cathodic).
struct GaussianPeak {
    double potential_v = 0;
    double height = 1;
    double width_v = 0.04;  // standard deviation
};

// A straight background, plus a charging current that is +charging while
// the sweep rises and −charging while it falls.
struct Background {
    double offset = 0;
    double slope = 0;  // per volt
    double charging = 0;
};

CraftedCurve gaussian_curve(const CraftedSweep& sweep, std::vector<GaussianPeak> peaks,
                            Background background = {});

// The board's cell swept smoothly, worked out on steps of a quarter
// millivolt; the current in volts of a 100 µA/V current range. Several
// couples add their currents; only the first charges the double layer and
// drops potential across the solution.
CraftedCurve couple_curve(const CraftedSweep& sweep, std::vector<RedoxCouple> couples);

// The couple of one of the simulated board's cells ("reversible",
// "quasi-reversible", "irreversible"), with its double layer and solution
// resistance.
RedoxCouple preset_couple(const std::string& key);

// Samples spacing_v apart along the sweep, the first phase · spacing_v
// after its beginning (0 <= phase < 1), with the sample index at which each
// cycle starts.
struct CraftedSamples {
    std::vector<CurvePoint> points;
    std::vector<std::size_t> cycle_starts;
};
CraftedSamples sampled(const CraftedCurve& curve, double spacing_v, double phase = 0);

// Uniform noise of ±current_amplitude on the current and ±potential_amplitude
// on the potential, the same for the same seed; `sign` -1 adds the same
// noise turned over, so that a pair of runs shows what noise does on
// average with less of its scatter.
void add_uniform_noise(CraftedSamples& samples, double current_amplitude,
                       double potential_amplitude, unsigned seed, double sign = 1);

// The bytes of a data file holding the samples, as the program saves a run
// recorded at fixed intervals: code page 932, CR LF, every cycle in a block
// of its own, the comment rows describing the sweep.
std::string data_file_bytes(const CraftedSweep& sweep, const CraftedSamples& samples,
                            const std::string& sample_name = "");

}  // namespace kurvo::testing
