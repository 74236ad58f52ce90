#include "analysis/quasi_reversible_peak.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace kurvo {
namespace {

// Steps of the dimensionless potential n F (E − E°) / RT: the ratio of two
// peaks worked out on the same steps is good to 0.05 % at 0.02 already.
constexpr double kStep = 0.01;
// The sweep starts where the current is this share of the diffusion's.
constexpr double kStartCurrent = 1e-5;
constexpr double kStartLowest = -12;

// The highest current along the sweep, in units of n F A C √(D n F v / RT).
// The current χ obeys the convolution of linear diffusion,
//   surface share converted m(τ) = 1/√π ∫ χ(s) / √(τ − s) ds,
// and Butler–Volmer at the surface,
//   χ = Λ [(1 − m) e^((1−α)θ) − m e^(−αθ)],
// with χ constant over each step, which makes every step's χ the root of a
// linear equation.
double peak_current(double lambda, double alpha)
{
    const double forward = 1 - alpha;
    const double start = std::max(kStartLowest, std::log(kStartCurrent / lambda) / forward);
    const double share = 2 * std::sqrt(kStep / std::numbers::pi);
    std::vector<double> current, weight;
    double highest = 0;
    std::size_t top = 0;
    for (std::size_t n = 1;; ++n) {
        weight.push_back(std::sqrt(static_cast<double>(n)) - std::sqrt(static_cast<double>(n - 1)));
        double earlier = 0;  // m from the steps before this one
        for (std::size_t i = 1; i < n; ++i) earlier += current[i - 1] * weight[n - i];
        earlier *= share;
        const double theta = start + static_cast<double>(n) * kStep;
        const double oxidation = std::exp(forward * theta);
        const double reduction = std::exp(-alpha * theta);
        const double chi = (oxidation - (oxidation + reduction) * earlier) /
                           (1 / lambda + share * (oxidation + reduction));
        current.push_back(chi);
        if (chi > highest) {
            highest = chi;
            top = n - 1;
        } else if (chi < 0.95 * highest && highest > 0.01) {
            break;  // well past the peak; the first step's small jump is not it
        }
    }
    // The top of the parabola through the highest step and its neighbours.
    const double before = current[top - 1], at = current[top], after = current[top + 1];
    const double curvature = before - 2 * at + after;
    const double offset = 0.5 * (before - after) / curvature;
    return at - 0.25 * (before - after) * offset;
}

}  // namespace

double quasi_reversible_peak_ratio(double lambda, double alpha)
{
    // The reversible peak on the same steps, so that their error cancels.
    static const double reversible = peak_current(1e7, 0.5);
    return peak_current(lambda, alpha) / reversible;
}

}  // namespace kurvo
